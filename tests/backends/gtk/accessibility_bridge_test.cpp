/*
 * Tests the GTK accessibility bridge against a hand-built accessible tree: a window root holding a
 * label and a switch, served by a window made through the shared GTK platform fixture. Each test
 * changes the tree or a node's state, sends that node's notification, and then checks the proxy
 * widgets the bridge keeps: their number, role, order, visibility, focus and actions. Actions are
 * expected to wait until the loop is pumped with RunPending. Without a display the base SetUp
 * skips the test and this SetUp builds nothing.
 */
#include "backends/linux/gtk/accessibility_bridge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backends/linux/gtk/gtk_loop.h"
#include "backends/linux/gtk/gtk_platform.h"
#include "tests/backends/gtk/gtk_platform_fixture.h"
#include "backends/linux/gtk/gtk_window.h"

namespace {

using fmx::TAccessible;
using fmx::TAccessibleAction;
using fmx::TAccessibleEvent;
using fmx::TAccessibleRole;

// An accessible tree the test shapes at will, as no control class is needed
// by the bridge.
class TNode : public TAccessible {
public:
  // Construction links the node into its parent's child list, so the children appear in the order
  // they were built.
  TNode(TAccessibleRole role, std::string name, TNode* parent = nullptr) : FRole(role), FName(std::move(name)), FParent(parent) {
    if (parent) parent->FChildren.push_back(this);
  }
  // Unlinking needs the node to still be in its parent's list when it is destroyed.
  ~TNode() override {
    if (FParent) FParent->FChildren.erase(std::find(FParent->FChildren.begin(), FParent->FChildren.end(), this));
  }
  TAccessibleRole Role() const override { return FRole; }
  std::string Name() const override { return FName; }
  fmx::TAccessibleState State() const override { return FState; }
  fmx::TRectF Bounds() const override { return FBounds; }
  TAccessible* Parent() const override { return FParent; }
  std::vector<TAccessible*> Children() const override { return {FChildren.begin(), FChildren.end()}; }
  // Only a switch offers an action, Toggle; every other role offers none, so the label refuses
  // "toggle" in the second test.
  std::vector<TAccessibleAction> Actions() const override {
    return FRole == TAccessibleRole::Switch ? std::vector<TAccessibleAction>{TAccessibleAction::Toggle}
                                            : std::vector<TAccessibleAction>{};
  }
  // Counts calls instead of acting, so a test can see whether, and when, the bridge ran the
  // action.
  bool DoAction(TAccessibleAction) override {
    ++Done;
    return true;
  }

  // Public so a test can change the state or bounds and then call Notify.
  fmx::TAccessibleState FState;
  fmx::TRectF FBounds{10, 10, 60, 40};
  int Done = 0;

private:
  TAccessibleRole FRole;
  std::string FName;
  TNode* FParent;
  std::vector<TNode*> FChildren;
};

// Window host whose only job is to hand the bridge the root node; painting, input and close
// requests are ignored.
class TTreeHost : public fmx::IWindowHost {
public:
  void PaintWindow(fmx::TCanvas&, const fmx::TRectF&) override {}
  void ClientResized(float, float, float) override {}
  void PointerEvent(const fmx::TPointerEvent&) override {}
  void KeyDown(const fmx::TKeyEvent&) override {}
  void CloseRequested() override {}
  TAccessible* AccessibleRoot() override { return &Root; }
  TNode Root{TAccessibleRole::Window, "Fenêtre"};
};

class AccessibilityBridge : public TGtkPlatformTest {
protected:
  void SetUp() override {
    TGtkPlatformTest::SetUp();
    if (!Platform) return;
    // Caption is built before Switch, so the root's children are the label and then the switch,
    // and both exist before the window and its bridge are made.
    Caption = std::make_unique<TNode>(TAccessibleRole::Label, "Interrupteur", &Host.Root);
    Switch = std::make_unique<TNode>(TAccessibleRole::Switch, "Interrupteur", &Host.Root);
    Window = Platform->CreatePlatformWindow(Host, fmx::TWindowKind::Main, nullptr);
    Gtk = dynamic_cast<linux_gtk::TGtkWindow*>(Window.get());
    ASSERT_NE(Gtk, nullptr);
    Bridge = Gtk->Accessibility();
  }
  // The window, and with it the bridge, is released before the nodes it proxies, since the members
  // are destroyed only after TearDown.
  void TearDown() override { Window.reset(); }

  // Queues a marker and runs the loop until it has run, giving callbacks queued earlier, such as
  // deferred actions, their chance to run.
  static void RunPending() {
    auto& loop = static_cast<linux_gtk::TGtkLoop&>(Platform->Loop());
    bool done = false;
    loop.Queue([&] { done = true; });
    loop.RunUntil([&] { return done; });
  }

