#pragma once
// The program's command line, GNU style: --help and --version answer
// without a window (nor a display), an option the program does not know is
// refused in one line, and -n/--night-light starts the window with the red
// night light on. Without any argument the program starts as it always has.

#include <string>
#include <vector>

namespace fmx {
class TApplication;
}

namespace app {

enum class TStartAction { Run, ShowHelp, ShowVersion, Refuse };

struct TCommandLine {
  TStartAction Action = TStartAction::Run;
  bool NightLight = false;
  // For Refuse: what is wrong, in one line without the program's name.
  std::string Problem;
};

// arguments: argv without the program's own name. Read from left to right;
// the first --help, --version or refused argument decides. A long option
// may be shortened to any prefix that names one option only.
TCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

std::string HelpText();
std::string VersionText();

// Exit codes of the answers given without a window.
inline constexpr int ExitAnswered = 0;
inline constexpr int ExitRefused = 2;

// Writes the answer for ShowHelp, ShowVersion or Refuse to the user (help
// and version on the output, a refusal on the error stream) and gives the
// exit code.
int AnswerWithoutWindow(const TCommandLine& line);

// What the command line asks of the window, put in place before its first
// frame.
void PrepareWindow(fmx::TApplication& application, const TCommandLine& line);

}  // namespace app
