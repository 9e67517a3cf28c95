/*
 * The form is the window's host. It owns a root control that receives the form's children, and it
 * lays them out lazily: FNeedsRealign is set on requests and RealignIfNeeded does the work. Paint,
 * pointer and key calls from the window realign first, so drawing and hit tests use current
 * bounds, and then reach the controls. The focused, captured and pressed controls are plain
 * pointers that ControlRemoved and ControlWithdrawn clear when a control goes or stops taking
 * input. The focus moves along a tab list, and the focus mark shows only after Tab.
 */
#include "fmx/forms.h"

#include <algorithm>

#include "fmx/control_accessible.h"
#include "fmx/objects.h"
#include "fmx/style_book.h"
#include "rtl/class_registry.h"
#include "rtl/form_reader.h"
#include "rtl/resources.h"

namespace fmx {

namespace {

constexpr TAlphaColor FocusMarkColor = 0x804FA8D8;  // the accent, dimmed for the night
constexpr float FocusMarkGap = 3;

// True when control is subtree itself or lies below it through ParentControl links; a null control
// gives false.
bool IsWithin(const TControl* control, const TControl& subtree) {
  for (const TControl* c = control; c; c = c->ParentControl())
    if (c == &subtree) return true;
  return false;
}

// The absolute state counts, so a control inside a hidden or disabled ancestor takes no input.
bool TakesInput(const TControl& control) { return control.AbsoluteVisible() && control.AbsoluteEnabled(); }

}  // namespace

TForm::TForm(rtl::TComponent* owner) : TFmxObject(owner), FRoot(std::make_unique<TControl>(nullptr)) {
  FRoot->SetHitTest(false);
  FRoot->SetParent(this);
}

TForm::~TForm() {
  // Set first so that InvalidateRect, InvalidateLayout and ControlWithdrawn do nothing while the
  // components are freed.
  FDestroying = true;
  // The bridge lets go of the whole tree before any control goes.
  if (FAccessible) {
    FAccessible->Notify(TAccessibleEvent::Removed);
    FAccessible->SetListener(nullptr);
  }
  // Owned components are freed before the root control, and the window is released last.
  DestroyComponents();
  FRoot.reset();
  FWindow.reset();
}

void TForm::SetCaption(const std::string& caption) {
  FCaption = caption;
  if (FWindow) FWindow->SetCaption(caption);
  if (AccessibleListened()) FAccessible->Notify(TAccessibleEvent::NameChanged);
}

void TForm::SetClientWidth(float width) {
  FClientWidth = width;
  if (FWindow) FWindow->SetClientSize(FClientWidth, FClientHeight);
  InvalidateLayout();
}

void TForm::SetClientHeight(float height) {
  FClientHeight = height;
  if (FWindow) FWindow->SetClientSize(FClientWidth, FClientHeight);
  InvalidateLayout();
}

void TForm::SetStyleBook(TStyleBook* styleBook) {
  FStyleBook = styleBook;
  InvalidateLayout();
}

void TForm::LoadAndCreate() {
  // The resource is named after the class, so each derived form class finds its own description.
  const std::string resource = ClassName();
  const std::string_view text = rtl::ResourceText(resource);
  if (text.empty()) throw rtl::EReadError("la description de la fiche " + resource + " est absente");
  rtl::ReadComponent(*this, text, resource);
  // The properties just read may change any bounds, so the next paint or input event lays out
  // again.
  FNeedsRealign = true;
  if (FOnCreate) FOnCreate(this);
}

void TForm::BeforeDestruction() {
  if (FOnDestroy) {
    // The handler is moved out and cleared before the call, so a second call, even one made from
    // inside the handler, fires nothing.
    auto handler = std::move(FOnDestroy);
    FOnDestroy = nullptr;
    handler(this);
  }
}

void TForm::Show() {
  // Show only acts when the form has no window yet.
  if (FWindow) return;
  FWindow = Platform().CreatePlatformWindow(*this, TWindowKind::Main, nullptr);
  FWindow->SetCaption(FCaption);
  FWindow->SetClientSize(FClientWidth, FClientHeight);
  // The scale is read and the first layout pass runs before the window shows, so its first frame
  // has placed controls.
  FScale = FWindow->Scale();
  RealignIfNeeded();
  FWindow->Show();
}

void TForm::Close() {
  // Closing the main form ends the application instead of hiding its window.
  if (FApplication && FApplication->MainForm() == this) {
    FApplication->Terminate();
    return;
  }
  if (FWindow) FWindow->Hide();
}

void TForm::SetFocused(TControl* control) {
  if (control == FFocused) return;
  // Both the old and the new mark areas are repainted; each call does nothing while the mark is
  // hidden.
  InvalidateFocusMark();
  FFocused = control;
  InvalidateFocusMark();
  if (!AccessibleListened()) return;
  // The event goes to the focused control's accessible object when it exposes one, otherwise to
  // the form's.
  if (FFocused && FFocused->AccessibleExposed())
    FFocused->Accessible().Notify(TAccessibleEvent::FocusChanged);
  else
    FAccessible->Notify(TAccessibleEvent::FocusChanged);
}

void TForm::SetFocusMarkVisible(bool visible) {
  if (visible == FFocusMarkVisible) return;
  FFocusMarkVisible = visible;
  InvalidateFocusMark();
}

// Requires a focused control. For a control at 10,10 to 50,30 this gives 7,7 to 53,33.
TRectF TForm::FocusMarkRect() const {
  const TRectF r = FFocused->AbsoluteRect();
  return {r.Left - FocusMarkGap, r.Top - FocusMarkGap, r.Right + FocusMarkGap, r.Bottom + FocusMarkGap};
}

void TForm::InvalidateFocusMark() {
  if (FFocused && FFocusMarkVisible) InvalidateRect(FocusMarkRect());
}

std::vector<TControl*> TForm::TabList(const TControl* through) const {
  std::vector<TControl*> list;
  // Held in a std::function so that the lambda can call itself for each child.
  std::function<void(const TFmxObject*)> walk = [&](const TFmxObject* parent) {
    std::vector<TControl*> children;
    for (TFmxObject* o : parent->Children())
      if (auto* c = dynamic_cast<TControl*>(o); c && ((c->Visible() && c->Enabled()) || IsWithin(through, *c)))
        children.push_back(c);
    // A stable sort keeps creation order among controls with the same TabOrder.
    std::stable_sort(children.begin(), children.end(),
                     [](TControl* a, TControl* b) { return a->TabOrder() < b->TabOrder(); });
    for (TControl* c : children) {
      // Depth first: a control comes before its descendants, and a container that cannot take the
      // focus is still walked.
      if (c->CanFocus()) list.push_back(c);
      walk(c);
    }
  };
  walk(FRoot.get());
  return list;
}

void TForm::FocusNext(bool backwards) {
  std::vector<TControl*> list = TabList();
  if (list.empty()) return;
  auto it = std::find(list.begin(), list.end(), FFocused);
  std::size_t index;
  // With no focus, or a focus not in the list, forwards starts at the first control and backwards
  // at the last.
  if (it == list.end())
    index = backwards ? list.size() - 1 : 0;
  else {
    std::size_t at = static_cast<std::size_t>(it - list.begin());
    // The list wraps around: with 4 controls and the focus at 0, backwards gives (0 + 4 - 1) % 4 =
    // 3.
    index = backwards ? (at + list.size() - 1) % list.size() : (at + 1) % list.size();
  }
  SetFocused(list[index]);
  FFocused->ScrollIntoView();
}

void TForm::InvalidateRect(const TRectF& rect) {
  if (!FWindow || FDestroying) return;
  // Clipped to the client area; nothing is invalidated outside it.
  TRectF r = rect.Intersect({0, 0, FClientWidth, FClientHeight});
  if (!r.IsEmpty()) FWindow->Invalidate(r);
}

void TForm::InvalidateLayout() {
  if (FDestroying) return;
  FNeedsRealign = true;
  InvalidateRect({0, 0, FClientWidth, FClientHeight});
}

void TForm::RealignIfNeeded() {
  // A layout pass may move scroll bars and ask for another one; the second
  // settles it, and a third is allowed in case showing a scroll bar hides
  // another.
  bool moved = false;
  for (int pass = 0; pass < 3 && FNeedsRealign; ++pass) {
    // Cleared before the pass, so a request made during the pass makes the loop run again.
    FNeedsRealign = false;
    FRoot->ApplyLayoutBounds({0, 0, FClientWidth, FClientHeight});
    FRoot->RealignChildren();
    moved = true;
  }
  // One notification, however many passes ran.
  if (moved && AccessibleListened()) FAccessible->Notify(TAccessibleEvent::BoundsChanged);
}

TControl* TForm::ObjectAtPoint(TPointF point) { return FRoot->ObjectAtPoint(point); }

void TForm::ControlRemoved(TControl* control) {
  // Only pointers are compared, since the control is being freed.
  if (FFocused == control) FFocused = nullptr;
  if (FCaptured == control) FCaptured = nullptr;
  if (FPressed == control) FPressed = nullptr;
}

// A press or capture inside ends without a click. A keyboard user, who sees
// the focus mark, finds the focus on the next control in tab order; a
// pointer user, who does not, finds none rather than an unseen switch that
// the next Space would toggle.
void TForm::ControlWithdrawn(TControl& control) {
  if (FDestroying) return;
  // Any pointer inside the withdrawn subtree is dropped, not just the control itself.
  if (IsWithin(FCaptured, control)) FCaptured = nullptr;
  if (IsWithin(FPressed, control)) FPressed = nullptr;
  if (!IsWithin(FFocused, control)) return;
  TControl* next = nullptr;
  if (FFocusMarkVisible) {
    // The list still holds the withdrawn focus, so its position is known. The search then walks on
    // from it, wrapping around and skipping anything that takes no input. If nothing qualifies,
    // next stays null and the focus is cleared.
    const std::vector<TControl*> list = TabList(FFocused);
    const auto at = static_cast<std::size_t>(std::find(list.begin(), list.end(), FFocused) - list.begin());
    for (std::size_t step = 1; step < list.size() && !next; ++step)
      if (TControl* c = list[(at + step) % list.size()]; TakesInput(*c)) next = c;
  }
  SetFocused(next);
}

bool TForm::AccessibleListened() const { return FAccessible && FAccessible->Listened(); }

TAccessible* TForm::AccessibleRoot() {
  // Created on the first request and kept for the form's lifetime.
  if (!FAccessible) FAccessible = std::make_unique<TFormAccessible>(*this);
  return FAccessible.get();
}

void TForm::Notification(rtl::TComponent* component, bool removing) {
  // Dropping the pointer when the style book is freed keeps painting from reaching it.
  if (removing && component == FStyleBook) FStyleBook = nullptr;
}

// Only the name is kept here; Loaded resolves it once every component exists.
void TForm::SetStyleBookName(rtl::TComponentName name) { FStyleBookName = std::move(name.Name); }

void TForm::Loaded() {
  // The style book is described after the form's own settings.
  if (!FStyleBookName.empty()) {
    auto* book = dynamic_cast<TStyleBook*>(FindComponent(FStyleBookName));
    // A name that matches no TStyleBook component stops the load with a read error.
    if (!book) throw rtl::EReadError("le livre de styles « " + FStyleBookName + " » est introuvable");
    SetStyleBook(book);
  }
}

void TForm::PaintWindow(TCanvas& canvas, const TRectF& dirty) {
  RealignIfNeeded();
  // Without a style book, or without that element, nothing fills the background.
  if (const TStyleElement* background = FStyleBook ? FStyleBook->Find("backgroundstyle") : nullptr) {
    TBrush brush;
    brush.Color = background->FillColor;
    canvas.FillRect(dirty, brush, 1);
  }
  // The overlay is painted after the controls, so the focus mark lies over them.
  FRoot->PaintTo(canvas, dirty, 1);
  PaintOverlay(canvas);
}

// The mark shows only after keyboard moves, as a pointer user needs none.
void TForm::PaintOverlay(TCanvas& canvas) {
  if (!FFocused || !FFocusMarkVisible || !FFocused->AbsoluteVisible()) return;
  // Without a platform the default high-contrast setting is used.
  const THighContrast contrast = HasPlatform() ? Platform().HighContrast() : THighContrast{};
  // In high contrast the mark is a 2-unit stroke in the system highlight colour; otherwise it is a
  // 1-unit stroke in the fixed colour.
  if (contrast.On)
    canvas.StrokeRect(FocusMarkRect(), contrast.Highlight, 2, 1);
  else
    canvas.StrokeRect(FocusMarkRect(), FocusMarkColor, 1, 1);
}

void TForm::ClientResized(float width, float height, float scale) {
  // An unchanged size and scale triggers no layout or repaint.
  if (width == FClientWidth && height == FClientHeight && scale == FScale) return;
  FClientWidth = width;
  FClientHeight = height;
  FScale = scale;
  InvalidateLayout();
}

void TForm::PointerEvent(const TPointerEvent& event) {
  // Hit testing needs the places a pending layout pass would give.
  RealignIfNeeded();
  HandlePointer(event);
}

void TForm::KeyDown(const TKeyEvent& event) {
  RealignIfNeeded();
  HandleKey(event);
}

void TForm::HandlePointer(const TPointerEvent& event) {
  using K = TPointerEvent::TKind;
  using E = TInputEvent::TKind;
  auto at = [&](E kind, TControl& control) {
    TInputEvent e;
    e.Kind = kind;
    // Positions are converted into the receiving control's own coordinates.
    e.Position = control.AbsoluteToLocal(event.Position);
    e.Button = event.Button;
    return e;
  };
  switch (event.Kind) {
    case K::Down: {
      TControl* target = ObjectAtPoint(event.Position);
      // A pointer press hides the mark.
      SetFocusMarkVisible(false);
      // Only a control that can take it gets the focus; pressing anything else leaves the focus
      // where it was.
      if (target && target->CanFocus()) SetFocused(target);
      // Later moves and the release go to the pressed control even outside it; both pointers are
      // null when nothing was hit.
      FCaptured = FPressed = target;
      if (target) target->DispatchEvent(at(E::MouseDown, *target));
      break;
    }
    case K::Move:
      if (FCaptured) FCaptured->DispatchEvent(at(E::MouseMove, *FCaptured));
      break;
    case K::Up: {
      TControl* captured = FCaptured;
      // Cleared before dispatch, so the MouseUp handler already sees no capture.
      FCaptured = nullptr;
      if (!captured) break;
      captured->DispatchEvent(at(E::MouseUp, *captured));
      // The press may have freed or moved it; click only when released over it.
      if (FPressed == captured && ObjectAtPoint(event.Position) == captured) {
        FPressed = nullptr;
        TInputEvent click;
        click.Kind = E::Click;
        captured->DispatchEvent(click);
      }
      // The press ends with every release, click or not.
      FPressed = nullptr;
      break;
    }
    case K::Wheel: {
      TInputEvent wheel;
      wheel.Kind = E::Wheel;
      wheel.WheelDelta = event.WheelDelta;
      // The wheel climbs the parent chain until a control reports that it used it.
      for (TControl* c = ObjectAtPoint(event.Position); c; c = c->ParentControl())
        if (c->DispatchEvent(wheel)) break;
      break;
    }
    case K::Leave:
      break;
  }
}

void TForm::HandleKey(const TKeyEvent& event) {
  if (event.Key == TKey::Tab) {
    // Shift+Tab moves backwards, and the mark is shown after the move.
    FocusNext(event.Shift);
    SetFocusMarkVisible(true);
    return;
  }
  TInputEvent key;
  key.Kind = TInputEvent::TKind::Key;
  key.Key = event;
  // The focused chain gets the key only while the focused control itself takes input.
  if (FFocused && TakesInput(*FFocused))
    for (TControl* c = FFocused; c; c = c->ParentControl())
      if (c->DispatchEvent(key)) return;
  // As a page scrolls under the arrow keys whatever has the focus.
  OfferKeyToContent(*FRoot, key);
}

// Controls that take the focus take keys only with it: a switch does not
// toggle on a key pressed while it has no focus.
bool TForm::OfferKeyToContent(TControl& control, const TInputEvent& event) {
  // Own flags only; the parents were checked on the way down. The first control that uses the key
  // ends the search.
  if (!control.Visible() || !control.Enabled()) return false;
  // A focusable control is not offered the key, but its children still are.
  if (!control.CanFocus() && control.DispatchEvent(event)) return true;
  for (TFmxObject* child : control.Children())
    if (auto* c = dynamic_cast<TControl*>(child); c && OfferKeyToContent(*c, event)) return true;
  return false;
}

void TForm::CloseRequested() { Close(); }

// Read from TImage's count of decodes still queued.
bool TForm::FrameComplete() const { return !TImage::DecodesPending(); }

namespace {
// Runs at static initialisation and maps the property and event names of form descriptions to
// these setters.
const bool registered = (rtl::TRegisterClass<TForm>("TForm", "TFmxObject", false)
                             .Property("Caption", &TForm::SetCaption)
                             .Property("ClientWidth", &TForm::SetClientWidth)
                             .Property("ClientHeight", &TForm::SetClientHeight)
                             .Property("StyleBook", &TForm::SetStyleBookName)
                             .Event("OnCreate", &TForm::SetOnCreate)
                             .Event("OnDestroy", &TForm::SetOnDestroy),
                         true);
}

}  // namespace fmx