  // Host is declared before Caption and Switch, so it outlives them and each node unlinks from a
  // live root.
  TTreeHost Host;
  std::unique_ptr<TNode> Caption, Switch;
  std::unique_ptr<fmx::IPlatformWindow> Window;
  linux_gtk::TGtkWindow* Gtk = nullptr;
  linux_gtk::TAccessibilityBridge* Bridge = nullptr;
};

TEST_F(AccessibilityBridge, EveryObjectGetsAProxyAndTheTreeIsFollowedAsItChanges) {
  ASSERT_NE(Bridge, nullptr);
  EXPECT_EQ(Bridge->ProxyCount(), 3u);  // the root and its two children
  GtkWidget* proxy = Bridge->ProxyOf(Switch.get());
  ASSERT_NE(proxy, nullptr);
  GtkAccessibleRole role;
  g_object_get(proxy, "accessible-role", &role, nullptr);
  EXPECT_EQ(role, GTK_ACCESSIBLE_ROLE_SWITCH);
  EXPECT_FALSE(gtk_widget_get_can_target(proxy));

  // The new node is appended after Switch, so its proxy must come right after the switch's proxy.
  TNode added(TAccessibleRole::Switch, "Ajouté", &Host.Root);
  Host.Root.Notify(TAccessibleEvent::ChildrenChanged);
  EXPECT_EQ(Bridge->ProxyCount(), 4u);
  EXPECT_EQ(gtk_widget_get_prev_sibling(Bridge->ProxyOf(&added)), proxy);  // in the tree's order

  Switch->FState.Visible = false;
  Switch->Notify(TAccessibleEvent::StateChanged);
  EXPECT_FALSE(gtk_widget_get_visible(proxy));

  // Removed is sent before the node is destroyed, so the bridge drops its proxy while the node
  // still exists.
  Switch->Notify(TAccessibleEvent::Removed);
  Switch.reset();
  EXPECT_EQ(Bridge->ProxyCount(), 3u);
  EXPECT_EQ(Bridge->ProxyOf(Caption.get()) != nullptr, true);
}

// A handler may open a modal dialog: the action must not run inside the
// AT-SPI request, and not at all once its object is gone.
TEST_F(AccessibilityBridge, ActionsRunFromTheLoopAndOnlyForObjectsStillThere) {
  GtkWidget* proxy = Bridge->ProxyOf(Switch.get());
  // Activation succeeds but only queues the action; Done stays 0 until the loop runs.
  ASSERT_TRUE(gtk_widget_activate_action(proxy, "toggle", nullptr));
  EXPECT_EQ(Switch->Done, 0);
  RunPending();
  EXPECT_EQ(Switch->Done, 1);

  ASSERT_TRUE(gtk_widget_activate_action(proxy, "toggle", nullptr));
  // The second activation is queued and its node removed before the loop runs, so the queued
  // action must find nothing to call.
  Switch->Notify(TAccessibleEvent::Removed);
  Switch.reset();
  RunPending();  // nothing left to run it on; the sanitizer watches
  // The label has no Toggle action, so its proxy refuses the activation.
  EXPECT_FALSE(gtk_widget_activate_action(Bridge->ProxyOf(Caption.get()), "toggle", nullptr));
}

TEST_F(AccessibilityBridge, GtkFocusFollowsTheFocusedObjectAndFallsBackToTheDrawingArea) {
  GtkRoot* root = GTK_ROOT(Gtk->Native());
  Window->Show();
  // The switch must be focusable and focused, and StateChanged must come before FocusChanged, for
  // its proxy to take GTK focus.
  Switch->FState.Focusable = Switch->FState.Focused = true;
  Switch->Notify(TAccessibleEvent::StateChanged);
  Switch->Notify(TAccessibleEvent::FocusChanged);
  EXPECT_EQ(gtk_root_get_focus(root), Bridge->ProxyOf(Switch.get()));
  Switch->FState.Focused = false;
  // With no node focused, a focus notification on the root returns GTK focus to the window's
  // drawing area.
  Host.Root.Notify(TAccessibleEvent::FocusChanged);
  GtkWidget* focus = gtk_root_get_focus(root);
  EXPECT_TRUE(GTK_IS_DRAWING_AREA(focus));
}

TEST_F(AccessibilityBridge, TheRootGoingAwayLeavesNoProxyToCallBack) {
  Host.Root.Notify(TAccessibleEvent::Removed);
  // Once the root is reported removed, the bridge keeps a single proxy and none for the switch,
  // whose later notification must not reach it.
  EXPECT_EQ(Bridge->ProxyCount(), 1u);
  EXPECT_EQ(Bridge->ProxyOf(Switch.get()), nullptr);
  Switch->Notify(TAccessibleEvent::StateChanged);  // no longer listened to
}

}  // namespace
