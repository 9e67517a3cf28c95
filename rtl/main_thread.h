#pragma once
// Services of the user-interface thread's message loop, declared here and
// provided by each backend: run a callback later on the loop, repeat one on a
// timeout, and call one when a descriptor becomes readable.
//
// Every callback runs on the user-interface thread, one at a time. An error
// leaving a callback goes to the handler installed with
// SetLoopExceptionHandler (the application's error dialog); the loop goes on.

#include <cstdint>
#include <exception>
#include <functional>

namespace rtl {

using TLoopSource = std::uint64_t;  // 0 is never a valid source
using TNativeDescriptor = std::intptr_t;  // a file descriptor, or a HANDLE on Windows

class IMainThreadServices {
public:
  virtual ~IMainThreadServices() = default;

  // Runs callback once on the loop, soon. Safe to call from any thread.
  virtual void Queue(std::function<void()> callback) = 0;
  // Runs callback every intervalMs milliseconds until removed; the first
  // call comes one interval after this call.
  virtual TLoopSource AddTimeout(unsigned intervalMs, std::function<void()> callback) = 0;
  // Calls onReady each time the descriptor is readable (or hung up) until
  // removed. What arrives from outside never keeps the window from drawing:
  // onReady runs after pending painting, and at most once a frame while the
  // descriptor stays readable, so a reader takes a bounded amount per call.
  virtual TLoopSource WatchDescriptor(TNativeDescriptor descriptor, std::function<void()> onReady) = 0;
  // Removes a timeout or a watch; safe from inside its own callback and on a
  // source already removed.
  virtual void Remove(TLoopSource source) = 0;
};

// The loop of this process; set by the backend before the application runs.
IMainThreadServices& MainThread();
bool HasMainThread();
void SetMainThread(IMainThreadServices* services);

// Runs a loop callback, handing any error to the loop's exception handler.
void RunGuarded(const std::function<void()>& callback);
void SetLoopExceptionHandler(std::function<void(std::exception_ptr)> handler);

}  // namespace rtl
