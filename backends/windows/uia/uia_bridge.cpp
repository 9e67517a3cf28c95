/*
 * Exposes a tree of fmx accessible objects to UI Automation through TUiaElement providers made on
 * first request and kept in FNodes, keyed by object. Each node records what a client was last told
 * (name, state, shown children), and AccessibleEvent compares against that record to raise
 * property, structure and focus events. Actions requested by clients are queued and run later on
 * the main thread through a weak pointer to the bridge. When an object or the root is removed, its
 * nodes are dropped and their providers disconnected, so later client calls find them unavailable.
 */
#include "backends/windows/uia/uia_bridge.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "backends/windows/uia/uia_text.h"
#include "rtl/main_thread.h"

namespace uia {

namespace {

using fmx::TAccessible;
using fmx::TAccessibleEvent;

VARIANT Bool(bool b) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BOOL;
  v.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}

VARIANT Int(int i) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = i;
  return v;
}

// Screen pixels from a logical coordinate, kept within what a client can
// take whatever a control reports.
double Pixels(float logical, float scale) {
  const double v = double(logical) * scale;
  // Example: a width of 100 at scale 1.5 gives 150; an infinite or NaN product gives 0, and 5e6 is
  // clamped to 1e6.
  return std::isfinite(v) ? std::clamp(v, -1.0e6, 1.0e6) : 0.0;
}

}  // namespace

void ReleaseWindowProviders(HWND window) {
  // A null provider with zero wParam and lParam asks UI Automation to release the providers it
  // holds for this window; only an already loaded core is used, since with none loaded there is
  // nothing to release.
  if (const TUiaCore* core = LoadedUiaCore()) core->ReturnRawElementProvider(window, 0, 0, nullptr);
}

std::unique_ptr<TUiaBridge> NewBridge(TAccessible* root, HWND window, std::function<float()> scale,
                                      bool whenListening) {
  // The environment variable set to "0" turns the bridge off; any other value, or none, leaves it
  // on.
  const char* wanted = std::getenv("VELORIA_ACCESSIBILITY_BRIDGE");
  if (!root || (wanted && std::strcmp(wanted, "0") == 0)) return nullptr;
  // With whenListening, only an already loaded core is used and a listening client is also
  // required; otherwise the core is loaded if needed.
  const TUiaCore* core = whenListening ? LoadedUiaCore() : LoadUiaCore();
  if (!core || (whenListening && !(core->ClientsAreListening && core->ClientsAreListening()))) return nullptr;
  return std::make_unique<TUiaBridge>(*root, window, *core, std::move(scale));
}

TUiaBridge::TUiaBridge(TAccessible& root, HWND window, const TUiaCore& core, std::function<float()> scale)
    : FRoot(&root), FWindow(window), FCore(core), FScale(std::move(scale)), FSelf(std::make_shared<TUiaBridge*>(this)) {
  root.SetListener(this);
}

TUiaBridge::~TUiaBridge() {
  // Stops receiving events before the providers are disconnected; a null FRoot also makes any
  // later ElementOf return nothing.
  if (FRoot) FRoot->SetListener(nullptr);
  FRoot = nullptr;
  DropAll();
}

LRESULT TUiaBridge::AnswerGetObject(WPARAM wParam, LPARAM lParam) {
  if (static_cast<LONG>(lParam) != uia::RootObjectId) return 0;
  auto root = RootProvider();
  return root ? FCore.ReturnRawElementProvider(FWindow, wParam, lParam, root.Get()) : 0;
}

wincom::TComPtr<IRawElementProviderSimple> TUiaBridge::RootProvider() {
  TUiaElement* root = FRoot ? ElementOf(*FRoot) : nullptr;
  return wincom::TComPtr<IRawElementProviderSimple>::Share(root ? root->Simple() : nullptr);
}

TUiaElement* TUiaBridge::ElementOf(TAccessible& object) {
  if (!FRoot) return nullptr;
  auto it = FNodes.find(&object);
  if (it != FNodes.end()) return it->second.Element.Get();
  TNode node;
  node.Id = FNextId++;
  // Ids come from a counter that only grows, so a dropped object's id is never given to a new
  // element.
  node.Element = wincom::TComPtr<TUiaElement>::Attach(new TUiaElement(*this, object, node.Id, FCalls.Handle()));
  // Parent, name and state are recorded now as the baseline that Compare later measures changes
  // against.
  node.Parent = ParentOf(object);
  node.Name = object.Name();
  node.State = object.State();
  return FNodes.emplace(&object, std::move(node)).first->second.Element.Get();
}

TAccessible* TUiaBridge::ParentOf(TAccessible& object) const {
  return &object == FRoot ? nullptr : object.Parent();
}

std::vector<TAccessible*> TUiaBridge::ShownChildren(TAccessible& object) {
  std::vector<TAccessible*> shown;
  for (TAccessible* child : object.Children())
    if (child->State().Visible) shown.push_back(child);
  auto it = FNodes.find(&object);
  if (it != FNodes.end()) {
    // The shown list recorded here is what CompareChildren later compares against; ChildrenSeen
    // marks that a client has been given it.
    it->second.Children = shown;
    it->second.ChildrenSeen = true;
  }
  return shown;
}

