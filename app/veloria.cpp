// The main module: reads the command line, then starts the application with
// its one window.

#include <string>
#include <vector>

#include "app/command_line.h"
#include "fmx/forms.h"
#include "rtl/program.h"
#include "ui/principale.h"

int main(int argc, char** argv) {
  const app::TCommandLine line = app::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (line.Action != app::TStartAction::Run) return app::AnswerWithoutWindow(line);
  return rtl::RunProgram([&line] {
    fmx::Application->Initialize();
    fmx::Application->CreateForm(ui::Form1);
    app::PrepareWindow(*fmx::Application, line);
    fmx::Application->Run();
  });
}
