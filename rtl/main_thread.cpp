/*
 * Holds the process's one loop pointer and the handler that receives errors escaping loop
 * callbacks.
 */
#include "rtl/main_thread.h"

#include "rtl/exception.h"

namespace rtl {

namespace {
IMainThreadServices* GMainThread = nullptr;

// A function-local static, so the handler exists even when another file's static initialisation
// sets it.
std::function<void(std::exception_ptr)>& LoopExceptionHandler() {
  static std::function<void(std::exception_ptr)> handler;
  return handler;
}
}  // namespace

IMainThreadServices& MainThread() {
  // Calling this before SetMainThread, or after SetMainThread(nullptr), throws instead of
  // returning a null reference.
  if (!GMainThread) throw EInvalidOperation("aucune boucle de messages n'est en place");
  return *GMainThread;
}

bool HasMainThread() { return GMainThread != nullptr; }

void SetMainThread(IMainThreadServices* services) { GMainThread = services; }

void RunGuarded(const std::function<void()>& callback) {
  try {
    callback();
  } catch (...) {
    auto& handler = LoopExceptionHandler();
    // With no handler installed, the error is dropped and the loop goes on.
    if (handler) handler(std::current_exception());
  }
}

void SetLoopExceptionHandler(std::function<void(std::exception_ptr)> handler) {
  LoopExceptionHandler() = std::move(handler);
}

}  // namespace rtl
