/*
 * Runs a Media Foundation camera capture only to keep the device streaming, and drives its torch
 * through IKsControl. DoStartCapture opens the source and makes an asynchronous reader whose
 * TReaderCallback, on Media Foundation's threads, asks for one sample after another and counts
 * them. When a read fails or the stream ends, the callback posts Lost through the event link, and
 * Lost releases everything on the user-interface thread. Release cuts the link, detaches and
 * flushes the reader before freeing it, and forgets the torch answers of the source it shuts down.
 */
#include "backends/windows/mediafoundation/mf_capture_device.h"

#include <mferror.h>

#include <atomic>
#include <mutex>

#include "backends/windows/com/com_object.h"
#include "backends/windows/mediafoundation/torch_control.h"

namespace media_foundation {

namespace {
constexpr const char* kNoAnswer = "La torche de ce périphérique ne répond pas";
constexpr DWORD kVideoStream = static_cast<DWORD>(MF_SOURCE_READER_FIRST_VIDEO_STREAM);
}  // namespace

// Called on Media Foundation's work threads. Each frame is let go at once
// and the next one asked for; an error or the end of the stream is posted to
// the user-interface thread, which ends the capture there.
class TMfCaptureDevice::TReaderCallback final : public wincom::TComObject<IMFSourceReaderCallback> {
public:
  // Both events are manual-reset and start unsignalled; if CreateEventW fails, the waits return at
  // once and WaitFlushed gives false.
  TReaderCallback(std::shared_ptr<wincom::TEventLink> link, std::function<void()> lost)
      : FLink(std::move(link)),
        FLost(std::move(lost)),
        FFlushed(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
        FAnswered(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~TReaderCallback() override {
    if (FFlushed) CloseHandle(FFlushed);
    if (FAnswered) CloseHandle(FAnswered);
  }

  // The reader is not referenced here: it holds this callback already.
  void Attach(IMFSourceReader* reader) {
    std::lock_guard<std::mutex> lock(FMutex);
    FReader = reader;
  }
  // From then on no request is made; returns whether a flush was asked.
  bool Detach() {
    IMFSourceReader* reader;
    {
      std::lock_guard<std::mutex> lock(FMutex);
      // Taken under the lock that OnReadSample holds, so a callback either sees the reader and
      // makes its request first, or sees null and makes none.
      reader = std::exchange(FReader, nullptr);
    }
    // False when the callback had already let go of the reader or the flush fails; Release then
    // does not wait.
    return reader && SUCCEEDED(reader->Flush(kVideoStream));
  }
  bool WaitFlushed(DWORD ms) { return FFlushed && WaitForSingleObject(FFlushed, ms) == WAIT_OBJECT_0; }
  // Until the first request is answered, with a sample or an error.
  void WaitAnswered(DWORD ms) {
    if (FAnswered) WaitForSingleObject(FAnswered, ms);
  }
  std::uint64_t Frames() const { return FFrames; }

  HRESULT STDMETHODCALLTYPE OnReadSample(HRESULT status, DWORD, DWORD flags, LONGLONG, IMFSample* sample) override {
    std::lock_guard<std::mutex> lock(FMutex);
    // Set before the reader check and never reset, so WaitAnswered returns at once for any answer,
    // even one after Detach.
    if (FAnswered) SetEvent(FAnswered);
    if (!FReader) return S_OK;
    const bool ended = FAILED(status) || (flags & (MF_SOURCE_READERF_ERROR | MF_SOURCE_READERF_ENDOFSTREAM));
    if (!ended) {
      // A successful read may carry no sample; only real samples are counted.
      if (sample) ++FFrames;
      if (SUCCEEDED(FReader->ReadSample(kVideoStream, 0, nullptr, nullptr, nullptr, nullptr))) return S_OK;
    }
    // Clearing the reader stops further requests and makes a later Detach return false, so Release
    // does not wait for a flush.
    FReader = nullptr;
    FLink->Post(FLost);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnFlush(DWORD) override {
    if (FFlushed) SetEvent(FFlushed);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnEvent(DWORD, IMFMediaEvent*) override { return S_OK; }

private:
  std::shared_ptr<wincom::TEventLink> FLink;
  std::function<void()> FLost;
  HANDLE FFlushed;
  HANDLE FAnswered;
  std::mutex FMutex;
  IMFSourceReader* FReader = nullptr;
  std::atomic<std::uint64_t> FFrames{0};
};

TMfCaptureDevice::TMfCaptureDevice(std::string symbolicLink, std::string name, TSourceOpener open,
                                   TReaderFactory makeReader)
    : TCaptureDevice(std::move(symbolicLink), std::move(name)),
      FOpen(std::move(open)),
      FMakeReader(std::move(makeReader)) {}

TMfCaptureDevice::~TMfCaptureDevice() {
  StopCapture();
  Release();
}

// Frames of earlier captures, added up by Release, plus those of the capture now running.
std::uint64_t TMfCaptureDevice::FramesDropped() const {
  return FFramesBefore + (FReaderCallback ? FReaderCallback->Frames() : 0);
}

// While capturing, the running source is asked. Otherwise a temporary source is opened and shut
// down, and the last known answer, or false, stands when it cannot be opened.
bool TMfCaptureDevice::HasTorch() const {
  if (FSource) {
    FKnownTorch = RunningTorchCapability().has_value();
    return *FKnownTorch;
  }
  wincom::TComPtr<IMFMediaSource> source;
  if (SUCCEEDED(OpenSource(source.Put())) && source) {
    FKnownTorch = QueryTorch(source.As<IKsControl>().Get()).has_value();
    source->Shutdown();
  }
  return FKnownTorch.value_or(false);
}

// A found capability is kept, and a failed attempt sets FAskedWhileRunning so that later calls do
// not wait again; Release clears both. The wait for the first sample counts toward TorchWaitMs,
// e.g. a first sample after 600 ms leaves about 400 ms of queries every 50 ms.
std::optional<std::uint64_t> TMfCaptureDevice::RunningTorchCapability() const {
  if (FTorchCapability || FAskedWhileRunning) return FTorchCapability;
  const ULONGLONG start = GetTickCount64();
  if (FReaderCallback) FReaderCallback->WaitAnswered(TorchWaitMs);
  const auto control = FSource.As<IKsControl>();
  for (;;) {
    if (auto torch = QueryTorch(control.Get())) return FTorchCapability = torch->Capability;
    // Without IKsControl only one query is made.
    if (!control || GetTickCount64() - start >= TorchWaitMs) break;
    Sleep(50);
  }
  FAskedWhileRunning = true;
  return std::nullopt;
}

HRESULT TMfCaptureDevice::OpenSource(IMFMediaSource** source) const {
  const HRESULT hr = FOpen(source);
  // Each open overwrites the flag, so a later success clears an earlier refusal.
  FAccessRefused = hr == E_ACCESSDENIED;
  return hr;
}

bool TMfCaptureDevice::DoStartCapture() {
  // A call that succeeds without giving a source also fails the start.
  if (FAILED(OpenSource(FSource.Put())) || !FSource) {
    FSource.Reset();
    return false;
  }
  FLink = wincom::TEventLink::Create();
  // FCallback owns the new object through Attach; FReaderCallback points to the same object for
  // calls outside the COM interface, and lives only as long as FCallback holds it.
  FReaderCallback = new TReaderCallback(FLink, [this] { Lost(); });
  FCallback = wincom::TComPtr<IMFSourceReaderCallback>::Attach(FReaderCallback);
  if (FAILED(FMakeReader(FSource.Get(), FCallback.Get(), FReader.Put())) || !FReader) {
    Release();
    return false;
  }
  // The reader is handed over before the first request, since each answer makes the next request
  // through it.
  FReaderCallback->Attach(FReader.Get());
  if (FAILED(FReader->ReadSample(kVideoStream, 0, nullptr, nullptr, nullptr, nullptr))) {
    Release();
    return false;
  }
  return true;
}

void TMfCaptureDevice::DoStopCapture() { Release(); }

void TMfCaptureDevice::Release() {
  // Cut first: a Lost already posted is dropped, so it cannot release a later capture.
  if (FLink) FLink->Cut();
  if (FReaderCallback) {
    // A request still under way would call back into a reader being freed.
    if (FReaderCallback->Detach()) FReaderCallback->WaitFlushed(StopWaitMs);
    // Counted before the callback goes, so FramesDropped keeps growing across captures.
    FFramesBefore += FReaderCallback->Frames();
  }
  // The reader goes before its callback, and the source is shut down only after both.
  FReader.Reset();
  FCallback.Reset();
  FReaderCallback = nullptr;
  if (FSource) FSource->Shutdown();
  FSource.Reset();
  // The torch answers belonged to the source just shut down.
  FTorchCapability.reset();
  FAskedWhileRunning = false;
}

// On the user-interface thread, the capture having ended by itself.
void TMfCaptureDevice::Lost() {
  Release();
  CaptureLost();
}

void TMfCaptureDevice::DoSetTorchMode(media::TTorchMode mode) {
  // The automatic mode is refused even when no capture runs.
  if (mode == media::TTorchMode::ModeAuto)
    throw media::ECaptureDeviceException("Ce périphérique n'a pas de mode automatique pour la torche");
  if (!FSource) return;
  const auto capability = RunningTorchCapability();
  // No torch found on the running source, or SetTorch failing, throws the same "no answer"
  // message.
  if (!capability || !SetTorch(FSource.As<IKsControl>().Get(), mode == media::TTorchMode::ModeOn, *capability))
    throw media::ECaptureDeviceException(kNoAnswer);
}

}  // namespace media_foundation
