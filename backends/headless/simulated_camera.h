/*
 * The provider builds a new device on every Enumerate, each writing into the one log the test owns
 * and starting with the torch and start flags the provider was given. Through made, the test keeps
 * a raw pointer to the latest device, so it can call SetCanStart later and change whether the next
 * start succeeds.
 */
#pragma once
// A capture device whose behaviour the test chooses, writing every call that
// reaches it into a log: the reference implementation of capture devices.

#include <memory>
#include <string>
#include <vector>

#include "media/capture_device.h"

namespace headless {

using TDeviceLog = std::vector<std::string>;

class TSimulatedCaptureDevice : public media::TCaptureDevice {
public:
  TSimulatedCaptureDevice(TDeviceLog& log, bool hasTorch, bool canStart)
      : TCaptureDevice("simulated0", "Simulated"), FLog(log), FHasTorch(hasTorch), FCanStart(canStart) {}
  // Calling StopCapture here leaves it to the base class whether DoStopCapture runs, and so
  // whether "stop" is logged.
  ~TSimulatedCaptureDevice() override { StopCapture(); }

  bool HasTorch() const override { return FHasTorch; }
  void SetCanStart(bool canStart) { FCanStart = canStart; }

protected:
  // The returned flag tells the base class whether capture began; a refused start is still logged.
  bool DoStartCapture() override {
    FLog.push_back(FCanStart ? "start" : "start refused");
    return FCanStart;
  }
  void DoStopCapture() override { FLog.push_back("stop"); }
  void DoSetTorchMode(media::TTorchMode mode) override {
    using media::TTorchMode;
    // Any mode other than on or off is logged as "torch auto".
    FLog.push_back(mode == TTorchMode::ModeOn ? "torch on" : mode == TTorchMode::ModeOff ? "torch off" : "torch auto");
  }

private:
  // Held by reference, so the log must outlive every device and provider that writes to it.
  TDeviceLog& FLog;
  bool FHasTorch;
  bool FCanStart;
};

// Offers one simulated device; made, when given, receives it.
class TSimulatedCaptureProvider : public media::ICaptureDeviceProvider {
public:
  TSimulatedCaptureProvider(TDeviceLog& log, bool hasTorch, bool canStart, TSimulatedCaptureDevice** made = nullptr)
      : FLog(log), FHasTorch(hasTorch), FCanStart(canStart), FMade(made) {}
  std::vector<std::unique_ptr<media::TCaptureDevice>> Enumerate() override {
    std::vector<std::unique_ptr<media::TCaptureDevice>> list;
    auto device = std::make_unique<TSimulatedCaptureDevice>(FLog, FHasTorch, FCanStart);
    // The pointer goes to the device now owned by the returned list: it dangles once the caller
    // destroys that device, and a later Enumerate overwrites it.
    if (FMade) *FMade = device.get();
    list.push_back(std::move(device));
    return list;
  }

private:
  TDeviceLog& FLog;
  bool FHasTorch, FCanStart;
  TSimulatedCaptureDevice** FMade;
};

}  // namespace headless
