#pragma once
// A camera of our own behind the real Media Foundation and kernel-streaming
// interfaces: a media source that may carry the extended torch control, and
// an asynchronous source reader that answers its requests from a thread of
// its own, as Media Foundation's work queue does.

#include <windows.h>
#include <devicetopology.h>
#include <mferror.h>
#include <mfidl.h>
#include <mfreadwrite.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "backends/windows/com/com_object.h"
#include "backends/windows/com/com_ptr.h"
#include "backends/windows/mediafoundation/torch_control.h"

namespace wintest {

// How a driver offers its torch.
struct TFakeTorch {
  std::uint64_t Capability = media_foundation::TorchOn;  // 0: no torch control
  bool OnlyWhilePreviewing = false;  // reports the control once a sample has come
};

class TFakeMediaSource final : public wincom::TComObject<IMFMediaSource, IKsControl> {
public:
  explicit TFakeMediaSource(bool torch) : FTorch{torch ? media_foundation::TorchOn : 0} {}
  explicit TFakeMediaSource(TFakeTorch torch) : FTorch(torch) {}

  std::atomic<int> Shutdowns{0};
  std::atomic<bool> LampOn{false};
  // What the last setting asked for.
  std::atomic<std::uint64_t> LampFlags{0};
  std::atomic<std::uint64_t> LampValue{0};
  // Set by a reader over this source when it answers a request.
  std::atomic<bool> Previewing{false};

  // IMFMediaEventGenerator
  HRESULT STDMETHODCALLTYPE GetEvent(DWORD, IMFMediaEvent**) override { return MF_E_NO_EVENTS_AVAILABLE; }
  HRESULT STDMETHODCALLTYPE BeginGetEvent(IMFAsyncCallback*, IUnknown*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EndGetEvent(IMFAsyncResult*, IMFMediaEvent**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueueEvent(MediaEventType, REFGUID, HRESULT, const PROPVARIANT*) override {
    return S_OK;
  }
  // IMFMediaSource
  HRESULT STDMETHODCALLTYPE GetCharacteristics(DWORD* characteristics) override {
    *characteristics = MFMEDIASOURCE_IS_LIVE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CreatePresentationDescriptor(IMFPresentationDescriptor**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Start(IMFPresentationDescriptor*, const GUID*, const PROPVARIANT*) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Stop() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Pause() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Shutdown() override {
    ++Shutdowns;
    // The lamp goes out with the device.
    LampOn = false;
    Previewing = false;
    return S_OK;
  }
  // IKsControl: only the torch-mode property of the extended camera controls.
  HRESULT STDMETHODCALLTYPE KsProperty(PKSPROPERTY property, ULONG length, void* data, ULONG size,
                                       ULONG* returned) override {
    using media_foundation::TTorchPayload;
    if (!FTorch.Capability || (FTorch.OnlyWhilePreviewing && !Previewing) || length < sizeof(KSPROPERTY) ||
        property->Set != media_foundation::ExtendedCameraControlSet ||
        property->Id != media_foundation::TorchModeProperty)
      return HRESULT_FROM_WIN32(ERROR_SET_NOT_FOUND);
    if (size < sizeof(TTorchPayload)) return HRESULT_FROM_WIN32(ERROR_MORE_DATA);
    auto* payload = static_cast<TTorchPayload*>(data);
    if (property->Flags & KSPROPERTY_TYPE_SET) {
      if (payload->PinId != media_foundation::FilterPin || payload->Version != 1) return E_INVALIDARG;
      // A mode the driver does not offer is refused, as drivers do.
      if (payload->Flags != media_foundation::TorchOff && !(payload->Flags & FTorch.Capability)) return E_INVALIDARG;
      LampFlags = payload->Flags;
      LampValue = payload->Value;
      LampOn = payload->Flags != media_foundation::TorchOff;
    } else {
      *payload = TTorchPayload{};
      payload->Capability = FTorch.Capability;
      payload->Flags = LampFlags;
    }
    *returned = sizeof(TTorchPayload);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE KsMethod(PKSMETHOD, ULONG, void*, ULONG, ULONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE KsEvent(PKSEVENT, ULONG, void*, ULONG, ULONG*) override { return E_NOTIMPL; }

private:
  TFakeTorch FTorch;
};

class TFakeSourceReader final : public wincom::TComObject<IMFSourceReader> {
public:
  // failAfter: the request after that many answered ones fails, as a busy
  // or unplugged camera does; negative: never.
  // source, when given, learns that it previews once a sample is answered.
  TFakeSourceReader(IMFSourceReaderCallback* callback, int failAfter, TFakeMediaSource* source = nullptr)
      : FCallback(wincom::TComPtr<IMFSourceReaderCallback>::Share(callback)), FFailAfter(failAfter), FSource(source) {
    FWorker = std::thread([this] { Work(); });
  }
  ~TFakeSourceReader() override {
    {
      std::lock_guard<std::mutex> lock(FMutex);
      FQuit = true;
    }
    FWake.notify_all();
    FWorker.join();
  }

  std::atomic<int> Answered{0};
  std::atomic<int> Flushes{0};

  HRESULT STDMETHODCALLTYPE ReadSample(DWORD, DWORD, DWORD*, DWORD*, LONGLONG*, IMFSample**) override {
    return Push(false);
  }
  HRESULT STDMETHODCALLTYPE Flush(DWORD) override {
    ++Flushes;
    return Push(true);
  }
  HRESULT STDMETHODCALLTYPE GetStreamSelection(DWORD, WINBOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetStreamSelection(DWORD, WINBOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetNativeMediaType(DWORD, DWORD, IMFMediaType**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetCurrentMediaType(DWORD, IMFMediaType**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetCurrentMediaType(DWORD, DWORD*, IMFMediaType*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetCurrentPosition(REFGUID, REFPROPVARIANT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetServiceForStream(DWORD, REFGUID, REFIID, void**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetPresentationAttribute(DWORD, REFGUID, PROPVARIANT*) override { return E_NOTIMPL; }

private:
  HRESULT Push(bool flush) {
    {
      std::lock_guard<std::mutex> lock(FMutex);
      FJobs.push_back(flush);
    }
    FWake.notify_all();
    return S_OK;
  }
  void Work() {
    for (;;) {
      bool flush;
      {
        std::unique_lock<std::mutex> lock(FMutex);
        FWake.wait(lock, [&] { return FQuit || !FJobs.empty(); });
        if (FQuit) return;
        flush = FJobs.front();
        FJobs.pop_front();
      }
      if (flush) {
        FCallback->OnFlush(0);
        continue;
      }
      Sleep(1);
      const bool fail = FFailAfter >= 0 && Answered >= FFailAfter;
      ++Answered;
      if (fail)
        FCallback->OnReadSample(MF_E_HW_MFT_FAILED_START_STREAMING, 0, MF_SOURCE_READERF_ERROR, 0, nullptr);
      else {
        if (FSource) FSource->Previewing = true;
        FCallback->OnReadSample(S_OK, 0, MF_SOURCE_READERF_STREAMTICK, 0, nullptr);
      }
    }
  }

  wincom::TComPtr<IMFSourceReaderCallback> FCallback;
  int FFailAfter;
  TFakeMediaSource* FSource;
  std::mutex FMutex;
  std::condition_variable FWake;
  std::deque<bool> FJobs;
  bool FQuit = false;
  std::thread FWorker;
};

}  // namespace wintest
