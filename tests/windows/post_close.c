/* Not part of the program: asks the top-level window of a title ("Veloria"
   by default) to close with WM_CLOSE, as its close button would; exits 1
   when there is no such window. For the Windows end-to-end tests and the
   start-up benchmark.   veloria-post-close.exe [TITLE] */
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  HWND window = FindWindowW(NULL, argc > 1 ? argv[1] : L"Veloria");
  if (!window) return 1;
  return PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : 1;
}
