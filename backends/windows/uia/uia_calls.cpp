#include "backends/windows/uia/uia_calls.h"

#include <atomic>

#include "backends/windows/uia/uia_declarations.h"

namespace uia {

namespace {

const wchar_t* const CallWindowClass = L"VeloriaUiaCalls";
constexpr UINT CallMessage = WM_APP + 0x51a;
// A screen reader waits at most this long for one answer; the window is
// busy (a modal loop about to end, a long paint) rather than gone.
constexpr UINT CallTimeoutMs = 3000;

// Shared by the caller and the window's thread: a caller that stops
// waiting abandons it, and the window's thread, coming to it later, must
// then not run a body whose captures are gone.
struct TCall {
  enum { Pending, Running, Done, Abandoned };
  explicit TCall(const std::function<HRESULT()>& body) : Body(&body) {}
  const std::function<HRESULT()>* Body;
  HRESULT Result = ElementNotAvailable;
  std::atomic<int> State{Pending};
  std::atomic<int> Owners{2};
};

void Leave(TCall* call) {
  if (--call->Owners == 0) delete call;
}

LRESULT CALLBACK CallWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != CallMessage) return DefWindowProcW(hwnd, message, wParam, lParam);
  auto* call = reinterpret_cast<TCall*>(lParam);
  int expected = TCall::Pending;
  if (call->State.compare_exchange_strong(expected, TCall::Running)) {
    call->Result = (*call->Body)();
    call->State = TCall::Done;
  }
  Leave(call);
  return 1;
}

void RegisterCallWindowClass() {
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = CallWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = CallWindowClass;
    return RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
}

}  // namespace

TCallWindow::TCallWindow() {
  RegisterCallWindowClass();
  FWindow = CreateWindowExW(0, CallWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                            nullptr);
}

TCallWindow::~TCallWindow() {
  if (FWindow) DestroyWindow(FWindow);
}

HRESULT RunOnWindowThread(HWND window, DWORD thread, const std::function<HRESULT()>& body) {
  if (GetCurrentThreadId() == thread) return body();
  if (!window) return ElementNotAvailable;
  auto* call = new TCall(body);
  DWORD_PTR ran = 0;
  HRESULT result;
  if (SendMessageTimeoutW(window, CallMessage, 0, reinterpret_cast<LPARAM>(call), SMTO_NORMAL, CallTimeoutMs, &ran)) {
    result = call->Result;
  } else {
    const bool timedOut = GetLastError() == ERROR_TIMEOUT;
    int expected = TCall::Pending;
    if (call->State.compare_exchange_strong(expected, TCall::Abandoned)) {
      result = timedOut ? Timeout : ElementNotAvailable;
    } else {
      // Started just as the wait ended: it reads our captures, so it ends first.
      while (call->State != TCall::Done) Sleep(1);
      result = call->Result;
    }
    // A message that never reached the window leaves its share unreleased: a
    // few bytes, rather than a free that could come twice.
  }
  Leave(call);
  return result;
}

}  // namespace uia
