/*
 * Lists video capture devices and wraps each in a TMfCaptureDevice that gets two closures: one
 * makes a fresh media source from the device's activation object, the other builds an asynchronous
 * source reader around a callback. Enumerate loads Media Foundation through the injected loader
 * and joins a COM apartment first; any failure before the loop yields an empty list.
 */
#include "backends/windows/mediafoundation/mf_provider.h"

#include <mfapi.h>

#include <string>

#include "backends/windows/com/com_apartment.h"
#include "backends/windows/com/com_ptr.h"
#include "backends/windows/mediafoundation/mf_capture_device.h"

namespace media_foundation {

namespace {

std::string Utf8(const wchar_t* text) {
  if (!text) return {};
  // Asks for the needed size first; with length -1 the count includes the terminating null, so an
  // empty string gives 1 and returns empty.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string result(static_cast<std::size_t>(size - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
  return result;
}

std::string StringOf(IMFActivate* activate, REFGUID key) {
  wchar_t* text = nullptr;
  UINT32 length = 0;
  // A missing attribute gives an empty string; the system-allocated text is freed with
  // CoTaskMemFree once converted.
  if (FAILED(activate->GetAllocatedString(key, &text, &length))) return {};
  std::string result = Utf8(text);
  CoTaskMemFree(text);
  return result;
}

// Frames are dropped unread, so no converter is worth loading.
TReaderFactory ReaderFactory(const TMediaFoundation* mf) {
  return [mf](IMFMediaSource* source, IMFSourceReaderCallback* callback, IMFSourceReader** reader) {
    wincom::TComPtr<IMFAttributes> attributes;
    // Room for the two attributes set below: the callback, which makes the reader deliver samples
    // asynchronously through it, and the flag that turns format converters off.
    HRESULT hr = mf->CreateAttributes(attributes.Put(), 2);
    if (SUCCEEDED(hr)) hr = attributes->SetUnknown(MF_SOURCE_READER_ASYNC_CALLBACK, callback);
    if (SUCCEEDED(hr)) hr = attributes->SetUINT32(MF_READWRITE_DISABLE_CONVERTERS, TRUE);
    if (SUCCEEDED(hr)) hr = mf->CreateSourceReaderFromMediaSource(source, attributes.Get(), reader);
    return hr;
  };
}

// Each opening makes a new media source: the previous one was shut down.
TSourceOpener SourceOpener(wincom::TComPtr<IMFActivate> activate) {
  return [activate](IMFMediaSource** source) {
    activate->ShutdownObject();
    return activate->ActivateObject(__uuidof(IMFMediaSource), reinterpret_cast<void**>(source));
  };
}

}  // namespace

std::vector<std::unique_ptr<media::TCaptureDevice>> TMfDeviceProvider::Enumerate() {
  std::vector<std::unique_ptr<media::TCaptureDevice>> devices;
  const TMediaFoundation* mf = FLoad();
  if (!mf || !wincom::JoinComApartment()) return devices;
  wincom::TComPtr<IMFAttributes> attributes;
  if (FAILED(mf->CreateAttributes(attributes.Put(), 1)) ||
      FAILED(attributes->SetGUID(MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE, MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_GUID)))
    return devices;
  IMFActivate** found = nullptr;
  UINT32 count = 0;
  if (FAILED(mf->EnumDeviceSources(attributes.Get(), &found, &count))) return devices;
  for (UINT32 i = 0; i < count; ++i) {
    // Attach takes over the reference the enumeration handed out, so each activation object is
    // released through its TComPtr; only the array itself is freed after the loop.
    auto activate = wincom::TComPtr<IMFActivate>::Attach(found[i]);
    std::string link = StringOf(activate.Get(), MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_SYMBOLIC_LINK);
    std::string name = StringOf(activate.Get(), MF_DEVSOURCE_ATTRIBUTE_FRIENDLY_NAME);
    devices.push_back(std::make_unique<TMfCaptureDevice>(std::move(link), std::move(name),
                                                         SourceOpener(std::move(activate)), ReaderFactory(mf)));
  }
  CoTaskMemFree(found);
  return devices;
}

void RegisterMediaFoundationCaptureDevices() {
  media::TCaptureDeviceManager::Current().AddProvider(std::make_unique<TMfDeviceProvider>());
}

}  // namespace media_foundation
