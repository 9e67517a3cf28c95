// The real program for the screen-reader test, with two things a test needs
// that wine cannot give:
// - a camera without the torch control (the fake Media Foundation camera of
//   the adapter tests) in place of the system's cameras, so that the torch
//   opens the error dialog;
// - the Toggle pattern called in process: wine 8.0 does not implement
//   UiaGetPatternProvider, so no client in another process can reach it.
//   When the file given as argument appears, holding a check box's name, the
//   program asks its own window's provider for that check box, as UI
//   Automation would on a client's behalf, calls Toggle, and deletes the file.
//   uia-host.exe TRIGGER-FILE

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "backends/windows/mediafoundation/mf_capture_device.h"
#include "backends/windows/uia/uia_bridge.h"
#include "backends/windows/win32/win32_window.h"
#include "fmx/forms.h"
#include "media/capture_device.h"
#include "rtl/main_thread.h"
#include "rtl/program.h"
#include "tests/backends/windows/fake_camera.h"
#include "ui/principale.h"

namespace {

using wincom::TComPtr;

void UseCameraWithoutTorch() {
  struct TProvider : media::ICaptureDeviceProvider {
    TComPtr<IMFMediaSource> Source = TComPtr<IMFMediaSource>::Attach(new wintest::TFakeMediaSource(false));
    std::vector<std::unique_ptr<media::TCaptureDevice>> Enumerate() override {
      std::vector<std::unique_ptr<media::TCaptureDevice>> devices;
      auto source = Source;
      devices.push_back(std::make_unique<media_foundation::TMfCaptureDevice>(
          "usb", "Caméra sans torche",
          [source](IMFMediaSource** out) {
            (*out = source.Get())->AddRef();
            return S_OK;
          },
          [](IMFMediaSource*, IMFSourceReaderCallback* callback, IMFSourceReader** reader) {
            *reader = new wintest::TFakeSourceReader(callback, -1);
            return S_OK;
          }));
      return devices;
    }
  };
  media::TCaptureDeviceManager::Current().AddProvider(std::make_unique<TProvider>());
}

std::string NameOf(IRawElementProviderSimple* element) {
  VARIANT v;
  if (FAILED(element->GetPropertyValue(UIA_NamePropertyId, &v)) || v.vt != VT_BSTR) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, v.bstrVal, -1, nullptr, 0, nullptr, nullptr);
  std::string name(size > 1 ? size - 1 : 0, '\0');
  if (size > 1) WideCharToMultiByte(CP_UTF8, 0, v.bstrVal, -1, name.data(), size, nullptr, nullptr);
  VariantClear(&v);
  return name;
}

// The check box named name under element, depth first.
TComPtr<IRawElementProviderSimple> FindCheckBox(TComPtr<IRawElementProviderFragment> element, const std::string& name) {
  auto simple = element.As<IRawElementProviderSimple>();
  VARIANT type;
  if (SUCCEEDED(simple->GetPropertyValue(UIA_ControlTypePropertyId, &type)) && type.vt == VT_I4 &&
      type.lVal == uia::CheckBoxControlType && NameOf(simple.Get()) == name)
    return simple;
  TComPtr<IRawElementProviderFragment> child;
  element->Navigate(NavigateDirection_FirstChild, child.Put());
  while (child) {
    if (auto found = FindCheckBox(child, name)) return found;
    TComPtr<IRawElementProviderFragment> next;
    child->Navigate(NavigateDirection_NextSibling, next.Put());
    child = next;
  }
  return {};
}

void ToggleThroughPattern(const std::string& name) {
  auto* window = ui::Form1 ? dynamic_cast<win32::TWin32Window*>(ui::Form1->Window()) : nullptr;
  if (!window) return;
  // As a client's first request does.
  SendMessageW(window->Handle(), WM_GETOBJECT, 0, static_cast<LPARAM>(uia::RootObjectId));
  if (!window->Accessibility()) return;
  auto root = window->Accessibility()->RootProvider().As<IRawElementProviderFragment>();
  auto checkBox = root ? FindCheckBox(root, name) : TComPtr<IRawElementProviderSimple>();
  TComPtr<IUnknown> pattern;
  HRESULT hr = checkBox ? checkBox->GetPatternProvider(UIA_TogglePatternId, pattern.Put()) : E_FAIL;
  if (SUCCEEDED(hr) && pattern) hr = static_cast<uia::IToggleProvider*>(pattern.Get())->Toggle();
  std::fprintf(stderr, "veloria-uia-toggle %s 0x%08lx\n", name.c_str(), static_cast<unsigned long>(hr));
  std::fflush(stderr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string trigger = argv[1];
  return rtl::RunProgram([&] {
    UseCameraWithoutTorch();
    fmx::Application->Initialize();
    fmx::Application->CreateForm(ui::Form1);
    rtl::MainThread().AddTimeout(100, [trigger] {
      std::ifstream file(trigger);
      std::string name;
      if (!file || !std::getline(file, name) || name.empty()) return;
      file.close();
      std::remove(trigger.c_str());
      ToggleThroughPattern(name);
    });
    fmx::Application->Run();
  });
}
