/*
 * Implements the platform for tests. The constructor installs it as fmx's platform and the
 * destructor restores the previous one. Each window created here is listed in FWindows until its
 * destructor calls Forget. Run plays the test's script between two queue drains. RunModal answers
 * the newest visible dialog synchronously instead of looping.
 */
#include "backends/headless/headless_platform.h"

#include <algorithm>

#include "rtl/exception.h"

namespace headless {

THeadlessPlatform::THeadlessPlatform()
    : FRaster(fmx::CreateRasterDevice()), FPrevious(fmx::HasPlatform() ? &fmx::Platform() : nullptr) {
  fmx::SetPlatform(this);
}

THeadlessPlatform::~THeadlessPlatform() {
  fmx::SetPlatform(FPrevious);
}

std::unique_ptr<fmx::IPlatformWindow> THeadlessPlatform::CreatePlatformWindow(fmx::IWindowHost& host, fmx::TWindowKind kind,
                                                                      fmx::IPlatformWindow* owner) {
  auto window = std::make_unique<THeadlessWindow>(*this, host, kind, owner);
  FWindows.push_back(window.get());
  ++FCreatedCount;
  return window;
}

void THeadlessPlatform::Forget(THeadlessWindow* window) {
  // Removes every entry for this window, so no dangling pointer stays in Windows().
  FWindows.erase(std::remove(FWindows.begin(), FWindows.end(), window), FWindows.end());
}

THeadlessWindow* THeadlessPlatform::MainWindow() const {
  for (auto* w : FWindows)
    if (w->Kind() == fmx::TWindowKind::Main) return w;
  return nullptr;
}

THeadlessWindow* THeadlessPlatform::ActiveDialog() const {
  // Searches from the newest window backward, so nested dialogs answer the innermost first.
  for (auto it = FWindows.rbegin(); it != FWindows.rend(); ++it)
    if ((*it)->Kind() == fmx::TWindowKind::Dialog && (*it)->Visible()) return *it;
  return nullptr;
}

void THeadlessPlatform::Run() {
  ++FRunCount;
  FLoop.RunQueued();
  // After Terminate, later Runs skip the script but still drain the queue.
  if (FRunScript && !FTerminated) {
    // Copied: the script may set another one for a later run.
    auto script = FRunScript;
    script(*this);
  }
  FLoop.RunQueued();
}

void THeadlessPlatform::RunModal(const std::function<bool()>& finished) {
  // A modal state that has already finished needs no visible dialog.
  if (finished()) return;
  THeadlessWindow* dialog = ActiveDialog();
  if (!dialog) throw rtl::EInvalidOperation("aucune boîte de dialogue visible pour la boucle modale");
  // The dialog is logged before the handler answers, so the record shows it as it was when asked.
  FModalLog.push_back({dialog->Caption(), dialog->Host().AccessibleText()});
  if (FModalHandler)
    FModalHandler(*dialog);
  else
    dialog->Key(fmx::TKey::Return);
  FLoop.RunQueued();
  // Throws instead of waiting, so a dialog that never closes fails the test rather than hanging
  // it.
  if (!finished()) throw rtl::EInvalidOperation("la boîte de dialogue modale ne s'est pas fermée");
}

std::shared_ptr<fmx::TBitmapData> THeadlessPlatform::DecodePng(std::span<const unsigned char> bytes) {
  return FRaster->DecodePng(bytes);
}

}  // namespace headless
