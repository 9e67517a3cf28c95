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
  TReaderCallback(std::shared_ptr<wincom::TEventLink> link, std::function<void()> lost)
      : FLink(std::move(link)), FLost(std::move(lost)), FFlushed(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~TReaderCallback() override {
    if (FFlushed) CloseHandle(FFlushed);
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
      reader = std::exchange(FReader, nullptr);
    }
    return reader && SUCCEEDED(reader->Flush(kVideoStream));
  }
  bool WaitFlushed(DWORD ms) { return FFlushed && WaitForSingleObject(FFlushed, ms) == WAIT_OBJECT_0; }
  std::uint64_t Frames() const { return FFrames; }

  HRESULT STDMETHODCALLTYPE OnReadSample(HRESULT status, DWORD, DWORD flags, LONGLONG, IMFSample* sample) override {
    std::lock_guard<std::mutex> lock(FMutex);
    if (!FReader) return S_OK;
    const bool ended = FAILED(status) || (flags & (MF_SOURCE_READERF_ERROR | MF_SOURCE_READERF_ENDOFSTREAM));
    if (!ended) {
      if (sample) ++FFrames;
      if (SUCCEEDED(FReader->ReadSample(kVideoStream, 0, nullptr, nullptr, nullptr, nullptr))) return S_OK;
    }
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

std::uint64_t TMfCaptureDevice::FramesDropped() const {
  return FFramesBefore + (FReaderCallback ? FReaderCallback->Frames() : 0);
}

bool TMfCaptureDevice::HasTorch() const {
  if (FSource) {
    FKnownTorch = QueryTorch(FSource.As<IKsControl>().Get()).has_value();
    return *FKnownTorch;
  }
  wincom::TComPtr<IMFMediaSource> source;
  if (SUCCEEDED(FOpen(source.Put())) && source) {
    FKnownTorch = QueryTorch(source.As<IKsControl>().Get()).has_value();
    source->Shutdown();
  }
  return FKnownTorch.value_or(false);
}

bool TMfCaptureDevice::DoStartCapture() {
  if (FAILED(FOpen(FSource.Put())) || !FSource) {
    FSource.Reset();
    return false;
  }
  FLink = wincom::TEventLink::Create();
  FReaderCallback = new TReaderCallback(FLink, [this] { Lost(); });
  FCallback = wincom::TComPtr<IMFSourceReaderCallback>::Attach(FReaderCallback);
  if (FAILED(FMakeReader(FSource.Get(), FCallback.Get(), FReader.Put())) || !FReader) {
    Release();
    return false;
  }
  FReaderCallback->Attach(FReader.Get());
  if (FAILED(FReader->ReadSample(kVideoStream, 0, nullptr, nullptr, nullptr, nullptr))) {
    Release();
    return false;
  }
  return true;
}

void TMfCaptureDevice::DoStopCapture() { Release(); }

void TMfCaptureDevice::Release() {
  if (FLink) FLink->Cut();
  if (FReaderCallback) {
    // A request still under way would call back into a reader being freed.
    if (FReaderCallback->Detach()) FReaderCallback->WaitFlushed(StopWaitMs);
    FFramesBefore += FReaderCallback->Frames();
  }
  FReader.Reset();
  FCallback.Reset();
  FReaderCallback = nullptr;
  if (FSource) FSource->Shutdown();
  FSource.Reset();
}

// On the user-interface thread, the capture having ended by itself.
void TMfCaptureDevice::Lost() {
  Release();
  CaptureLost();
}

void TMfCaptureDevice::DoSetTorchMode(media::TTorchMode mode) {
  if (mode == media::TTorchMode::ModeAuto)
    throw media::ECaptureDeviceException("Ce périphérique n'a pas de mode automatique pour la torche");
  if (!FSource) return;
  if (!SetTorch(FSource.As<IKsControl>().Get(), mode == media::TTorchMode::ModeOn))
    throw media::ECaptureDeviceException(kNoAnswer);
}

}  // namespace media_foundation
