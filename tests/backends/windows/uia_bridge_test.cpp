#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "backends/windows/uia/uia_bridge.h"
#include "fmx/forms.h"
#include "fmx/layout.h"
#include "fmx/objects.h"
#include "fmx/scroll_box.h"
#include "fmx/std_ctrls.h"
#include "tests/backends/windows/test_loop.h"

namespace {

using fmx::TAccessible;
using wincom::TComPtr;

// What the bridge asked UI Automation to raise: the event or the changed
// property, on which provider.
struct TRaised {
  int Id;
  IRawElementProviderSimple* Provider;
  int Before = -1;
  int After = -1;
};
std::vector<TRaised> Raised;
// Stands for UiaDisconnectProvider in Raised; After: whether the provider
// still gave its runtime id, by which UI Automation knows it.
constexpr int Disconnected = -2;

int IntOf(const VARIANT& v) { return v.vt == VT_I4 ? v.lVal : v.vt == VT_BOOL ? (v.boolVal ? 1 : 0) : -1; }

// The library's functions as the bridge calls them, recording instead.
uia::TUiaCore RecordingCore() {
  uia::TUiaCore core;
  core.ReturnRawElementProvider = [](HWND, WPARAM, LPARAM, IRawElementProviderSimple*) -> LRESULT { return 1; };
  core.HostProviderFromHwnd = [](HWND, IRawElementProviderSimple** p) -> HRESULT {
    *p = nullptr;
    return S_OK;
  };
  core.RaiseAutomationEvent = [](IRawElementProviderSimple* p, EVENTID id) -> HRESULT {
    Raised.push_back({id, p});
    return S_OK;
  };
  core.RaisePropertyChangedEvent = [](IRawElementProviderSimple* p, PROPERTYID id, VARIANT before,
                                      VARIANT after) -> HRESULT {
    Raised.push_back({id, p, IntOf(before), IntOf(after)});
    return S_OK;
  };
  core.RaiseStructureChangedEvent = [](IRawElementProviderSimple* p, uia::TStructureChangeType, int*,
                                       int) -> HRESULT {
    Raised.push_back({uia::StructureChangedEvent, p});
    return S_OK;
  };
  core.ClientsAreListening = []() -> BOOL { return TRUE; };
  core.DisconnectProvider = [](IRawElementProviderSimple* p) -> HRESULT {
    auto fragment = TComPtr<IRawElementProviderSimple>::Share(p).As<IRawElementProviderFragment>();
    SAFEARRAY* id = nullptr;
    const bool answered = fragment && fragment->GetRuntimeId(&id) == S_OK && id;
    if (id) SafeArrayDestroy(id);
    Raised.push_back({Disconnected, p, -1, answered ? 1 : 0});
    return S_OK;
  };
  return core;
}

// A window shaped like ours: a title, a scroll box of switch rows (caption,
// switch) at 1.5 device pixels a logical unit, and a readout panel, hidden
// at first; its window's client area is at (100, 200) on the screen.
class UiaBridge : public ::testing::Test {
protected:
  UiaBridge() {
    rtl::SetMainThread(&Loop);
    Raised.clear();
    Window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 100, 200, 600, 450, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    Form.SetCaption("Veloria");
    Form.SetClientWidth(400);
    Form.SetClientHeight(300);
    auto* title = Make<fmx::TLabel>(&Form);
    title->SetAlign(fmx::TAlignLayout::Top);
    title->SetHeight(50);
    title->SetText("Nuitoscope");
    Box = Make<fmx::TVertScrollBox>(&Form);
    Box->SetAlign(fmx::TAlignLayout::Client);
    NightLight = Row(0, "Veilleuse rouge");
    Gps = Row(62, "GPS");
    Panel = Make<fmx::TLayout>(Box);
    Panel->SetAlign(fmx::TAlignLayout::Top);
    Panel->SetPositionY(124);
    Panel->SetHeight(400);
    Panel->SetVisible(false);
    Readout = Make<fmx::TLabel>(Panel);
    Readout->SetAlign(fmx::TAlignLayout::Top);
    Readout->SetText("Latitude: 48.85");
    Form.RealignIfNeeded();
    Bridge = std::make_unique<uia::TUiaBridge>(*Form.AccessibleRoot(), Window, Core, [] { return 1.5f; });
  }
  ~UiaBridge() override {
    Bridge.reset();
    DestroyWindow(Window);
    rtl::SetMainThread(nullptr);
  }

