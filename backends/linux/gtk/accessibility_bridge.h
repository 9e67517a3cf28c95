#pragma once
// Mirrors a window's accessible tree (fmx/accessibility.h) into GTK's, so
// that GTK's AT-SPI implementation publishes it. The bridge knows nothing of
// controls or of this program's window: it reads roles, names, states,
// bounds and actions from the portable objects, keeps one proxy widget per
// object over the drawing area, and updates the proxies as the objects
// announce changes. GTK's focus follows ours, so a screen reader follows Tab.

#include <gtk/gtk.h>

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "backends/linux/gtk/accessible_proxy.h"
#include "fmx/accessibility.h"
#include "rtl/main_thread.h"

namespace linux_gtk {

class TAccessibilityBridge : public fmx::IAccessibleListener, public IProxyOwner {
public:
  // Publishes root's descendants as proxies in overlay, over area; area has
  // GTK's focus whenever no exposed object has ours.
  TAccessibilityBridge(fmx::TAccessible& root, GtkOverlay* overlay, GtkWidget* area);
  ~TAccessibilityBridge() override;
  TAccessibilityBridge(const TAccessibilityBridge&) = delete;
  TAccessibilityBridge& operator=(const TAccessibilityBridge&) = delete;

  // GTK units per logical unit.
  void SetScale(float scale);
  std::size_t ProxyCount() const { return FNodes.size(); }
  // The proxy of an object, nullptr when it has none.
  GtkWidget* ProxyOf(fmx::TAccessible* object) const;

  void AccessibleEvent(fmx::TAccessible& source, fmx::TAccessibleEvent event) override;
  void PlaceChildren(GtkWidget* proxy) override;
  void ActionRequested(fmx::TAccessible* object, fmx::TAccessibleAction action) override;

private:
  struct TNode {
    GtkWidget* Proxy = nullptr;
    std::vector<fmx::TAccessible*> Children;
    // What the proxy shows now, so that only changes reach GTK.
    bool Described = false;
    std::string Name;
    fmx::TAccessibleState State;
    fmx::TAccessible* LabelledBy = nullptr;
  };

  // Creates, orders and drops the proxies under object to match its children.
  void Sync(fmx::TAccessible& object);
  // Forgets object and its descendants without touching them (they may be
  // gone) and removes their proxies.
  void Drop(fmx::TAccessible* object);
  void Describe(fmx::TAccessible& object);
  void DescribeSubtree(fmx::TAccessible& object);
  // Asks GTK to place the proxies again, from the loop once the frame under
  // way is drawn.
  void QueueAllocate();
  void QueueAllocateNow(fmx::TAccessible& object);
  void Focus(fmx::TAccessible& object);
  void FocusCurrent(fmx::TAccessible& object);
  void RunRequestedActions();
  void NameArea();

  fmx::TAccessible* FRoot;
  GtkWidget* FArea;
  GtkWidget* FRootProxy;
  float FScale = 1;
  std::unordered_map<fmx::TAccessible*, TNode> FNodes;
  std::vector<std::pair<fmx::TAccessible*, fmx::TAccessibleAction>> FRequested;
  rtl::TLoopSource FActionCall = 0;
  rtl::TLoopSource FAllocateCall = 0;
};

}  // namespace linux_gtk
