// The main module: starts the application with its one window.

#include "fmx/forms.h"
#include "rtl/program.h"
#include "ui/principale.h"

int main() {
  return rtl::RunProgram([] {
    fmx::Application->Initialize();
    fmx::Application->CreateForm(ui::Form1);
    fmx::Application->Run();
  });
}
