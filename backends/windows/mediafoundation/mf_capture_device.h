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

  TMfCaptureDevice(std::string symbolicLink, std::string name, TSourceOpener open, TReaderFactory makeReader);
  ~TMfCaptureDevice() override;

  // Asks the camera while it captures; otherwise opens it briefly to ask,
  // or answers what it said last when it cannot be opened.
  bool HasTorch() const override;
  std::uint64_t FramesDropped() const;

protected:
  bool DoStartCapture() override;
  void DoStopCapture() override;
  // Without a running capture the lamp cannot be driven: nothing happens.
  void DoSetTorchMode(media::TTorchMode mode) override;

private:
  class TReaderCallback;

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
  std::uint64_t FFramesBefore = 0;
};

}  // namespace media_foundation
