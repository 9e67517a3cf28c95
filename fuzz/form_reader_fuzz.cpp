// Fuzzes the form-description reader the way the program uses it: each input
// takes the place of TForm1's embedded description, and the whole window is
// built by the application object on the headless platform, shown (and
// painted, in the painting build), then torn down as the program's end does.
// A description the reader refuses must unwind cleanly, with no leak.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "backends/headless/headless_platform.h"
#include "fmx/forms.h"
#include "rtl/exception.h"
#include "rtl/resources.h"
#include "sensors/sensor_manager.h"
#include "ui/principale.h"

namespace {

// Far past the real description (under 10 kB); larger inputs only slow the
// search down.
constexpr std::size_t LargestInput = 64 * 1024;

void BuildAndTearDown(const std::uint8_t* data, std::size_t size) {
  rtl::RegisterResource("TForm1", {data, size});
  sensors::TSensorManager::Current().ResetForTesting();
  headless::THeadlessPlatform platform;
  fmx::TApplication app{nullptr};
  ui::TForm1* form = nullptr;
  app.Initialize();
  app.CreateForm(form);
  platform.SetRunScript([](headless::THeadlessPlatform& p) {
#ifdef VELORIA_FUZZ_PAINT
    if (headless::THeadlessWindow* window = p.MainWindow()) window->Render();
#else
    (void)p;
#endif
  });
  try {
    app.Run();
  } catch (const rtl::Exception&) {
    // A refused description: the program shows it and ends.
  }
  app.DestroyForms();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > LargestInput) return -1;
  BuildAndTearDown(data, size);
  return 0;
}
