/*
 * Checks how the application starts and stops around its event loop, and how errors reach the
 * user. Simulated sensors log their start and stop calls as markers for the form's creation and
 * destruction. rtl::RunProgram runs CreateForm and Run as a program's main would and returns the
 * exit code. An error while creating the form, from a sensor service or a malformed description,
 * takes the fatal path: one dialog and exit code 1. Errors raised by event handlers are shown, and
 * the loop goes on. Two small forms, registered with their fields, methods and text descriptions
 * during static initialisation, are used to raise handler and description errors.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "rtl/resources.h"
#include "tests/ui/window_harness.h"

namespace {

using headless::TSimulatedEnvironmentalSensor;
using headless::TSimulatedLocationSensor;
using sensors::TCustomEnvironmentalSensor;
using uitest::TWindowHarness;
using TProp = TCustomEnvironmentalSensor::TProperty;

TEST(Lifecycle, FormCreateRunsBeforeTheWindowShowsAndFormDestroyOnceAfterTheLoop) {
  TWindowHarness h;
  auto* air = h.Sensors->Add<TSimulatedEnvironmentalSensor>(
      TCustomEnvironmentalSensor::TProperties{TProp::Temperature});
  std::vector<std::string> log;
  // The air sensor's start marks FormCreate. A window count of 0 here shows the form was built
  // before any window existed.
  air->Calls().OnStart = [&] {
    log.push_back("FormCreate, windows: " + std::to_string(h.Platform.CreatedWindowCount()));
  };
  // Its stop marks FormDestroy, which must see the loop already ended and all 39 components still
  // present.
  air->Calls().OnStop = [&] {
    log.push_back("FormDestroy, loop ended: " + std::to_string(rtl::ProgramEventsEnded()) +
                  ", components: " + std::to_string(h.Form->ComponentCount()));
  };
  h.Run([&](headless::THeadlessWindow& window) {
    log.push_back("running");
    EXPECT_EQ(window.Caption(), "Veloria");
    EXPECT_EQ(window.ClientSize(), (fmx::TSizeF{401, 568}));
    EXPECT_EQ(h.Form->ComponentCount(), 39);
    // Everything is off at start.
    for (fmx::TSwitch* sw : {h.Form->swTorche, h.Form->swVeilleuse, h.Form->swGPS, h.Form->swMeteo})
      EXPECT_FALSE(sw->IsChecked());
    EXPECT_FALSE(h.Form->veilleuse->Visible());
    EXPECT_FALSE(h.Form->Timer1->Enabled());
    EXPECT_FALSE(h.Form->LocationSensor->Active());
  });
  EXPECT_EQ(log, (std::vector<std::string>{"FormCreate, windows: 0", "running",
                                           "FormDestroy, loop ended: 1, components: 39"}));
}

TEST(Lifecycle, NoTimerTickOrPositionReachesTheWindowAfterTheLoop) {
  TWindowHarness h;
  auto* gps = h.Sensors->Add<TSimulatedLocationSensor>();
  auto* air = h.Sensors->Add<TSimulatedEnvironmentalSensor>(
      TCustomEnvironmentalSensor::TProperties{TProp::Temperature});
  air->Set(20, NAN, NAN);
  ui::TForm1* form = nullptr;
  // The second callable runs once the event loop has ended; the form's pointer was saved in form
  // during the body.
  h.Run(
      [&](headless::THeadlessWindow& window) {
        form = h.Form;
        TWindowHarness::ClickOn(window, *h.Form->swGPS);
        TWindowHarness::ClickOn(window, *h.Form->swMeteo);
      },
      [&] {
        const int readsBefore = air->Calls().Reads;
        // With the components alive, advancing 3000 ms and sending a position would reach the air
        // sensor and the labels. The read count and both labels must stay unchanged.
        h.Platform.Loop().AdvanceTime(3000);
        gps->Report(48.8566, 2.3522, 35);
        h.Platform.Loop().RunQueued();
        EXPECT_EQ(air->Calls().Reads, readsBefore);
        EXPECT_EQ(form->lblTemperature->Text(), "");
        EXPECT_EQ(form->lblLatitude->Text(), "");
      });
  // The switches were left on: shutdown neither stops the GPS nor the timer
  // by itself, but the destroyed components leave nothing behind.
  EXPECT_EQ(gps->Calls.Stops, 0);
  // No timeout remains registered on the loop once the components are gone.
  EXPECT_EQ(h.Platform.Loop().ActiveTimeouts(), 0u);
}

// A window that fails to be created ends the process through the run-time's
// box, with exit code 1 and without FormDestroy.
TEST(Lifecycle, AnErrorInFormCreateShowsTheBoxAndExitsWithOne) {
  TWindowHarness h;
  auto* air = h.Sensors->Add<TSimulatedEnvironmentalSensor>(
      TCustomEnvironmentalSensor::TProperties{TProp::Temperature});
  h.Sensors->SetFailure([] { throw rtl::EInvalidOperation("Service des capteurs indisponible"); });
  // A non-null value that is never dereferenced, so the later nullptr check proves CreateForm
  // wrote the pointer back on failure.
  ui::TForm1* form = reinterpret_cast<ui::TForm1*>(1);
  const int exitCode = rtl::RunProgram([&] {
    h.App.CreateForm(form);
    h.App.Run();
  });
  EXPECT_EQ(exitCode, 1);
  EXPECT_EQ(form, nullptr);
  // The air sensor was never stopped, matching the absence of FormDestroy.
  EXPECT_EQ(air->Calls().Stops, 0);
  ASSERT_EQ(h.Platform.ModalLog().size(), 1u);
  EXPECT_EQ(h.Platform.ModalLog()[0].Caption, "Erreur d'application");
  // The dialog names the exception class and the module, then a 16-digit hexadecimal address, then
  // the message with a full stop added.
  EXPECT_TRUE(std::regex_match(h.Platform.ModalLog()[0].Text,
                               std::regex("Exception EInvalidOperation dans le module veloria en [0-9A-F]{16}\\.\n"
                                          "Service des capteurs indisponible\\.\n")))
      << h.Platform.ModalLog()[0].Text;
  // No main window was ever made.
  for (auto* w : h.Platform.Windows()) EXPECT_NE(w->Kind(), fmx::TWindowKind::Main);
}

// A small form of its own for the errors of handlers and of descriptions.
class TProbeForm : public fmx::TForm {
public:
  using fmx::TForm::TForm;
  // Bound by the registration below to the description's Ticker timer when the form is read.
  fmx::TTimer* Ticker = nullptr;
  int Destroyed = 0;
  std::function<void()> OnTick;
  // The timer's OnTimer handler. Each tick calls the test's OnTick, which raises the case's error.
  void TickerTimer(rtl::TObject*) {
    if (OnTick) OnTick();
  }
  void ProbeDestroy(rtl::TObject*) { ++Destroyed; }
};

// Registers the class under its name and parent name, with the field and the two handlers the
// description refers to. The comma operator makes the whole expression true, so it can initialise
// a namespace-scope constant and the registration runs during static initialisation.
const bool probeRegistered = (rtl::TRegisterClass<TProbeForm>("TProbeForm", "TForm")
                                  .Field("Ticker", &TProbeForm::Ticker)
                                  .Method<rtl::TNotifyEvent>("TickerTimer", &TProbeForm::TickerTimer)
                                  .Method<rtl::TNotifyEvent>("ProbeDestroy", &TProbeForm::ProbeDestroy),
                              true);
// The probe form's description: a 100 ms timer whose ticks go to TickerTimer, and a destroy
// handler.
const bool probeDescribed = rtl::RegisterResource("TProbeForm", [] {
  static const std::string text =
      "object Probe: TProbeForm\n"
      "  Caption = 'Sonde'\n"
      "  OnDestroy = ProbeDestroy\n"
      "  object Ticker: TTimer\n"
      "    Interval = 100\n"
      "    OnTimer = TickerTimer\n"
      "  end\n"
      "end\n";
  return rtl::TResourceBytes(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}());

// One kind of error: its name, the callable that raises it, and the dialog texts expected over
// both ticks.
struct THandlerErrorCase {
  const char* Name;
  std::function<void()> Raise;
  std::vector<std::string> Dialogs;
};

// ctest names each case after how it prints: by its name, not its bytes.
void PrintTo(const THandlerErrorCase& c, std::ostream* out) { *out << c.Name; }

class HandlerErrors : public ::testing::TestWithParam<THandlerErrorCase> {};

TEST_P(HandlerErrors, GoToTheDialogAndTheLoopGoesOn) {
  TWindowHarness h;
  TProbeForm* probe = nullptr;
  int ticks = 0;
  // CreateForm fills probe before the run script starts, so the script can hook OnTick on the live
  // form.
  h.App.CreateForm(probe);
  h.Platform.SetRunScript([&](headless::THeadlessPlatform& p) {
    probe->OnTick = [&] {
      ++ticks;
      GetParam().Raise();
    };
    // With a 100 ms interval, 250 ms gives ticks at 100 and 200. That makes two ticks and, for
    // errors that show, two dialogs.
    p.Loop().AdvanceTime(250);
  });
  h.App.Run();
  EXPECT_EQ(ticks, 2);  // the loop went on after the first error
  std::vector<std::string> shown;
  for (auto& record : h.Platform.ModalLog()) shown.push_back(record.Text);
  EXPECT_EQ(shown, GetParam().Dialogs);
  h.App.DestroyForms();
}

// EAbort shows no dialog. Other messages get a full stop unless they already end with one or with
// other punctuation, as "Quoi ?!" shows. A std::runtime_error is shown the same way.
INSTANTIATE_TEST_SUITE_P(
    Kinds, HandlerErrors,
    ::testing::Values(
        THandlerErrorCase{"Abort", [] { throw rtl::EAbort("silence"); }, {}},
        THandlerErrorCase{"Message",
                          [] { throw rtl::Exception("Flash n'existe pas sur ce périphérique"); },
                          {"Flash n'existe pas sur ce périphérique.", "Flash n'existe pas sur ce périphérique."}},
        THandlerErrorCase{"EndsWithFullStop", [] { throw rtl::Exception("Fini."); }, {"Fini.", "Fini."}},
        THandlerErrorCase{"EndsWithPunctuationBeforeTheFullStop", [] { throw rtl::Exception("Quoi ?!"); },
                          {"Quoi ?!", "Quoi ?!"}},
        THandlerErrorCase{"StandardError", [] { throw std::runtime_error("panne"); }, {"panne.", "panne."}}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace

namespace {

// A form whose description names a property its label does not have.
class TBrokenForm : public fmx::TForm {
public:
  using fmx::TForm::TForm;
  fmx::TLabel* Caption1 = nullptr;
  int Destroyed = 0;
  void BrokenDestroy(rtl::TObject*) { ++Destroyed; }
};

// Same registration pattern as the probe form. The description's fifth line sets Colour, and the
// error text must name both that line and the property.
const bool brokenRegistered = (rtl::TRegisterClass<TBrokenForm>("TBrokenForm", "TForm")
                                   .Field("Caption1", &TBrokenForm::Caption1)
                                   .Method<rtl::TNotifyEvent>("BrokenDestroy", &TBrokenForm::BrokenDestroy),
                               true);
const bool brokenDescribed = rtl::RegisterResource("TBrokenForm", [] {
  static const std::string text =
      "object Broken: TBrokenForm\n"
      "  OnDestroy = BrokenDestroy\n"
      "  object Caption1: TLabel\n"
      "    Text = 'Bonjour'\n"
      "    Colour = xFFFFFFFF\n"
      "  end\n"
      "end\n";
  return rtl::TResourceBytes(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}());

TEST(Lifecycle, AMalformedDescriptionTakesTheFatalPathWithoutShowingAWindow) {
  TWindowHarness h;
  TBrokenForm* broken = nullptr;
  const int exitCode = rtl::RunProgram([&] {
    h.App.CreateForm(broken);
    h.App.Run();
  });
  EXPECT_EQ(exitCode, 1);
  EXPECT_EQ(broken, nullptr);
  ASSERT_EQ(h.Platform.ModalLog().size(), 1u);
  const std::string& text = h.Platform.ModalLog()[0].Text;
  EXPECT_NE(text.find("Exception EReadError"), std::string::npos) << text;
  EXPECT_NE(text.find("ligne 5"), std::string::npos) << text;
  EXPECT_NE(text.find("Colour"), std::string::npos) << text;
  for (auto* w : h.Platform.Windows()) EXPECT_NE(w->Kind(), fmx::TWindowKind::Main);
}

}  // namespace
