/* Not part of the program: asks the top-level window titled "Veloria" to
   close with WM_CLOSE, as its close button would; exits 1 when there is no
   such window. For the Windows end-to-end tests. */
#include <windows.h>

int main(void) {
  HWND window = FindWindowW(L"VeloriaForm", L"Veloria");
  if (!window) return 1;
  return PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : 1;
}
