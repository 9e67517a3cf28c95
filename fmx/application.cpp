/*
 * Runs the application's lifetime. Initialize binds a platform from the registered factory unless
 * one is already set, and hooks error reporting and exit cleanup into the rtl. Run, which needs
 * that platform, creates the pending forms, shows the first one as the main form and enters the
 * platform's loop. Terminate may come before Run or during it. The destructor frees the forms,
 * then unhooks everything Initialize installed.
 */
#include "fmx/forms.h"

#include "fmx/dialogs.h"
#include "rtl/program.h"

namespace fmx {

TApplication* Application = new TApplication(nullptr);

namespace {

TPlatformFactory& PlatformFactory() {
  // Built on first use, so a registration made during another file's static initialization finds
  // it constructed; a later registration replaces an earlier one.
  static TPlatformFactory factory;
  return factory;
}

}  // namespace

bool RegisterPlatformFactory(TPlatformFactory factory) {
  PlatformFactory() = std::move(factory);
  return true;
}

TApplication::TApplication(rtl::TComponent* owner) : rtl::TComponent(owner) {}

TApplication::~TApplication() {
  DestroyForms();
  rtl::RemoveExitProcs(this);
  rtl::SetLoopExceptionHandler(nullptr);
  rtl::SetUnhandledErrorBox(nullptr);
  // Only a platform this object created is unset and freed; one already set before Initialize is
  // left alone.
  if (FPlatform) {
    SetPlatform(nullptr);
    FPlatform.reset();
  }
}

void TApplication::Initialize() {
  if (!HasPlatform()) {
    // Thrown only when no platform is set and no factory was registered.
    if (!PlatformFactory()) throw rtl::EInvalidOperation("aucune plateforme n'est liée au programme");
    FPlatform = PlatformFactory()();
    SetPlatform(FPlatform.get());
  }
  rtl::SetModuleName(Platform().ModuleFileName());
  rtl::SetLoopExceptionHandler([this](std::exception_ptr error) { HandleException(error); });
  rtl::SetUnhandledErrorBox([](const std::string& title, const std::string& text) {
    // With no platform nothing is shown; the message box serves only when the system box reports
    // failure.
    if (HasPlatform() && !Platform().ShowSystemErrorBox(title, text)) ShowMessageBox(title, text, nullptr);
  });
  rtl::AddExitProc([this] { DestroyForms(); }, this);
}

void TApplication::Run() {
  // Cleared after the move, so the list is empty whatever state the move leaves it in.
  auto pending = std::move(FPendingForms);
  FPendingForms.clear();
  // When the platform hands over to a running instance, no form is created and the loop never
  // runs.
  if (Platform().HandOverToRunningInstance()) return;
  for (auto& p : pending) {
    TForm* form = p.Create(this);
    form->FApplication = this;
    p.Assign(form);
    try {
      form->LoadAndCreate();
    } catch (...) {
      // A form that was never completed is freed without OnDestroy.
      p.Assign(nullptr);
      form->SetOnDestroy(nullptr);
      delete form;
      // The error leaves Run, so pending forms after this one are never created.
      throw;
    }
    // The first form that loads becomes the main form, unless one is already set.
    if (!FMainForm) FMainForm = form;
  }
  if (!FMainForm) return;
  FTitle = FMainForm->Caption();
  if (FBeforeShowMainForm) FBeforeShowMainForm(*FMainForm);
  FMainForm->Show();
  FRunning = true;
  // A Terminate called earlier skips the loop entirely.
  if (!FTerminated) Platform().Run();
  FRunning = false;
  rtl::SetProgramEventsEnded(true);
}

void TApplication::Terminate() {
  FTerminated = true;
  if (FRunning) Platform().Terminate();
}

void TApplication::HandleException(std::exception_ptr error) {
  const rtl::TErrorDescription d = rtl::DescribeError(error);
  // Abort errors are dropped without a message.
  if (d.IsAbort) return;
  ShowException(d.Message);
}

void TApplication::ShowException(const std::string& message) {
  ShowMessageBox(FTitle.empty() ? "Erreur" : FTitle, rtl::MessageWithFullStop(message),
                 FMainForm ? FMainForm->Window() : nullptr);
}

void TApplication::DestroyForms() {
  // OnDestroy runs while every component of the form still exists.
  while (ComponentCount() > 0) {
    rtl::TComponent* last = Components(ComponentCount() - 1);
    if (auto* form = dynamic_cast<TForm*>(last)) form->BeforeDestruction();
    // Cleared before the delete so ShowException cannot reach a freed main form.
    if (last == FMainForm) FMainForm = nullptr;
    delete last;
  }
}

}  // namespace fmx
