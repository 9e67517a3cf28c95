#pragma once
// Proxy widgets: GTK 4.8 publishes only widgets to assistive technology, so
// each accessible object of our own tree gets one. A proxy draws nothing,
// never takes the pointer, and is placed at its object's bounds; GTK's own
// AT-SPI code publishes its role, label, states and relations. A switch's
// proxy offers AT-SPI the action "toggle", a button's "click"; a measured
// fact on GTK 4.8: a plain widget subclass's installed actions are what
// AT-SPI lists and performs, so no stock control is needed for it.

#include <gtk/gtk.h>

#include <vector>

#include "fmx/accessibility.h"

namespace linux_gtk {

// What a proxy asks of the bridge that made it.
class IProxyOwner {
public:
  virtual ~IProxyOwner() = default;
  // Places the child proxies of proxy (GTK units, relative to it).
  virtual void PlaceChildren(GtkWidget* proxy) = 0;
  // An action asked for by assistive technology.
  virtual void ActionRequested(fmx::TAccessible* object, fmx::TAccessibleAction action) = 0;
};

// A new floating proxy for object, with the role and the actions given.
GtkWidget* NewAccessibleProxy(GtkAccessibleRole role, const std::vector<fmx::TAccessibleAction>& actions,
                              IProxyOwner& owner, fmx::TAccessible* object);
// Cuts a proxy from its owner and object, for when either goes while GTK may
// still hold the widget.
void DetachProxy(GtkWidget* proxy);
// The object a proxy stands for; nullptr for another widget or a detached one.
fmx::TAccessible* ProxyObject(GtkWidget* widget);
// GTK's role for ours; GTK 4.8 has no scroll pane role, so a scroll area is
// a group.
GtkAccessibleRole GtkRoleOf(fmx::TAccessibleRole role);
// The name AT-SPI gives an action.
const char* ProxyActionName(fmx::TAccessibleAction action);

}  // namespace linux_gtk
