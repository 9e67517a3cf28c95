#pragma once
// Where a Windows GUI program's answers to the command line go (--help,
// --version, a refused option, a start that cannot happen): a program of
// the GUI subsystem gets no console of its own. In this order:
//   1. the standard handle the caller gave (redirected to a file or a pipe,
//      or a console the process shares), written as it is;
//   2. the console of the process that started it (cmd, PowerShell), found
//      with AttachConsole(ATTACH_PARENT_PROCESS);
//   3. started from Explorer or a shortcut: a message box.

#include <string>

#include "rtl/user_text.h"

namespace win32 {

void WriteToConsoleOrBox(rtl::TUserStream stream, const std::string& text);

}  // namespace win32