  template <class T>
  T* Make(fmx::TFmxObject* parent) {
    auto* c = new T(&Form);
    c->SetParent(parent);
    return c;
  }
  fmx::TSwitch* Row(float top, const std::string& caption) {
    auto* row = Make<fmx::TLayout>(Box);
    row->SetAlign(fmx::TAlignLayout::Top);
    row->SetPositionY(top);
    row->SetHeight(62);
    auto* label = Make<fmx::TLabel>(row);
    label->SetAlign(fmx::TAlignLayout::Client);
    label->SetText(caption);
    auto* sw = Make<fmx::TSwitch>(row);
    sw->SetAlign(fmx::TAlignLayout::Right);
    sw->SetMargins({5, 15, 15, 15});
    return sw;
  }

  // The provider of an object as a client gets it: navigated to from the root.
  TComPtr<IRawElementProviderFragment> Find(TAccessible& target) {
    std::vector<TComPtr<IRawElementProviderFragment>> pending{Root()};
    while (!pending.empty()) {
      auto f = pending.back();
      pending.pop_back();
      if (Name(f) == target.Name() && ControlType(f) == uia::ControlTypeOf(target.Role())) return f;
      for (auto c = Go(f, NavigateDirection_FirstChild); c; c = Go(c, NavigateDirection_NextSibling))
        pending.push_back(c);
    }
    return {};
  }
  TComPtr<IRawElementProviderFragment> Root() {
    return Bridge->RootProvider().As<IRawElementProviderFragment>();
  }
  static TComPtr<IRawElementProviderFragment> Go(const TComPtr<IRawElementProviderFragment>& f,
                                                 NavigateDirection direction) {
    TComPtr<IRawElementProviderFragment> next;
    EXPECT_EQ(f->Navigate(direction, next.Put()), S_OK);
    return next;
  }
  static VARIANT Property(const TComPtr<IRawElementProviderFragment>& f, PROPERTYID id, HRESULT* hr = nullptr) {
    VARIANT v;
    const HRESULT result = f.As<IRawElementProviderSimple>()->GetPropertyValue(id, &v);
    if (hr) *hr = result;
    return v;
  }
  static std::string Name(const TComPtr<IRawElementProviderFragment>& f) {
    VARIANT v = Property(f, UIA_NamePropertyId);
    std::string s;
    if (v.vt == VT_BSTR)
      for (const wchar_t* c = v.bstrVal; *c; ++c) s += *c < 0x80 ? char(*c) : '?';
    VariantClear(&v);
    return s;
  }
  static int ControlType(const TComPtr<IRawElementProviderFragment>& f) {
    return IntOf(Property(f, UIA_ControlTypePropertyId));
  }
  static IRawElementProviderSimple* Simple(const TComPtr<IRawElementProviderFragment>& f) {
    return f.As<IRawElementProviderSimple>().Get();
  }
  bool WasRaised(int id, const TComPtr<IRawElementProviderFragment>& f, int before = -1, int after = -1) const {
    for (const TRaised& r : Raised)
      if (r.Id == id && r.Provider == Simple(f) && r.Before == before && r.After == after) return true;
    return false;
  }

