#include "backends/windows/win32/single_instance.h"

#include <windows.h>

#include "backends/windows/win32/win32_window.h"

namespace win32 {

namespace {

// "Local\" keeps it to this user session: another user logged on to the
// same machine runs a window of their own.
const wchar_t* const MutexName = L"Local\\org.veloria.Veloria";
constexpr int WindowWaitSteps = 100;
constexpr DWORD WindowWaitStepMs = 50;

// The form window that no other window owns: the main window, not one of
// its dialogs.
HWND FindMainWindow() {
  HWND found = nullptr;
  EnumWindows(
      [](HWND window, LPARAM result) -> BOOL {
        wchar_t name[64];
        if (GetClassNameW(window, name, 64) == 0 || lstrcmpW(name, FormWindowClass) != 0) return TRUE;
        if (GetWindow(window, GW_OWNER) != nullptr || !IsWindowVisible(window)) return TRUE;
        *reinterpret_cast<HWND*>(result) = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

void BringForward(HWND mainWindow) {
  if (IsIconic(mainWindow)) ShowWindow(mainWindow, SW_RESTORE);
  // A dialog open over it (an error message) comes forward with it.
  SetForegroundWindow(GetLastActivePopup(mainWindow));
}

}  // namespace

TSingleInstance::~TSingleInstance() {
  if (FMutex) CloseHandle(FMutex);
}

bool TSingleInstance::HandOver() {
  if (FMutex) return false;
  FMutex = CreateMutexW(nullptr, FALSE, MutexName);
  if (!FMutex || GetLastError() != ERROR_ALREADY_EXISTS) return false;
  for (int step = 0; step < WindowWaitSteps; ++step) {
    if (HWND mainWindow = FindMainWindow()) {
      BringForward(mainWindow);
      return true;
    }
    Sleep(WindowWaitStepMs);
  }
  return false;
}

}  // namespace win32
