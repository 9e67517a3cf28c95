#include "backends/linux/gtk/accessibility_bridge.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "rtl/main_thread.h"

namespace linux_gtk {

namespace {

using fmx::TAccessible;
using fmx::TAccessibleEvent;

// GTK units from logical ones, kept within what an allocation can hold
// whatever a control reports.
int ToGtk(float logical, float scale) {
  const float v = logical * scale;
  if (!std::isfinite(v)) return 0;
  return static_cast<int>(std::lround(std::clamp(v, -1.0e6f, 1.0e6f)));
}

// A name as GTK may send it over D-Bus: valid UTF-8 whatever a label was
// given (a device's own text may not be).
void SetLabel(GtkAccessible* accessible, const std::string& name) {
  gchar* valid = g_utf8_make_valid(name.data(), static_cast<gssize>(name.size()));
  gtk_accessible_update_property(accessible, GTK_ACCESSIBLE_PROPERTY_LABEL, valid, -1);
  g_free(valid);
}

bool Contains(const std::vector<TAccessible*>& list, TAccessible* object) {
  return std::find(list.begin(), list.end(), object) != list.end();
}

}  // namespace

TAccessibilityBridge::TAccessibilityBridge(TAccessible& root, GtkOverlay* overlay, GtkWidget* area)
    : FRoot(&root), FArea(area), FRootProxy(NewAccessibleProxy(GTK_ACCESSIBLE_ROLE_GENERIC, {}, *this, &root)) {
  // Fully transparent: GTK skips drawing it, focus outlines included.
  gtk_widget_set_opacity(FRootProxy, 0);
  gtk_overlay_add_overlay(overlay, FRootProxy);
  FNodes[&root].Proxy = FRootProxy;
  NameArea();
  root.SetListener(this);
  Sync(root);
  DescribeSubtree(root);
}

TAccessibilityBridge::~TAccessibilityBridge() {
  if (rtl::HasMainThread()) {
    if (FActionCall) rtl::MainThread().Remove(FActionCall);
    if (FAllocateCall) rtl::MainThread().Remove(FAllocateCall);
  }
  if (FRoot) FRoot->SetListener(nullptr);
  // GTK may keep a proxy alive a while; it must not call back.
  for (auto& [object, node] : FNodes) DetachProxy(node.Proxy);
}

GtkWidget* TAccessibilityBridge::ProxyOf(TAccessible* object) const {
  auto it = FNodes.find(object);
  return it == FNodes.end() ? nullptr : it->second.Proxy;
}

void TAccessibilityBridge::SetScale(float scale) {
  if (scale == FScale || !(scale > 0)) return;
  FScale = scale;
  if (FRoot) QueueAllocate();
}

void TAccessibilityBridge::AccessibleEvent(TAccessible& source, TAccessibleEvent event) {
  if (!FRoot) return;
  const bool known = FNodes.count(&source) != 0;
  switch (event) {
    case TAccessibleEvent::Removed:
      if (&source == FRoot) {
        for (TAccessible* child : std::vector<TAccessible*>(FNodes[FRoot].Children)) Drop(child);
        FNodes[FRoot].Children.clear();
        DetachProxy(FRootProxy);
        FRoot = nullptr;
      } else {
        Drop(&source);
      }
      break;
    case TAccessibleEvent::ChildrenChanged:
    case TAccessibleEvent::Opened: {
      TAccessible& top = known && event == TAccessibleEvent::ChildrenChanged ? source : *FRoot;
      Sync(top);
      DescribeSubtree(top);
      QueueAllocate();
      if (event == TAccessibleEvent::Opened) FocusCurrent(top);
      break;
    }
    case TAccessibleEvent::StateChanged:
      if (known) DescribeSubtree(source);
      break;
    case TAccessibleEvent::NameChanged: {
      if (&source == FRoot) NameArea();
      // A label's text may name its neighbours too.
      TAccessible* parent = known ? source.Parent() : nullptr;
      if (parent && FNodes.count(parent))
        DescribeSubtree(*parent);
      else if (known)
        Describe(source);
      break;
    }
    case TAccessibleEvent::BoundsChanged:
      // Reading order and captions follow the places: the first layout
      // decides them.
      if (known) {
        Sync(source);
        DescribeSubtree(source);
        QueueAllocate();
      }
      break;
    case TAccessibleEvent::FocusChanged:
      Focus(source);
      break;
  }
}

// The drawing area has GTK's focus while none of our objects has ours; it
// reads as the window rather than as GTK's class name.
void TAccessibilityBridge::NameArea() {
  SetLabel(GTK_ACCESSIBLE(FArea), FRoot->Name());
}

void TAccessibilityBridge::Sync(TAccessible& object) {
  auto it = FNodes.find(&object);
  if (it == FNodes.end()) return;
  GtkWidget* parentProxy = it->second.Proxy;
  const std::vector<TAccessible*> children = object.Children();
  for (TAccessible* old : std::vector<TAccessible*>(it->second.Children))
    if (!Contains(children, old)) Drop(old);
  GtkWidget* previous = nullptr;
  for (TAccessible* child : children) {
    auto found = FNodes.find(child);
    if (found != FNodes.end() && gtk_widget_get_parent(found->second.Proxy) != parentProxy) {
      Drop(child);  // moved to another parent: made again there
      found = FNodes.end();
    }
    GtkWidget* proxy;
    if (found == FNodes.end()) {
      proxy = NewAccessibleProxy(GtkRoleOf(child->Role()), child->Actions(), *this, child);
      gtk_widget_insert_after(proxy, parentProxy, previous);
      FNodes[child].Proxy = proxy;
    } else {
      proxy = found->second.Proxy;
      if (gtk_widget_get_prev_sibling(proxy) != previous) gtk_widget_insert_after(proxy, parentProxy, previous);
    }
    previous = proxy;
    Sync(*child);
  }
  FNodes.at(&object).Children = children;
}

void TAccessibilityBridge::Drop(TAccessible* object) {
  std::set<TAccessible*> dropped;
  std::vector<TAccessible*> pending{object};
  while (!pending.empty()) {
    TAccessible* o = pending.back();
    pending.pop_back();
    auto it = FNodes.find(o);
    if (it == FNodes.end() || o == FRoot) continue;
    for (TAccessible* c : it->second.Children) pending.push_back(c);
    DetachProxy(it->second.Proxy);
    if (o == object && gtk_widget_get_parent(it->second.Proxy)) gtk_widget_unparent(it->second.Proxy);
    dropped.insert(o);
    FNodes.erase(it);
  }
  // A caption that went names nothing any more.
  for (auto& [o, node] : FNodes) {
    if (!node.LabelledBy || !dropped.count(node.LabelledBy)) continue;
    gtk_accessible_reset_relation(GTK_ACCESSIBLE(node.Proxy), GTK_ACCESSIBLE_RELATION_LABELLED_BY);
    node.LabelledBy = nullptr;
    node.Described = false;
  }
}

void TAccessibilityBridge::Describe(TAccessible& object) {
  if (&object == FRoot) return;  // the window itself
  auto it = FNodes.find(&object);
  if (it == FNodes.end()) return;
  TNode& node = it->second;
  GtkAccessible* proxy = GTK_ACCESSIBLE(node.Proxy);
  const std::string name = object.Name();
  TAccessible* labelledBy = object.LabelledBy();
  if (labelledBy && !FNodes.count(labelledBy)) labelledBy = nullptr;
  if (!node.Described || labelledBy != node.LabelledBy || (!labelledBy && name != node.Name)) {
    // A relation lets GTK name the object by its label's own proxy, and
    // keeps the name right when the label's text changes.
    if (labelledBy) {
      gtk_accessible_reset_property(proxy, GTK_ACCESSIBLE_PROPERTY_LABEL);
      gtk_accessible_update_relation(proxy, GTK_ACCESSIBLE_RELATION_LABELLED_BY, FNodes[labelledBy].Proxy, nullptr, -1);
    } else {
      gtk_accessible_reset_relation(proxy, GTK_ACCESSIBLE_RELATION_LABELLED_BY);
      SetLabel(proxy, name);
    }
    node.Name = name;
    node.LabelledBy = labelledBy;
  }
  const fmx::TAccessibleState state = object.State();
  const fmx::TAccessibleState& was = node.State;
  if (!node.Described || state.Checkable != was.Checkable || state.Checked != was.Checked) {
    if (state.Checkable)
      gtk_accessible_update_state(proxy, GTK_ACCESSIBLE_STATE_CHECKED,
                                  state.Checked ? GTK_ACCESSIBLE_TRISTATE_TRUE : GTK_ACCESSIBLE_TRISTATE_FALSE, -1);
    else
      gtk_accessible_reset_state(proxy, GTK_ACCESSIBLE_STATE_CHECKED);
  }
  if (!node.Described || state.Enabled != was.Enabled)
    gtk_accessible_update_state(proxy, GTK_ACCESSIBLE_STATE_DISABLED, state.Enabled ? FALSE : TRUE, -1);
  gtk_widget_set_visible(node.Proxy, state.Visible);
  gtk_widget_set_focusable(node.Proxy, state.Focusable);
  node.State = state;
  node.Described = true;
}

void TAccessibilityBridge::DescribeSubtree(TAccessible& object) {
  Describe(object);
  auto it = FNodes.find(&object);
  if (it == FNodes.end()) return;
  for (TAccessible* child : std::vector<TAccessible*>(it->second.Children)) DescribeSubtree(*child);
}

// The objects move while the window lays out, which it may do while GTK
// draws a frame (a resize, a paint that GTK's draw asks for): a proxy that
// needed placing then would be drawn unplaced, which GTK warns of. The whole
// tree is placed again later, as moving one control moves others.
void TAccessibilityBridge::QueueAllocate() {
  if (FAllocateCall) return;
  FAllocateCall = rtl::MainThread().QueueCancellable(
      [this] {
        FAllocateCall = 0;
        if (FRoot) QueueAllocateNow(*FRoot);
      },
      rtl::TQueuePriority::Normal);
}

void TAccessibilityBridge::QueueAllocateNow(TAccessible& object) {
  auto it = FNodes.find(&object);
  if (it == FNodes.end()) return;
  gtk_widget_queue_allocate(it->second.Proxy);
  for (TAccessible* child : it->second.Children) QueueAllocateNow(*child);
}

// Allocations are read from the objects when GTK lays out, so a window
// that moves many controls at once costs one pass.
void TAccessibilityBridge::PlaceChildren(GtkWidget* proxy) {
  TAccessible* parent = ProxyObject(proxy);
  if (!parent || !FNodes.count(parent)) return;
  const fmx::TRectF origin = parent->Bounds();
  for (GtkWidget* child = gtk_widget_get_first_child(proxy); child; child = gtk_widget_get_next_sibling(child)) {
    TAccessible* object = ProxyObject(child);
    if (!object || !gtk_widget_get_visible(child)) continue;
    const fmx::TRectF r = object->Bounds();
    GtkAllocation a;
    a.x = ToGtk(r.Left - origin.Left, FScale);
    a.y = ToGtk(r.Top - origin.Top, FScale);
    a.width = std::max(0, ToGtk(r.Width(), FScale));
    a.height = std::max(0, ToGtk(r.Height(), FScale));
    gtk_widget_size_allocate(child, &a, -1);
  }
}

void TAccessibilityBridge::Focus(TAccessible& object) {
  GtkWidget* target = FArea;
  auto it = FNodes.find(&object);
  if (&object != FRoot && it != FNodes.end() && object.State().Focused && gtk_widget_get_visible(it->second.Proxy))
    target = it->second.Proxy;
  if (gtk_widget_has_focus(target)) return;
  if (!gtk_widget_grab_focus(target) && target != FArea) gtk_widget_grab_focus(FArea);
}

void TAccessibilityBridge::FocusCurrent(TAccessible& object) {
  if (&object != FRoot && object.State().Focused) {
    Focus(object);
    return;
  }
  auto it = FNodes.find(&object);
  if (it == FNodes.end()) return;
  for (TAccessible* child : std::vector<TAccessible*>(it->second.Children)) FocusCurrent(*child);
}

// Done from the loop rather than inside GTK's answer to the AT-SPI call: a
// handler may open a modal dialog, and the screen reader would wait for the
// answer until it closed.
void TAccessibilityBridge::ActionRequested(TAccessible* object, fmx::TAccessibleAction action) {
  FRequested.emplace_back(object, action);
  if (FActionCall) return;
  FActionCall = rtl::MainThread().QueueCancellable([this] { RunRequestedActions(); }, rtl::TQueuePriority::Normal);
}

void TAccessibilityBridge::RunRequestedActions() {
  FActionCall = 0;
  const auto requested = std::move(FRequested);
  FRequested.clear();
  for (const auto& [object, action] : requested) {
    if (!FRoot || !FNodes.count(object)) continue;  // gone meanwhile
    rtl::RunGuarded([object = object, action = action] { object->DoAction(action); });
  }
}

}  // namespace linux_gtk
