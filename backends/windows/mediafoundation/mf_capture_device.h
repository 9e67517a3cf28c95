#pragma once
// A Media Foundation video capture device. Capturing runs an asynchronous
// source reader whose frames are dropped as they come: nothing shows the
// picture, the capture only keeps the camera (and a lamp that needs a
// running sensor) awake, and the window never waits on it. A capture that
// the camera stops by itself (busy, unplugged) ends quietly. The torch is the
// camera's extended torch-mode control, where it offers one.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "backends/windows/com/com_ptr.h"
#include "backends/windows/com/event_link.h"
#include "media/capture_device.h"

#include <mfidl.h>
#include <mfreadwrite.h>

namespace media_foundation {

// Opens the camera's media source afresh; the device shuts it down.
using TSourceOpener = std::function<HRESULT(IMFMediaSource** source)>;
// Makes an asynchronous source reader over the source that calls callback.
using TReaderFactory =
    std::function<HRESULT(IMFMediaSource* source, IMFSourceReaderCallback* callback, IMFSourceReader** reader)>;

class TMfCaptureDevice final : public media::TCaptureDevice {
public:
  // The longest a stop waits for the reader to let go of its last request.
  static constexpr DWORD StopWaitMs = 2000;
  // Some drivers report their controls only once the stream runs: the torch
  // is asked after the first sample, and again for about this long.
  static constexpr DWORD TorchWaitMs = 1000;

  TMfCaptureDevice(std::string symbolicLink, std::string name, TSourceOpener open, TReaderFactory makeReader);
  ~TMfCaptureDevice() override;

  // Asks the camera while it captures, once its stream runs; otherwise
  // opens it briefly to ask, or answers what it said last when it cannot be
  // opened.
  bool HasTorch() const override;
  // Camera privacy settings that deny this program answer E_ACCESSDENIED.
  bool AccessRefused() const override { return FAccessRefused; }
  std::uint64_t FramesDropped() const;

protected:
  bool DoStartCapture() override;
  void DoStopCapture() override;
  // Without a running capture the lamp cannot be driven: nothing happens.
  void DoSetTorchMode(media::TTorchMode mode) override;

private:
  class TReaderCallback;

  // Opens a new media source, noting whether the system refused it.
  HRESULT OpenSource(IMFMediaSource** source) const;
  // The torch of the running capture.
  std::optional<std::uint64_t> RunningTorchCapability() const;
  void Release();
  void Lost();

  TSourceOpener FOpen;
  TReaderFactory FMakeReader;
  wincom::TComPtr<IMFMediaSource> FSource;
  wincom::TComPtr<IMFSourceReader> FReader;
  wincom::TComPtr<IMFSourceReaderCallback> FCallback;
  TReaderCallback* FReaderCallback = nullptr;
  std::shared_ptr<wincom::TEventLink> FLink;
  mutable std::optional<bool> FKnownTorch;
  // The modes the running capture's torch offers, once asked.
  mutable std::optional<std::uint64_t> FTorchCapability;
  mutable bool FAskedWhileRunning = false;
  mutable bool FAccessRefused = false;
  std::uint64_t FFramesBefore = 0;
};

}  // namespace media_foundation