TAccessible* TUiaBridge::FocusedObject() const {
  if (!FRoot) return nullptr;
  std::vector<TAccessible*> pending{FRoot};
  while (!pending.empty()) {
    TAccessible* object = pending.back();
    pending.pop_back();
    // The root's own visibility is its window's business.
    const fmx::TAccessibleState state = object->State();
    if (object != FRoot && !state.Visible) continue;
    if (object != FRoot && state.Focused) return object;
    const auto children = object->Children();
    // Children are pushed in reverse so the first child is popped first: a depth-first search in
    // child order that skips hidden subtrees and returns the first visible focused object.
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
  return nullptr;
}

UiaRect TUiaBridge::ScreenRect(const fmx::TRectF& logical) const {
  POINT origin{0, 0};
  ClientToScreen(FWindow, &origin);
  const float s = FScale();
  return UiaRect{origin.x + Pixels(logical.Left, s), origin.y + Pixels(logical.Top, s),
                 std::max(0.0, Pixels(logical.Width(), s)), std::max(0.0, Pixels(logical.Height(), s))};
}

fmx::TPointF TUiaBridge::LogicalPoint(double screenX, double screenY) const {
  POINT origin{0, 0};
  ClientToScreen(FWindow, &origin);
  const float s = FScale();
  // A zero, negative or NaN scale gives (-1, -1) instead of a division by it.
  if (!(s > 0)) return {-1, -1};
  return {float((screenX - origin.x) / s), float((screenY - origin.y) / s)};
}

void TUiaBridge::RequestAction(TAccessible& object, fmx::TAccessibleAction action) {
  FRequested.emplace_back(&object, action);
  // Only the first request of a batch queues a task; later ones join the list until it runs.
  // Without a main thread the requests wait in the list.
  if (FRequested.size() > 1 || !rtl::HasMainThread()) return;
  std::weak_ptr<TUiaBridge*> self = FSelf;
  rtl::MainThread().Queue([self] {
    if (auto bridge = self.lock()) (*bridge)->RunRequestedActions();
  });
}

void TUiaBridge::RunRequestedActions() {
  // Moved out first, so an action that requests another starts a new batch and queues a new task
  // rather than changing the list being walked.
  const auto requested = std::move(FRequested);
  FRequested.clear();
  for (const auto& [object, action] : requested) {
    if (!FRoot || !FNodes.count(object)) continue;  // gone meanwhile
    rtl::RunGuarded([object = object, action = action] { object->DoAction(action); });
  }
}

void TUiaBridge::AccessibleEvent(TAccessible& source, TAccessibleEvent event) {
  if (!FRoot) return;
  const bool known = FNodes.count(&source) != 0;
  switch (event) {
    case TAccessibleEvent::Removed:
      if (&source == FRoot) {
        FRoot->SetListener(nullptr);
        FRoot = nullptr;
        DropAll();
      } else {
        Drop(source);
      }
      break;
    case TAccessibleEvent::FocusChanged: {
      // A focus event for an object that is not focused, or for the root, raises focus on the
      // root.
      TAccessible* focused = &source != FRoot && source.State().Focused ? &source : FRoot;
      if (Raising() && ElementOf(*focused)) RaiseEvent(FNodes.at(focused), FocusChangedEvent);
      break;
    }
    case TAccessibleEvent::StateChanged:
      // A panel shown or hidden speaks through its nearest exposed ancestor.
      Compare(source);
      // Both its own children and its parent's shown children are checked, since a visibility
      // change alters the parent's list.
      CompareChildren(&source);
      CompareChildren(ParentOf(source));
      break;
    case TAccessibleEvent::NameChanged:
      Compare(source);
      // A label's text may name its neighbours too (a switch's caption).
      if (TAccessible* parent = ParentOf(source); parent && FNodes.count(parent))
        for (TAccessible* sibling : parent->Children())
          if (sibling != &source) Compare(*sibling);
      break;
    case TAccessibleEvent::ChildrenChanged:
      // An object without a node has nothing recorded to compare, so its change is checked at the
      // root instead.
      CompareChildren(known ? &source : FRoot);
      break;
    case TAccessibleEvent::BoundsChanged:
      // Scrolling moves controls in and out of view; the rectangles
      // themselves are read afresh at each call.
      CompareSubtree(source);
      break;
    case TAccessibleEvent::Opened:
      if (Raising() && ElementOf(*FRoot)) RaiseEvent(FNodes.at(FRoot), WindowOpenedEvent);
      if (TAccessible* focused = FocusedObject(); focused && Raising() && ElementOf(*focused))
        RaiseEvent(FNodes.at(focused), FocusChangedEvent);
      break;
  }
}

bool TUiaBridge::Raising() const {
  return FCore.RaiseAutomationEvent && (!FCore.ClientsAreListening || FCore.ClientsAreListening());
}

void TUiaBridge::RaiseEvent(TNode& node, EVENTID event) {
  FCore.RaiseAutomationEvent(node.Element->Simple(), event);
}

void TUiaBridge::RaiseProperty(TNode& node, PROPERTYID property, VARIANT before, VARIANT after) {
  if (FCore.RaisePropertyChangedEvent && Raising())
    FCore.RaisePropertyChangedEvent(node.Element->Simple(), property, before, after);
  // The variants are cleared whether or not the event was raised, freeing the BSTRs that Compare
  // made.
  VariantClear(&before);
  VariantClear(&after);
}

void TUiaBridge::RaiseStructure(TAccessible& object) {
  auto it = FNodes.find(&object);
  if (it == FNodes.end() || !FCore.RaiseStructureChangedEvent || !Raising()) return;
  int id[2] = {AppendRuntimeId, it->second.Id};
  FCore.RaiseStructureChangedEvent(it->second.Element->Simple(), StructureChangeType_ChildrenInvalidated, id, 2);
}

// Raises what changed of an object since a client was last told.
void TUiaBridge::Compare(TAccessible& object) {
  auto it = FNodes.find(&object);
  if (it == FNodes.end()) return;
  TNode& node = it->second;
  const std::string name = object.Name();
  if (name != node.Name) {
    VARIANT before, after;
    VariantInit(&before);
    VariantInit(&after);
    before.vt = after.vt = VT_BSTR;
    before.bstrVal = NewBstr(node.Name);
    after.bstrVal = NewBstr(name);
    node.Name = name;
    RaiseProperty(node, UIA_NamePropertyId, before, after);
  }
  const fmx::TAccessibleState state = object.State();
  const fmx::TAccessibleState was = node.State;
  node.State = state;
  // Toggle state is raised only for checkable objects; a change of Checked elsewhere only updates
  // the record.
  if (state.Checked != was.Checked && state.Checkable)
    RaiseProperty(node, UIA_ToggleToggleStatePropertyId, Int(was.Checked ? ToggleState_On : ToggleState_Off),
                  Int(state.Checked ? ToggleState_On : ToggleState_Off));
  if (state.Enabled != was.Enabled) RaiseProperty(node, UIA_IsEnabledPropertyId, Bool(was.Enabled), Bool(state.Enabled));
  // Hidden counts as offscreen, so Visible or Offscreen turning either way can flip this one
  // value.
  const bool offscreen = state.Offscreen || !state.Visible, wasOffscreen = was.Offscreen || !was.Visible;
  if (offscreen != wasOffscreen && &object != FRoot)
    RaiseProperty(node, UIA_IsOffscreenPropertyId, Bool(wasOffscreen), Bool(offscreen));
}

// Only objects that already have nodes are visited, found by walking their recorded parents up to
// top.
void TUiaBridge::CompareSubtree(TAccessible& top) {
  std::vector<TAccessible*> inside;
  for (auto& [object, node] : FNodes)
    if (Inside(object, top)) inside.push_back(object);
  for (TAccessible* object : inside) {
    Compare(*object);
    CompareChildren(object);
  }
}

// The children a client was given, against those shown now.
void TUiaBridge::CompareChildren(TAccessible* object) {
  if (!object) return;
  auto it = FNodes.find(object);
  // Nothing is raised for an object whose children no client has been given yet.
  if (it == FNodes.end() || !it->second.ChildrenSeen) return;
  const auto before = it->second.Children;
  if (ShownChildren(*object) != before) RaiseStructure(*object);
}

bool TUiaBridge::Inside(TAccessible* object, TAccessible& top) const {
  for (TAccessible* p = object; p;) {
    if (p == &top) return true;
    auto it = FNodes.find(p);
    // The walk follows the parents recorded at creation, not live Parent(), so it still works on
    // objects being removed; an object without a node ends it.
    p = it == FNodes.end() ? nullptr : it->second.Parent;
  }
  return false;
}

// Forgets object and what lies under it without touching them: they may be
// half gone. Their providers answer that they are no longer available.
void TUiaBridge::Drop(TAccessible& object) {
  std::vector<TAccessible*> dropped;
  for (auto& [o, node] : FNodes)
    if (Inside(o, object)) dropped.push_back(o);
  for (TAccessible* o : dropped) {
    auto it = FNodes.find(o);
    Disconnect(std::move(it->second.Element));
    FNodes.erase(it);
  }
}

// With no root left, nothing made while the providers are told can come back.
void TUiaBridge::DropAll() {
  // Moved out before disconnecting, so FNodes is already empty while the providers are told.
  auto nodes = std::move(FNodes);
  FNodes.clear();
  for (auto& [object, node] : nodes) Disconnect(std::move(node.Element));
}

// UI Automation identifies the provider it is told of by its runtime id, so
// it is told while the provider still answers; cut afterwards.
void TUiaBridge::Disconnect(wincom::TComPtr<TUiaElement> element) {
  // DisconnectProvider may be absent from the core; the element is cut off in either case.
  if (FCore.DisconnectProvider) FCore.DisconnectProvider(element->Simple());
  element->Disconnect();
}

}  // namespace uia
