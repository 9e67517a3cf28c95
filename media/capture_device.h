#pragma once
// Capture devices and the process-wide manager that lists them. A backend
// adds a provider; the manager asks it for its devices the first time one is
// wanted and owns them until the process ends, so a component may keep a
// plain pointer to a device.

#include <memory>
#include <string>
#include <vector>

#include "rtl/exception.h"

namespace media {

// The macro names the base's constructor through the base's own name.
using rtl::Exception;
RTL_DECLARE_EXCEPTION(ECaptureDeviceException, Exception);

enum class TTorchMode { ModeOff = 0, ModeOn = 1, ModeAuto = 2 };
enum class TCaptureDeviceState { Stopped, Capturing };
// Where the device looks from, on machines that say so.
enum class TDevicePosition { Unspecified, Front, Back };

class TCaptureDevice {
public:
  TCaptureDevice(const TCaptureDevice&) = delete;
  TCaptureDevice& operator=(const TCaptureDevice&) = delete;
  // Each implementation calls StopCapture in its own destructor: a device
  // stops its capture when it is destroyed.
  virtual ~TCaptureDevice() = default;

  // How the platform names the device (a device node, a symbolic link...).
  const std::string& UniqueID() const { return FUniqueID; }
  // A name for people.
  const std::string& Name() const { return FName; }
  TDevicePosition Position() const { return FPosition; }

  TCaptureDeviceState State() const { return FState; }
  bool IsCapturing() const { return FState == TCaptureDeviceState::Capturing; }
  // A device that is busy, gone or refuses its format stays stopped; nothing
  // is reported, so a later call simply tries again.
  void StartCapture();
  void StopCapture();

  virtual bool HasTorch() const = 0;
  // Whether the system refused the last attempt to open the device (camera
  // privacy settings, a user outside the group that owns the node).
  virtual bool AccessRefused() const { return false; }
  // The mode last set; ModeOff until then.
  TTorchMode TorchMode() const { return FTorchMode; }
  // Raises ECaptureDeviceException when the device has no torch (saying so
  // when the system refused the device, since then nobody can tell), and may
  // raise it when the device refuses the mode.
  void SetTorchMode(TTorchMode mode);

protected:
  TCaptureDevice(std::string uniqueId, std::string name, TDevicePosition position = TDevicePosition::Unspecified);

  // Returns whether the capture runs; on failure everything taken is given back.
  virtual bool DoStartCapture() = 0;
  virtual void DoStopCapture() = 0;
  virtual void DoSetTorchMode(TTorchMode mode) = 0;
  // For a device that loses its capture by itself (unplugged): its resources
  // are already released, only the state follows.
  void CaptureLost() { FState = TCaptureDeviceState::Stopped; }

private:
  std::string FUniqueID;
  std::string FName;
  TDevicePosition FPosition;
  TCaptureDeviceState FState = TCaptureDeviceState::Stopped;
  TTorchMode FTorchMode = TTorchMode::ModeOff;
};

// What a backend offers: the capture devices of one platform service.
class ICaptureDeviceProvider {
public:
  virtual ~ICaptureDeviceProvider() = default;
  // The devices present now, in the platform's order: the first is the
  // default video capture device.
  virtual std::vector<std::unique_ptr<TCaptureDevice>> Enumerate() = 0;
};

class TCaptureDeviceManager {
public:
  // The one manager of the process, made on the first request and destroyed
  // at process end, which stops any capture still running: the program
  // never switches the lamp off nor releases the camera itself, and a
  // capture device stops its capture when destroyed. (The sensor manager,
  // unlike this one, is never freed: see sensors::TSensorManager.)
  static TCaptureDeviceManager& Current();

  TCaptureDeviceManager(const TCaptureDeviceManager&) = delete;
  TCaptureDeviceManager& operator=(const TCaptureDeviceManager&) = delete;
  ~TCaptureDeviceManager();

  // Providers are asked in the order they were added.
  void AddProvider(std::unique_ptr<ICaptureDeviceProvider> provider);

  // Asks the providers while no device is known yet, so a camera plugged in
  // before the first successful look is still found; once devices are known
  // the list stays as it is, and the objects stay valid.
  int Count();
  TCaptureDevice* Devices(int index);
  // The first device of the first provider that has one; nullptr when none.
  TCaptureDevice* DefaultVideoCaptureDevice();
  // The first device that offers a torch, else the default one: on a tablet
  // the lamp sits beside the rear camera, which is rarely listed first.
  TCaptureDevice* TorchCaptureDevice();
  // The first device at that position; nullptr when none says so.
  TCaptureDevice* VideoCaptureDevice(TDevicePosition position);

  // For tests (through rtl::ResetProcessState): destroys every device
  // (stopping their captures) and forgets every provider.
  void ResetForTesting();

private:
  TCaptureDeviceManager() = default;
  void EnsureDevices();

  std::vector<std::unique_ptr<ICaptureDeviceProvider>> FProviders;
  std::vector<std::unique_ptr<TCaptureDevice>> FDevices;
};

}  // namespace media
