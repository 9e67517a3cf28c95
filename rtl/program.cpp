/*
 * Runs the main body, reports an escaped error, runs the exit procedures, and returns the exit
 * code. Exit procedures, the error box, the module name and the events-ended flag live in one
 * function-local static. Test resets registered by other layers live in a second one.
 * ShowUnhandled writes the text to stderr first, then to the box when one is installed.
 */
#include "rtl/program.h"

#include <cinttypes>
#include <cstdio>
#include <vector>

#include "rtl/format.h"
#include "rtl/user_text.h"

namespace rtl {

const char* const UnhandledErrorTitle = "Erreur d'application";
const char* const ProgramName = "veloria";

namespace {

struct TProgramState {
  struct TExitProc {
    std::function<void()> Procedure;
    const void* Owner;
  };
  std::vector<TExitProc> ExitProcs;
  TUnhandledErrorBox Box;
  std::string ModuleName = "veloria";
  bool EventsEnded = false;
};

TProgramState& State() {
  static TProgramState state;
  return state;
}

std::vector<std::function<void()>>& ProcessStateResets() {
  static std::vector<std::function<void()>> resets;
  return resets;
}

void ShowUnhandled(std::exception_ptr error) {
  const TErrorDescription d = DescribeError(error);
  const std::string text = UnhandledErrorText(d, State().ModuleName);
  std::fprintf(stderr, "%s: %s", UnhandledErrorTitle, text.c_str());
  std::fflush(stderr);
  if (State().Box) {
    try {
      State().Box(UnhandledErrorTitle, text);
    } catch (...) {
      // The box itself failed (no display left): stderr has the text already.
    }
  }
}

}  // namespace

std::string UnhandledErrorText(const TErrorDescription& error, const std::string& moduleName) {
  char address[32];
  // Zero-padded uppercase hex of 16 digits: an address of 0x1a2b gives "0000000000001A2B".
  std::snprintf(address, sizeof address, "%016" PRIXPTR, reinterpret_cast<std::uintptr_t>(error.Address));
  const std::string message = MessageWithFullStop(error.Message, TFullStopRule::UnlessPresent);
  return "Exception " + error.ClassName + " dans le module " + moduleName + " en " + address + ".\n" + message + "\n";
}

int RunProgram(const std::function<void()>& body) {
  InitFormatSettingsFromLocale();
  int exitCode = 0;
  try {
    body();
  } catch (const EEnvironmentError& error) {
    WriteUserText(TUserStream::Error, std::string(ProgramName) + " : " + error.Message() + "\n");
    exitCode = 1;
  } catch (...) {
    ShowUnhandled(std::current_exception());
    exitCode = 1;
  }
  // Set before the exit procedures run, so a timer or sensor event that fires during teardown
  // calls no handler.
  SetProgramEventsEnded(true);
  auto& procs = State().ExitProcs;
  while (!procs.empty()) {
    // The procedure is taken out and popped before it runs. A procedure that adds or removes exit
    // procedures leaves the one running intact, and one it adds runs next.
    auto proc = std::move(procs.back().Procedure);
    procs.pop_back();
    try {
      proc();
    } catch (...) {
      // Only the first error is shown; a later one, or one after an error from the body, just
      // keeps the code at 1.
      if (exitCode == 0) ShowUnhandled(std::current_exception());
      exitCode = 1;
    }
  }
  return exitCode;
}

void AddExitProc(std::function<void()> procedure, const void* owner) {
  State().ExitProcs.push_back({std::move(procedure), owner});
}

void RemoveExitProcs(const void* owner) {
  auto& procs = State().ExitProcs;
  // Every procedure with that owner goes; nullptr as the owner removes all those added without
  // one.
  std::erase_if(procs, [owner](const TProgramState::TExitProc& p) { return p.Owner == owner; });
}
void SetUnhandledErrorBox(TUnhandledErrorBox box) { State().Box = std::move(box); }
void SetModuleName(const std::string& moduleName) { State().ModuleName = moduleName; }
bool ProgramEventsEnded() { return State().EventsEnded; }
void SetProgramEventsEnded(bool ended) { State().EventsEnded = ended; }

void ResetProcessState() {
  SetProgramEventsEnded(false);
  // Puts the separator back to '.', undoing InitFormatSettingsFromLocale.
  FormatSettings = TFormatSettings{};
  for (auto& reset : ProcessStateResets()) reset();
}

bool AddProcessStateReset(std::function<void()> reset) {
  ProcessStateResets().push_back(std::move(reset));
  // Returns a value so that a layer can call it in a namespace-scope initialiser.
  return true;
}

}  // namespace rtl
