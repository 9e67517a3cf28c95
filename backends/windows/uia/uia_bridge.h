#pragma once
// Publishes a window's accessible tree (fmx/accessibility.h) to UI
// Automation, as the GTK bridge publishes it to AT-SPI: one provider per
// object, made when a client first reaches the object, and the tree's
// announcements turned into UI Automation's events. The window makes the
// bridge on the first WM_GETOBJECT, so a program that no client asks costs
// nothing. Everything here runs on the window's thread; the providers bring
// the calls of other threads to it.

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "backends/windows/com/com_ptr.h"
#include "backends/windows/uia/uia_calls.h"
#include "backends/windows/uia/uia_core.h"
#include "backends/windows/uia/uia_element.h"
#include "fmx/accessibility.h"

namespace uia {

class TUiaBridge : public fmx::IAccessibleListener {
public:
  // scale: device pixels per logical unit, asked whenever bounds are given.
  TUiaBridge(fmx::TAccessible& root, HWND window, const TUiaCore& core, std::function<float()> scale);
  ~TUiaBridge() override;
  TUiaBridge(const TUiaBridge&) = delete;
  TUiaBridge& operator=(const TUiaBridge&) = delete;

  // The answer to WM_GETOBJECT; 0 for what is not asked of us.
  LRESULT AnswerGetObject(WPARAM wParam, LPARAM lParam);
  // The provider of the window itself; empty once the root is gone.
  wincom::TComPtr<IRawElementProviderSimple> RootProvider();

  void AccessibleEvent(fmx::TAccessible& source, fmx::TAccessibleEvent event) override;

  // For the providers. ElementOf makes the provider on first use and keeps
  // the one reference the bridge holds; nullptr once the root is gone.
  TUiaElement* ElementOf(fmx::TAccessible& object);
  fmx::TAccessible& Root() const { return *FRoot; }
  HWND Window() const { return FWindow; }
  const TUiaCore& Core() const { return FCore; }
  fmx::TAccessible* ParentOf(fmx::TAccessible& object) const;
  // The children a client sees: the exposed ones that are shown.
  std::vector<fmx::TAccessible*> ShownChildren(fmx::TAccessible& object);
  fmx::TAccessible* FocusedObject() const;
  UiaRect ScreenRect(const fmx::TRectF& logical) const;
  fmx::TPointF LogicalPoint(double screenX, double screenY) const;
  // Done soon from the loop, never inside the client's call: the action's
  // handler may open a modal dialog, and the client would wait for its
  // answer until the dialog closed.
  void RequestAction(fmx::TAccessible& object, fmx::TAccessibleAction action);

private:
  // What a client has been told of an object, to raise changes only.
  struct TNode {
    wincom::TComPtr<TUiaElement> Element;
    int Id = 0;
    fmx::TAccessible* Parent = nullptr;
    std::string Name;
    fmx::TAccessibleState State;
    bool ChildrenSeen = false;
    std::vector<fmx::TAccessible*> Children;
  };

  bool Raising() const;
  void RaiseEvent(TNode& node, EVENTID event);
  void RaiseProperty(TNode& node, PROPERTYID property, VARIANT before, VARIANT after);
  void RaiseStructure(fmx::TAccessible& object);
  void Compare(fmx::TAccessible& object);
  void CompareSubtree(fmx::TAccessible& top);
  void CompareChildren(fmx::TAccessible* object);
  void Drop(fmx::TAccessible& object);
  void DropAll();
  void Disconnect(wincom::TComPtr<TUiaElement> element);
  bool Inside(fmx::TAccessible* object, fmx::TAccessible& top) const;
  void RunRequestedActions();

  fmx::TAccessible* FRoot;
  HWND FWindow;
  const TUiaCore& FCore;
  std::function<float()> FScale;
  std::unordered_map<fmx::TAccessible*, TNode> FNodes;
  int FNextId = 1;
  std::vector<std::pair<fmx::TAccessible*, fmx::TAccessibleAction>> FRequested;
  // Cleared when the bridge goes, so that a queued run finds it gone.
  std::shared_ptr<TUiaBridge*> FSelf;
  TCallWindow FCalls;
};

// A bridge for a window's tree; nullptr when there is no tree, when
// uiautomationcore.dll is missing, or when VELORIA_ACCESSIBILITY_BRIDGE=0
// turns it off (for the benchmark that weighs it). With whenListening, only
// a library already loaded is used, and only while a client listens: a
// dialog then announces its opening to a screen reader already at work.
std::unique_ptr<TUiaBridge> NewBridge(fmx::TAccessible* root, HWND window, std::function<float()> scale,
                                      bool whenListening = false);

// Tells UI Automation that a window's providers are gone; for its
// destruction, whether or not a bridge was ever made.
void ReleaseWindowProviders(HWND window);

}  // namespace uia
