#pragma once
// Forms: a top-level window built from its form description, and the
// application object that creates the main form and runs the message loop.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fmx/controls.h"
#include "fmx/fmx_object.h"
#include "fmx/platform.h"
#include "rtl/class_registry.h"

namespace fmx {

class TApplication;
class TStyleBook;
class TFormAccessible;

class TForm : public TFmxObject, public IWindowHost {
public:
  explicit TForm(rtl::TComponent* owner);
  ~TForm() override;

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& caption);
  float ClientWidth() const { return FClientWidth; }
  float ClientHeight() const { return FClientHeight; }
  void SetClientWidth(float width);
  void SetClientHeight(float height);
  TStyleBook* StyleBook() const { return FStyleBook; }
  void SetStyleBook(TStyleBook* styleBook);
  // As stored: the name of a component of this form, resolved once loaded.
  void SetStyleBookName(rtl::TComponentName name);
  float Scale() const { return FScale; }

  const rtl::TNotifyEvent& OnCreate() const { return FOnCreate; }
  void SetOnCreate(rtl::TNotifyEvent handler) { FOnCreate = std::move(handler); }
  const rtl::TNotifyEvent& OnDestroy() const { return FOnDestroy; }
  void SetOnDestroy(rtl::TNotifyEvent handler) { FOnDestroy = std::move(handler); }

  // Reads this form's embedded description (the resource named after its
  // class), then fires OnCreate.
  void LoadAndCreate();
  // Fires OnDestroy once; the application calls it before freeing the form.
  void BeforeDestruction();

  void Show();
  void Close();
  bool Visible() const { return FWindow != nullptr; }
  IPlatformWindow* Window() const { return FWindow.get(); }

  // The control that holds the form's controls and fills its client area;
  // the controls placed on the form are its children.
  TControl& Root() const { return *FRoot; }

  TControl* Focused() const { return FFocused; }
  void SetFocused(TControl* control);
  // Moves the focus to the next (or previous) control that can take it, in
  // tab order, and scrolls it into view.
  void FocusNext(bool backwards);
  bool FocusMarkVisible() const { return FFocusMarkVisible; }

  void InvalidateRect(const TRectF& rect);
  void InvalidateLayout();
  // Lays the controls out now if anything asked for it.
  void RealignIfNeeded();
  // The topmost control under a point in client coordinates that takes the pointer.
  TControl* ObjectAtPoint(TPointF point);

  // Whether a platform bridge listens to this form's accessible tree.
  bool AccessibleListened() const;

  // IWindowHost: the window's input enters the controls here and only here.
  void PaintWindow(TCanvas& canvas, const TRectF& dirty) override;
  void ClientResized(float width, float height, float scale) override;
  void PointerEvent(const TPointerEvent& event) override;
  void KeyDown(const TKeyEvent& event) override;
  void CloseRequested() override;
  // Complete once no image of the form waits for its decoding.
  bool FrameComplete() const override;
  TAccessible* AccessibleRoot() override;

protected:
  void Notification(rtl::TComponent* component, bool removing) override;
  void Loaded() override;
  TFmxObject* ChildrenTarget() override { return FRoot.get(); }
  // Focus marks and other drawing over the controls.
  virtual void PaintOverlay(TCanvas& canvas);

private:
  friend class TControl;
  friend class TApplication;
  // Called by controls being freed.
  void ControlRemoved(TControl* control);
  // Called by a control just hidden or disabled: its whole subtree stops
  // taking input.
  void ControlWithdrawn(TControl& control);
  // Sends a pointer event to the control it concerns, keeping the focus,
  // the capture and the press.
  void HandlePointer(const TPointerEvent& event);
  // Sends a key to the focused control, then to its parents; what they
  // leave goes to the controls that take no focus.
  void HandleKey(const TKeyEvent& event);
  bool OfferKeyToContent(TControl& control, const TInputEvent& event);
  // The controls that take the focus, in tab order; through, when given,
  // is listed too with its hidden or disabled ancestors' other controls, so
  // that what comes after it can be found.
  std::vector<TControl*> TabList(const TControl* through = nullptr) const;
  void SetFocusMarkVisible(bool visible);
  TRectF FocusMarkRect() const;
  void InvalidateFocusMark();

  std::string FCaption;
  float FClientWidth = 640;
  float FClientHeight = 480;
  float FScale = 1;
  TStyleBook* FStyleBook = nullptr;
  std::string FStyleBookName;
  rtl::TNotifyEvent FOnCreate;
  rtl::TNotifyEvent FOnDestroy;
  std::unique_ptr<TControl> FRoot;
  std::unique_ptr<IPlatformWindow> FWindow;
  // The application that made this form; closing its main form ends it.
  TApplication* FApplication = nullptr;
  bool FNeedsRealign = true;
  bool FDestroying = false;
  TControl* FFocused = nullptr;
  bool FFocusMarkVisible = false;
  TControl* FCaptured = nullptr;
  TControl* FPressed = nullptr;
  std::unique_ptr<TFormAccessible> FAccessible;
};

class TApplication : public rtl::TComponent {
public:
  explicit TApplication(rtl::TComponent* owner);
  ~TApplication() override;

  // Runs the framework's start-up hook: makes the platform integration of
  // the backend linked into the program.
  void Initialize();
  // Registers a form class to create when Run starts; the first becomes the
  // main form. reference is filled as soon as the form object exists and
  // emptied again if its creation fails.
  template <class F>
  void CreateForm(F*& reference) {
    FPendingForms.push_back({[](rtl::TComponent* owner) -> TForm* { return new F(owner); },
                             [&reference](TForm* form) { reference = static_cast<F*>(form); }});
  }
  // Creates the registered forms, shows the main form and runs the message
  // loop until the main form closes. Returns at once, creating nothing, when
  // another instance of the program runs in this user session: that one
  // brings its window forward instead.
  void Run();
  // Called by Run once the forms exist (OnCreate has run) and just before
  // the main form is first shown: what the command line asks of the window
  // is then in place for its very first frame.
  void SetBeforeShowMainForm(std::function<void(TForm& mainForm)> hook) { FBeforeShowMainForm = std::move(hook); }
  void Terminate();
  bool Terminated() const { return FTerminated; }

  TForm* MainForm() const { return FMainForm; }
  const std::string& Title() const { return FTitle; }

  // Shows an error raised in a handler: silent for an abort, otherwise a
  // modal dialog; the loop goes on.
  void HandleException(std::exception_ptr error);
  void ShowException(const std::string& message);

  // Fires OnDestroy of every form, then frees them, as the process ends.
  void DestroyForms();

private:
  struct TPendingForm {
    std::function<TForm*(rtl::TComponent*)> Create;
    std::function<void(TForm*)> Assign;
  };
  std::vector<TPendingForm> FPendingForms;
  std::unique_ptr<IPlatformIntegration> FPlatform;
  TForm* FMainForm = nullptr;
  std::function<void(TForm&)> FBeforeShowMainForm;
  std::string FTitle;
  bool FTerminated = false;
  bool FRunning = false;
};

extern TApplication* Application;

// The backend linked into the program registers the factory of its platform
// integration; Application.Initialize calls it.
using TPlatformFactory = std::function<std::unique_ptr<IPlatformIntegration>()>;
bool RegisterPlatformFactory(TPlatformFactory factory);

}  // namespace fmx
