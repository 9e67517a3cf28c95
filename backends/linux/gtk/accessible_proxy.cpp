/*
 * Defines the GObject type behind each proxy widget and the functions the bridge uses on it.
 * NewAccessibleProxy picks the base type, or a subclass that installs a toggle or click action. It
 * sets the role and records the owner and object in the instance. GTK calls back through the owner
 * in two ways: size_allocate places the proxy's children, and an installed action forwards to
 * ActionRequested. DetachProxy clears both pointers, so a widget GTK still holds calls back
 * nothing. ProxyObject reads the object back after checking the type.
 */
#include "backends/linux/gtk/accessible_proxy.h"

#include <algorithm>
#include <cstring>

namespace linux_gtk {

namespace {

// GtkWidget comes first so that the GObject casts and the reinterpret_casts to this struct hold.
// Owner and Object stay null until NewAccessibleProxy sets them and again after DetachProxy.
struct VeloriaProxy {
  GtkWidget Parent;
  IProxyOwner* Owner;
  fmx::TAccessible* Object;
};
struct VeloriaProxyClass {
  GtkWidgetClass Parent;
};

G_DEFINE_TYPE(VeloriaProxy, veloria_proxy, GTK_TYPE_WIDGET)

void veloria_proxy_init(VeloriaProxy* self) {
  self->Owner = nullptr;
  self->Object = nullptr;
  // Not a pointer target, so clicks and hovering reach the drawing area under the overlay.
  gtk_widget_set_can_target(GTK_WIDGET(self), FALSE);
}

// Takes no room of its own: the bridge places it.
void ProxyMeasure(GtkWidget*, GtkOrientation, int, int* minimum, int* natural, int* minimumBaseline,
                  int* naturalBaseline) {
  *minimum = *natural = 0;
  *minimumBaseline = *naturalBaseline = -1;
}

// Each allocation of a proxy has the owner place that proxy's children, so allocating the root
// places the whole tree.
void ProxySizeAllocate(GtkWidget* widget, int, int, int) {
  auto* self = reinterpret_cast<VeloriaProxy*>(widget);
  if (self->Owner) self->Owner->PlaceChildren(widget);
}

void ProxyDispose(GObject* object) {
  while (GtkWidget* child = gtk_widget_get_first_child(GTK_WIDGET(object))) gtk_widget_unparent(child);
  G_OBJECT_CLASS(veloria_proxy_parent_class)->dispose(object);
}

void veloria_proxy_class_init(VeloriaProxyClass* klass) {
  GtkWidgetClass* widget = GTK_WIDGET_CLASS(klass);
  widget->measure = ProxyMeasure;
  widget->size_allocate = ProxySizeAllocate;
  G_OBJECT_CLASS(klass)->dispose = ProxyDispose;
}

void RequestAction(GtkWidget* widget, fmx::TAccessibleAction action) {
  auto* self = reinterpret_cast<VeloriaProxy*>(widget);
  if (self->Owner && self->Object) self->Owner->ActionRequested(self->Object, action);
}

// One subclass per action, as GTK lists a class's installed actions.
template <fmx::TAccessibleAction Action>
GType ActionProxyType(const char* name) {
  // Registered once per Action, on first use. The function-local static keeps the GType, so later
  // calls ignore the name they pass.
  static const GType type = [name] {
    GTypeInfo info{};
    info.class_size = sizeof(VeloriaProxyClass);
    info.class_init = [](gpointer klass, gpointer) {
      gtk_widget_class_install_action(GTK_WIDGET_CLASS(klass), ProxyActionName(Action), nullptr,
                                      [](GtkWidget* w, const char*, GVariant*) { RequestAction(w, Action); });
    };
    info.instance_size = sizeof(VeloriaProxy);
    // Derived from the base proxy type, so the casts and the type checks in DetachProxy and
    // ProxyObject accept it.
    return g_type_register_static(veloria_proxy_get_type(), name, &info, GTypeFlags(0));
  }();
  return type;
}

bool Offers(const std::vector<fmx::TAccessibleAction>& actions, fmx::TAccessibleAction action) {
  return std::find(actions.begin(), actions.end(), action) != actions.end();
}

}  // namespace

GtkAccessibleRole GtkRoleOf(fmx::TAccessibleRole role) {
  using R = fmx::TAccessibleRole;
  switch (role) {
    case R::None: return GTK_ACCESSIBLE_ROLE_GENERIC;
    case R::Window: return GTK_ACCESSIBLE_ROLE_WINDOW;
    case R::Dialog: return GTK_ACCESSIBLE_ROLE_ALERT_DIALOG;
    case R::Group: return GTK_ACCESSIBLE_ROLE_GROUP;
    case R::ScrollArea: return GTK_ACCESSIBLE_ROLE_GROUP;
    case R::Switch: return GTK_ACCESSIBLE_ROLE_SWITCH;
    case R::Label: return GTK_ACCESSIBLE_ROLE_LABEL;
    case R::Image: return GTK_ACCESSIBLE_ROLE_IMG;
    case R::Button: return GTK_ACCESSIBLE_ROLE_BUTTON;
  }
  return GTK_ACCESSIBLE_ROLE_GENERIC;
}

const char* ProxyActionName(fmx::TAccessibleAction action) {
  return action == fmx::TAccessibleAction::Toggle ? "toggle" : "click";
}

GtkWidget* NewAccessibleProxy(GtkAccessibleRole role, const std::vector<fmx::TAccessibleAction>& actions,
                              IProxyOwner& owner, fmx::TAccessible* object) {
  GType type = veloria_proxy_get_type();
  // Toggle wins when both are offered. An object offering neither gets the plain proxy, with no
  // action.
  if (Offers(actions, fmx::TAccessibleAction::Toggle))
    type = ActionProxyType<fmx::TAccessibleAction::Toggle>("VeloriaToggleProxy");
  else if (Offers(actions, fmx::TAccessibleAction::Press))
    type = ActionProxyType<fmx::TAccessibleAction::Press>("VeloriaPressProxy");
  GtkWidget* widget = GTK_WIDGET(g_object_new(type, "accessible-role", role, nullptr));
  auto* self = reinterpret_cast<VeloriaProxy*>(widget);
  self->Owner = &owner;
  self->Object = object;
  return widget;
}

void DetachProxy(GtkWidget* proxy) {
  if (!proxy || !G_TYPE_CHECK_INSTANCE_TYPE(proxy, veloria_proxy_get_type())) return;
  auto* self = reinterpret_cast<VeloriaProxy*>(proxy);
  self->Owner = nullptr;
  self->Object = nullptr;
}

fmx::TAccessible* ProxyObject(GtkWidget* widget) {
  if (!widget || !G_TYPE_CHECK_INSTANCE_TYPE(widget, veloria_proxy_get_type())) return nullptr;
  return reinterpret_cast<VeloriaProxy*>(widget)->Object;
}

}  // namespace linux_gtk
