#include "backends/windows/win32/console_text.h"

#include <windows.h>

#include "backends/windows/direct2d/d2d_factories.h"

namespace win32 {

namespace {

std::wstring WithWindowsLineBreaks(const std::string& text) {
  std::string crlf;
  for (char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return win_d2d::Widen(crlf);
}

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

bool WriteToConsole(HANDLE console, const std::string& text) {
  const std::wstring wide = WithWindowsLineBreaks(text);
  DWORD written = 0;
  return WriteConsoleW(console, wide.c_str(), static_cast<DWORD>(wide.size()), &written, nullptr) != 0;
}

// A file or a pipe: the UTF-8 bytes, as a command-line program writes them.
bool WriteToHandle(HANDLE handle, const std::string& text) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || GetFileType(handle) == FILE_TYPE_UNKNOWN) return false;
  if (IsConsole(handle)) return WriteToConsole(handle, text);
  DWORD written = 0;
  return WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) != 0;
}

bool WriteToParentConsole(const std::string& text) {
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return false;
  HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (console == INVALID_HANDLE_VALUE) return false;
  // The shell has printed its prompt already (it does not wait for a GUI
  // program): the answer starts on a line of its own.
  const bool written = WriteToConsole(console, "\n" + text);
  CloseHandle(console);
  return written;
}

}  // namespace

void WriteToConsoleOrBox(rtl::TUserStream stream, const std::string& text) {
  const bool error = stream == rtl::TUserStream::Error;
  if (WriteToHandle(GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE), text)) return;
  if (WriteToParentConsole(text)) return;
  MessageBoxW(nullptr, WithWindowsLineBreaks(text).c_str(), L"Veloria",
              MB_OK | (error ? MB_ICONERROR : MB_ICONINFORMATION));
}

}  // namespace win32