  wintest::TTestLoop Loop;
  HWND Window;
  uia::TUiaCore Core = RecordingCore();
  fmx::TForm Form{nullptr};
  fmx::TVertScrollBox* Box;
  fmx::TSwitch* NightLight;
  fmx::TSwitch* Gps;
  fmx::TLayout* Panel;
  fmx::TLabel* Readout;
  std::unique_ptr<uia::TUiaBridge> Bridge;
};

// The tree a client walks, both ways, is the portable one: the same
// objects in the same order, hidden ones left out, each child's parent the
// object it was found under.
TEST_F(UiaBridge, NavigationWalksThePortableTreeBothWays) {
  std::vector<std::string> portable, navigated, backwards;
  auto walk = [&](auto&& self, TAccessible& a, int depth) -> void {
    for (TAccessible* c : a.Children()) {
      if (!c->State().Visible) continue;
      portable.push_back(std::string(depth, ' ') + std::to_string(uia::ControlTypeOf(c->Role())) + " " + c->Name());
      self(self, *c, depth + 1);
    }
  };
  walk(walk, *Form.AccessibleRoot(), 0);
  auto navigate = [&](auto&& self, const TComPtr<IRawElementProviderFragment>& f, int depth) -> void {
    for (auto c = Go(f, NavigateDirection_FirstChild); c; c = Go(c, NavigateDirection_NextSibling)) {
      navigated.push_back(std::string(depth, ' ') + std::to_string(ControlType(c)) + " " + Name(c));
      EXPECT_EQ(Simple(Go(c, NavigateDirection_Parent)), Simple(f)) << Name(c);
      self(self, c, depth + 1);
    }
    for (auto c = Go(f, NavigateDirection_LastChild); c; c = Go(c, NavigateDirection_PreviousSibling))
      backwards.insert(backwards.begin(), Name(c));
  };
  navigate(navigate, Root(), 0);
  EXPECT_EQ(navigated, portable);
  EXPECT_EQ(navigated, (std::vector<std::string>{"50020 Nuitoscope", "50033 ", " 50026 ", "  50020 Veilleuse rouge",
                                                 "  50002 Veilleuse rouge", " 50026 ", "  50020 GPS", "  50002 GPS"}));
  EXPECT_FALSE(Go(Root(), NavigateDirection_Parent));  // the desktop is the host's
  EXPECT_FALSE(backwards.empty());
}

TEST_F(UiaBridge, ASwitchIsACheckBoxNamedAndLabelledByItsCaptionAtScreenPixels) {
  auto sw = Find(NightLight->Accessible());
  ASSERT_TRUE(sw);
  EXPECT_EQ(ControlType(sw), uia::CheckBoxControlType);
  EXPECT_EQ(Name(sw), "Veilleuse rouge");
  EXPECT_EQ(IntOf(Property(sw, UIA_ToggleToggleStatePropertyId)), uia::ToggleState_Off);
  EXPECT_EQ(IntOf(Property(sw, UIA_IsKeyboardFocusablePropertyId)), 1);
  EXPECT_EQ(IntOf(Property(sw, UIA_IsEnabledPropertyId)), 1);
  EXPECT_EQ(IntOf(Property(sw, UIA_IsOffscreenPropertyId)), 0);
  VARIANT label = Property(sw, UIA_LabeledByPropertyId);
  ASSERT_EQ(label.vt, VT_UNKNOWN);
  auto caption = Go(sw, NavigateDirection_PreviousSibling);
  EXPECT_EQ(label.punkVal, static_cast<IUnknown*>(Simple(caption)));
  VariantClear(&label);
  EXPECT_EQ(ControlType(caption), uia::TextControlType);

  // Client (x, y) at 1.5 pixels a unit, from the client area's origin.
  const fmx::TRectF r = NightLight->Accessible().Bounds();
  UiaRect screen;
  ASSERT_EQ(sw->get_BoundingRectangle(&screen), S_OK);
  EXPECT_DOUBLE_EQ(screen.left, 100 + r.Left * 1.5);
  EXPECT_DOUBLE_EQ(screen.top, 200 + r.Top * 1.5);
  EXPECT_DOUBLE_EQ(screen.width, r.Width() * 1.5);
  EXPECT_DOUBLE_EQ(screen.height, r.Height() * 1.5);
  TComPtr<IRawElementProviderFragment> hit;
  ASSERT_EQ(Root().As<IRawElementProviderFragmentRoot>()->ElementProviderFromPoint(
                screen.left + screen.width / 2, screen.top + screen.height / 2, hit.Put()),
            S_OK);
  EXPECT_EQ(Simple(hit), Simple(sw));

  // The window itself: named by its caption, its frame from the host.
  EXPECT_EQ(ControlType(Root()), uia::WindowControlType);
  EXPECT_EQ(Name(Root()), "Veloria");
  EXPECT_EQ(IntOf(Property(Root(), UIA_IsDialogPropertyId)), 0);
  // A label offers no pattern; a switch no Invoke.
  TComPtr<IUnknown> pattern;
  EXPECT_EQ(Simple(caption)->GetPatternProvider(UIA_TogglePatternId, pattern.Put()), S_OK);
  EXPECT_FALSE(pattern);
  EXPECT_EQ(Simple(sw)->GetPatternProvider(UIA_InvokePatternId, pattern.Put()), S_OK);
  EXPECT_FALSE(pattern);
}

// The pattern's Toggle returns at once; the switch turns on the loop, as a
// click does, and the change is raised.
TEST_F(UiaBridge, ToggleTurnsTheSwitchFromTheLoopAndRaisesItsNewState) {
  int switched = 0;
  NightLight->SetOnSwitch([&](rtl::TObject*) { ++switched; });
  auto sw = Find(NightLight->Accessible());
  TComPtr<IUnknown> pattern;
  ASSERT_EQ(Simple(sw)->GetPatternProvider(UIA_TogglePatternId, pattern.Put()), S_OK);
  ASSERT_TRUE(pattern);
  auto* toggle = static_cast<uia::IToggleProvider*>(pattern.Get());
  ASSERT_EQ(toggle->Toggle(), S_OK);
  EXPECT_FALSE(NightLight->IsChecked());
  Loop.RunQueued();
  EXPECT_TRUE(NightLight->IsChecked());
  EXPECT_EQ(switched, 1);
  uia::TToggleState state;
  ASSERT_EQ(toggle->get_ToggleState(&state), S_OK);
  EXPECT_EQ(state, uia::ToggleState_On);
  EXPECT_TRUE(WasRaised(UIA_ToggleToggleStatePropertyId, sw, uia::ToggleState_Off, uia::ToggleState_On));

  // A disabled switch refuses, and nothing is queued.
  NightLight->SetEnabled(false);
  EXPECT_EQ(toggle->Toggle(), uia::ElementNotEnabled);
  Loop.RunQueued();
  EXPECT_TRUE(NightLight->IsChecked());
  EXPECT_TRUE(WasRaised(UIA_IsEnabledPropertyId, sw, 1, 0));
}

TEST_F(UiaBridge, FocusNamesPanelsAndScrollingAreRaised) {
  auto gps = Find(Gps->Accessible());
  // Hidden otherwise: wine takes two seconds to take a shown window down.
  ShowWindow(Window, SW_SHOW);
  SetFocus(Window);
  Form.SetFocused(Gps);
  EXPECT_TRUE(WasRaised(uia::FocusChangedEvent, gps));
  EXPECT_EQ(IntOf(Property(gps, UIA_HasKeyboardFocusPropertyId)), 1);
  TComPtr<IRawElementProviderFragment> focused;
  ASSERT_EQ(Root().As<IRawElementProviderFragmentRoot>()->GetFocus(focused.Put()), S_OK);
  EXPECT_EQ(Simple(focused), Simple(gps));

  // The panel that shows its readout comes into the scroll box's children.
  auto box = Go(Root(), NavigateDirection_LastChild);
  Go(box, NavigateDirection_FirstChild);
  Panel->SetVisible(true);
  EXPECT_TRUE(WasRaised(uia::StructureChangedEvent, box));
  auto readout = Find(Readout->Accessible());
  ASSERT_TRUE(readout);
  Readout->SetText("Latitude: 48.86");
  EXPECT_TRUE(WasRaised(UIA_NamePropertyId, readout));
  EXPECT_EQ(Name(readout), "Latitude: 48.86");

  // Scrolled above the view: off screen, with no rectangle.
  auto night = Find(NightLight->Accessible());
  Form.RealignIfNeeded();  // the panel's height makes room to scroll
  Box->SetViewportY(100);
  EXPECT_TRUE(WasRaised(UIA_IsOffscreenPropertyId, night, 0, 1));
  UiaRect r;
  ASSERT_EQ(night->get_BoundingRectangle(&r), S_OK);
  EXPECT_EQ(r.width, 0);
}

// A client may hold a provider after its control, or the window, is gone.
TEST_F(UiaBridge, ProvidersOfWhatIsGoneAnswerNotAvailable) {
  auto gps = Find(Gps->Accessible());
  auto root = Root();
  delete Gps;
  Gps = nullptr;
  EXPECT_TRUE(WasRaised(Disconnected, gps, -1, 1));
  VARIANT v;
  EXPECT_EQ(Simple(gps)->GetPropertyValue(UIA_NamePropertyId, &v), uia::ElementNotAvailable);
  TComPtr<IRawElementProviderFragment> next;
  EXPECT_EQ(gps->Navigate(NavigateDirection_Parent, next.Put()), uia::ElementNotAvailable);
  EXPECT_EQ(Name(root), "Veloria");

  Bridge.reset();
  EXPECT_EQ(Simple(root)->GetPropertyValue(UIA_NamePropertyId, &v), uia::ElementNotAvailable);
  EXPECT_EQ(root->Navigate(NavigateDirection_FirstChild, next.Put()), uia::ElementNotAvailable);
  // From another thread too, once the bridge's call window is gone.
  HRESULT elsewhere = S_OK;
  std::thread([&] { elsewhere = Simple(root)->GetPropertyValue(UIA_NamePropertyId, &v); }).join();
  EXPECT_EQ(elsewhere, uia::ElementNotAvailable);
}

// Wine calls providers on COM's threads: the call is answered on the
// window's thread while it dispatches messages.
TEST_F(UiaBridge, ACallFromAnotherThreadIsAnsweredOnTheWindowsThread) {
  auto sw = Find(NightLight->Accessible());
  std::atomic<bool> done{false};
  std::string name;
  std::thread caller([&] {
    VARIANT v;
    if (Simple(sw)->GetPropertyValue(UIA_NamePropertyId, &v) == S_OK && v.vt == VT_BSTR)
      for (const wchar_t* c = v.bstrVal; *c; ++c) name += char(*c);
    VariantClear(&v);
    done = true;
  });
  for (int i = 0; i < 500 && !done; ++i) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    Sleep(10);
  }
  caller.join();
  EXPECT_EQ(name, "Veilleuse rouge");
}

