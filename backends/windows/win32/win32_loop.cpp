#include "backends/windows/win32/win32_loop.h"

#include <chrono>

#include "rtl/exception.h"

namespace win32 {

namespace {
constexpr UINT WM_RUN_QUEUED = WM_APP + 1;
// The timer that runs what was queued while a batch ran. Loop sources take
// ids from 1 up, far below this one.
constexpr UINT_PTR QueuedAgainTimer = 0x7fff0000;
constexpr auto QueuedTurn = std::chrono::milliseconds(8);
const wchar_t* const LoopClass = L"VeloriaLoop";
}  // namespace

TWin32Loop::TWin32Loop() : FLookups(*this, ResolveWithSystem) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = LoopClass;
  RegisterClassExW(&wc);  // fails harmlessly when a second loop registers again
  FWindow = CreateWindowExW(0, LoopClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  if (!FWindow) throw rtl::Exception("impossible de créer la fenêtre de messages de la boucle");
  SetWindowLongPtrW(FWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TWin32Loop::~TWin32Loop() {
  for (auto& [id, timer] : FTimers) KillTimer(FWindow, id);
  SetWindowLongPtrW(FWindow, GWLP_USERDATA, 0);
  DestroyWindow(FWindow);
}

LRESULT CALLBACK TWin32Loop::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* loop = reinterpret_cast<TWin32Loop*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (loop && message == WM_RUN_QUEUED) {
    loop->RunQueued();
    return 0;
  }
  if (loop && message == WM_TIMER && wParam == QueuedAgainTimer) {
    KillTimer(hwnd, QueuedAgainTimer);
    loop->RunQueued();
    return 0;
  }
  if (loop && message == WM_TIMER) {
    loop->FireTimer(wParam);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void TWin32Loop::Enqueue(std::deque<TQueued>& queue, rtl::TLoopSource id, std::function<void()> callback) {
  std::lock_guard<std::mutex> lock(FQueueLock);
  queue.push_back({id, std::move(callback)});
  // One wake-up message however many callbacks wait behind it.
  if (!FWakePosted) FWakePosted = PostMessageW(FWindow, WM_RUN_QUEUED, 0, 0) != 0;
}

void TWin32Loop::Queue(std::function<void()> callback) { Enqueue(FQueue, 0, std::move(callback)); }

rtl::TLoopSource TWin32Loop::QueueCancellable(std::function<void()> callback, rtl::TQueuePriority priority) {
  const rtl::TLoopSource id = FNextId++;
  FLiveQueued.insert(id);
  Enqueue(priority == rtl::TQueuePriority::BeforeFrame ? FBeforeFrame : FQueue, id, std::move(callback));
  return id;
}

// What was queued before this wake-up, BeforeFrame first, for half a frame
// at most. What is left, and what came while the batch ran (a flood from
// another thread, or calls these calls queued), waits for a timer message:
// the system makes those only when no input or paint is waiting, so the
// window draws between two turns however fast calls are queued.
void TWin32Loop::RunQueued() {
  std::deque<TQueued> batch;
  {
    std::lock_guard<std::mutex> lock(FQueueLock);
    batch.swap(FBeforeFrame);
    for (auto& queued : FQueue) batch.push_back(std::move(queued));
    FQueue.clear();
  }
  const auto until = std::chrono::steady_clock::now() + QueuedTurn;
  std::size_t ran = 0;
  while (ran < batch.size()) {
    TQueued& queued = batch[ran++];
    if (!queued.Id || FLiveQueued.erase(queued.Id)) rtl::RunGuarded(queued.Callback);
    if (std::chrono::steady_clock::now() > until) break;
  }
  std::lock_guard<std::mutex> lock(FQueueLock);
  // What is left keeps its place, ahead of what came meanwhile.
  for (auto left = batch.rbegin(); left != batch.rend() - static_cast<std::ptrdiff_t>(ran); ++left)
    FQueue.push_front(std::move(*left));
  if (FQueue.empty() && FBeforeFrame.empty())
    FWakePosted = false;
  else if (!SetTimer(FWindow, QueuedAgainTimer, USER_TIMER_MINIMUM, nullptr))
    FWakePosted = PostMessageW(FWindow, WM_RUN_QUEUED, 0, 0) != 0;
}

rtl::TLoopSource TWin32Loop::AddTimer(unsigned intervalMs, std::function<void()> callback, bool once) {
  const rtl::TLoopSource id = FNextId++;
  if (!SetTimer(FWindow, static_cast<UINT_PTR>(id), intervalMs < USER_TIMER_MINIMUM ? USER_TIMER_MINIMUM : intervalMs,
                nullptr))
    throw rtl::Exception("le système refuse une minuterie");
  FTimers[id] = {std::move(callback), once};
  return id;
}

rtl::TLoopSource TWin32Loop::AddTimeout(unsigned intervalMs, std::function<void()> callback) {
  return AddTimer(intervalMs, std::move(callback), false);
}

rtl::TLoopSource TWin32Loop::AddOneShot(unsigned delayMs, std::function<void()> callback) {
  return AddTimer(delayMs, std::move(callback), true);
}

void TWin32Loop::FireTimer(UINT_PTR id) {
  auto it = FTimers.find(static_cast<rtl::TLoopSource>(id));
  if (it == FTimers.end()) return;
  // Copied: the callback may remove its own timer.
  auto callback = it->second.Callback;
  if (it->second.Once) Remove(it->first);
  rtl::RunGuarded(callback);
}

rtl::TLoopSource TWin32Loop::ResolveHost(const std::string& host, const std::string& port,
                                         std::function<void(rtl::THostAddresses)> onResolved) {
  const rtl::TLoopSource id = FNextId++;
  FLookups.Start(id, host, port, std::move(onResolved));
  return id;
}

rtl::TLoopSource TWin32Loop::WatchDescriptor(rtl::TNativeDescriptor descriptor, std::function<void()> onReady) {
  HANDLE handle = reinterpret_cast<HANDLE>(descriptor);
  if (!handle || handle == INVALID_HANDLE_VALUE) throw rtl::EArgumentException("handle invalide");
  // MsgWaitForMultipleObjectsEx takes one handle fewer than the maximum.
  if (FWatches.size() + 1 >= MAXIMUM_WAIT_OBJECTS) throw rtl::EArgumentException("trop de handles surveillés");
  const rtl::TLoopSource id = FNextId++;
  FWatches[id] = {handle, std::move(onReady)};
  return id;
}

void TWin32Loop::Remove(rtl::TLoopSource source) {
  if (FTimers.erase(source)) KillTimer(FWindow, static_cast<UINT_PTR>(source));
  FWatches.erase(source);
  FLiveQueued.erase(source);
  FLookups.Cancel(source);
}

// One handle's callback at most a turn, then the messages: a handle that
// stays signalled gets a call between two passes over the messages, and
// the handles take turns (the wait reports the first signalled one, so
// the list starts after the one served last).
void TWin32Loop::Iterate() {
  std::vector<HANDLE> handles;
  std::vector<rtl::TLoopSource> ids;
  for (auto it = FWatches.upper_bound(FLastServed); it != FWatches.end(); ++it) {
    handles.push_back(it->second.Handle);
    ids.push_back(it->first);
  }
  for (auto it = FWatches.begin(); it != FWatches.end() && it->first <= FLastServed; ++it) {
    handles.push_back(it->second.Handle);
    ids.push_back(it->first);
  }
  const DWORD count = static_cast<DWORD>(handles.size());
  const DWORD r = MsgWaitForMultipleObjectsEx(count, handles.data(), INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  if (r < WAIT_OBJECT_0 + count) {
    FLastServed = ids[r - WAIT_OBJECT_0];
    auto it = FWatches.find(FLastServed);
    if (it != FWatches.end()) {
      auto callback = it->second.Callback;
      rtl::RunGuarded(callback);
    }
  }
  MSG msg;
  while (!FQuit && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      FQuit = true;
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // The system makes a timer message only when no paint is due: a window
  // that something keeps invalidating would starve every timer (the
  // weather readout's tick, the queue's next turn). One each turn.
  if (!FQuit && PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) DispatchMessageW(&msg);
}

void TWin32Loop::Run() {
  while (!FQuit) Iterate();
}

void TWin32Loop::Quit() {
  FQuit = true;
  // Wakes a loop asleep in Iterate.
  PostMessageW(FWindow, WM_NULL, 0, 0);
}

void TWin32Loop::RunUntil(const std::function<bool()>& finished) {
  while (!FQuit && !finished()) Iterate();
}

}  // namespace win32
