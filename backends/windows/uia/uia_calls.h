#pragma once
// Brings a provider call to the window's thread. UI Automation on Windows
// calls a server-side provider on the thread of its window; wine's calls
// come on COM's own threads instead, and the tree may only be read on the
// window's. A hidden message window of the bridge takes the call as a sent
// message, so the calling thread waits, bounded, and the window's thread
// never does.

#include <windows.h>

#include <functional>

namespace uia {

class TCallWindow {
public:
  // On the window's thread.
  TCallWindow();
  ~TCallWindow();
  TCallWindow(const TCallWindow&) = delete;
  TCallWindow& operator=(const TCallWindow&) = delete;

  HWND Handle() const { return FWindow; }

private:
  HWND FWindow = nullptr;
};

// Runs body on the thread of window (at once when already there) and returns
// its result; UIA_E_ELEMENTNOTAVAILABLE once the window is gone, UIA_E_TIMEOUT
// when its thread does not answer in time.
HRESULT RunOnWindowThread(HWND window, DWORD thread, const std::function<HRESULT()>& body);

}  // namespace uia