// The message box's tree: a dialog window, its text, and OK, which Invoke
// presses from the loop; its opening is announced with the focus on OK.
TEST(UiaDialog, TheErrorDialogIsAWindowWithItsTextAndAnOkButton) {
  wintest::TTestLoop loop;
  rtl::SetMainThread(&loop);
  Raised.clear();
  HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 420, 160, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  fmx::TAccessibleItem dialog(fmx::TAccessibleRole::Dialog, "Veloria");
  dialog.Add(std::make_unique<fmx::TAccessibleItem>(fmx::TAccessibleRole::Label, "Aucune caméra n'a de torche."));
  auto& ok = dialog.Add(std::make_unique<fmx::TAccessibleItem>(fmx::TAccessibleRole::Button, "OK"));
  fmx::TAccessibleState focused;
  focused.Focusable = focused.Focused = true;
  ok.SetState(focused);
  bool pressed = false;
  ok.SetAction(fmx::TAccessibleAction::Press, [&] { pressed = true; });
  const uia::TUiaCore core = RecordingCore();
  {
    uia::TUiaBridge bridge(dialog, window, core, [] { return 1.0f; });
    dialog.Notify(fmx::TAccessibleEvent::Opened);
    auto root = bridge.RootProvider().As<IRawElementProviderFragment>();
    VARIANT v;
    ASSERT_EQ(root.As<IRawElementProviderSimple>()->GetPropertyValue(UIA_IsDialogPropertyId, &v), S_OK);
    EXPECT_EQ(IntOf(v), 1);
    ASSERT_EQ(root.As<IRawElementProviderSimple>()->GetPropertyValue(UIA_ControlTypePropertyId, &v), S_OK);
    EXPECT_EQ(IntOf(v), uia::WindowControlType);
    ASSERT_TRUE(!Raised.empty());
    EXPECT_EQ(Raised[0].Id, uia::WindowOpenedEvent);
    EXPECT_EQ(Raised[0].Provider, root.As<IRawElementProviderSimple>().Get());
    ASSERT_EQ(Raised.size(), 2u);
    EXPECT_EQ(Raised[1].Id, uia::FocusChangedEvent);

    TComPtr<IRawElementProviderFragment> text, button;
    ASSERT_EQ(root->Navigate(NavigateDirection_FirstChild, text.Put()), S_OK);
    ASSERT_EQ(text.As<IRawElementProviderSimple>()->GetPropertyValue(UIA_ControlTypePropertyId, &v), S_OK);
    EXPECT_EQ(IntOf(v), uia::TextControlType);
    ASSERT_EQ(text->Navigate(NavigateDirection_NextSibling, button.Put()), S_OK);
    EXPECT_EQ(Raised[1].Provider, button.As<IRawElementProviderSimple>().Get());
    TComPtr<IUnknown> pattern;
    ASSERT_EQ(button.As<IRawElementProviderSimple>()->GetPatternProvider(UIA_InvokePatternId, pattern.Put()), S_OK);
    ASSERT_TRUE(pattern);
    EXPECT_EQ(static_cast<uia::IInvokeProvider*>(pattern.Get())->Invoke(), S_OK);
    EXPECT_FALSE(pressed);
    loop.RunQueued();
    EXPECT_TRUE(pressed);
  }
  DestroyWindow(window);
  rtl::SetMainThread(nullptr);
}

}  // namespace
