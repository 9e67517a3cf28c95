#pragma once
// Services of the user-interface thread's message loop, declared here and
// provided by each backend: run a callback later on the loop (cancellable or
// not), once or repeatedly after a delay, when a descriptor becomes readable,
// and with the addresses of a host name looked up off the loop.
//
// What every loop guarantees:
// - Every callback runs on the user-interface thread, one at a time, never
//   inside another (a modal dialog's RunUntil apart).
// - Queued calls of one priority run in the order they were queued; a call
//   queued by a running callback runs after it returns. A BeforeFrame call
//   runs ahead of the Normal calls waiting with it, and before the window
//   system draws the next frame.
// - A timeout never fires before its delay has passed; it may fire later
//   when the loop is busy. A one-shot timeout or a queued call is forgotten
//   once it has run, so that removing it then does nothing.
// - Remove is safe on any source, from inside its own callback, and on a
//   source already removed or run; a removed callback is never called again
//   (a lookup's answer included).
// - Whatever arrives from outside never keeps a window from drawing: a
//   watched descriptor gets one call a turn of the loop at most, pending
//   input and painting being served in every turn (on GTK it comes after
//   them, and at most once a frame while it stays readable); queued calls
//   take a bounded share of a turn, and those queued while they run wait
//   for the next turn, after pending input and painting. So a flood of
//   reports costs a bounded share of each frame, however fast it comes;
//   a source that can report faster than frames come keeps only its last
//   report (the gpsd reader, the Location API source).
//
// An error leaving a callback goes to the handler installed with
// SetLoopExceptionHandler (the application's error dialog); the loop goes on.

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace rtl {

using TLoopSource = std::uint64_t;  // 0 is never a valid source
using TNativeDescriptor = std::intptr_t;  // a file descriptor, or a HANDLE on Windows

enum class TQueuePriority {
  Normal,
  // A window's paint into its backing store, so that the next frame shows it.
  BeforeFrame,
};

// One address of a host, as the system's socket address (sockaddr_in or
// sockaddr_in6 bytes), port included.
using THostAddress = std::vector<unsigned char>;
using THostAddresses = std::vector<THostAddress>;

class IMainThreadServices {
public:
  virtual ~IMainThreadServices() = default;

  // Runs callback once on the loop, soon. Safe to call from any thread.
  virtual void Queue(std::function<void()> callback) = 0;
  // As Queue, from the loop's own thread, and cancellable with Remove until
  // it runs.
  virtual TLoopSource QueueCancellable(std::function<void()> callback, TQueuePriority priority) = 0;
  // Runs callback every intervalMs milliseconds until removed; the first
  // call comes one interval after this call.
  virtual TLoopSource AddTimeout(unsigned intervalMs, std::function<void()> callback) = 0;
  // Runs callback once, delayMs milliseconds after this call, unless removed.
  virtual TLoopSource AddOneShot(unsigned delayMs, std::function<void()> callback) = 0;
  // Calls onReady each time the descriptor is readable (or hung up) until
  // removed, sharing the loop as said above: a reader takes a bounded
  // amount a call.
  virtual TLoopSource WatchDescriptor(TNativeDescriptor descriptor, std::function<void()> onReady) = 0;
  // Looks the host's addresses up (stream sockets, numeric port) without
  // holding the loop, then calls onResolved on the loop with them, in the
  // order to try; none when the name is unknown or the lookup failed.
  virtual TLoopSource ResolveHost(const std::string& host, const std::string& port,
                                  std::function<void(THostAddresses)> onResolved) = 0;
  // Removes a timeout, a watch, a queued call or a lookup.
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
