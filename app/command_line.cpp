/*
 * Turns the program's arguments into a TCommandLine, then either answers without a window or
 * prepares the window. ParseCommandLine reads the arguments left to right. It resolves long
 * options through FindLongOption, which accepts an exact name or a unique prefix, and reads short
 * clusters letter by letter. It stops at the first help, version or refusal. AnswerWithoutWindow
 * writes the matching text and gives the exit code, and PrepareWindow, called after the main form
 * is created and before Run, turns the night light on through the window's switch.
 */
#include "app/command_line.h"

#include <array>
#include <string_view>

#include "fmx/forms.h"
#include "rtl/program.h"
#include "rtl/user_text.h"
#include "ui/principale.h"

namespace app {

namespace {

enum class TOption { Help, Version, NightLight };

struct TLongOption {
  const char* Name;
  TOption Option;
};

constexpr std::array<TLongOption, 3> LongOptions{{
    {"help", TOption::Help},
    {"version", TOption::Version},
    {"night-light", TOption::NightLight},
}};

// Wraps an argument in guillemets for the French messages, so -x is shown as « -x ».
std::string Quoted(const std::string& text) { return "« " + text + " »"; }

TCommandLine Refused(std::string problem) {
  TCommandLine line;
  line.Action = TStartAction::Refuse;
  line.Problem = std::move(problem);
  return line;
}

// The option a long argument names ("--nig" names --night-light), or a
// refusal.
bool FindLongOption(const std::string& argument, TOption& option, TCommandLine& refusal) {
  const size_t equals = argument.find('=');
  // The name lies between the leading "--" and any '=': for "--night-light=on", '=' sits at index
  // 13 and the name is substr(2, 11), "night-light".
  const std::string name = argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
  std::vector<const TLongOption*> matches;
  for (const TLongOption& o : LongOptions) {
    if (name == o.Name) {
      // An exact name wins over prefix matches collected so far, so a name that is also the prefix
      // of a longer one is never ambiguous.
      matches = {&o};
      break;
    }
    // An empty name, as in "--=x", matches nothing and so is refused as unknown.
    if (!name.empty() && std::string_view(o.Name).starts_with(name)) matches.push_back(&o);
  }
  // No match gives "option inconnue" and several give "option ambiguë", both quoting the argument
  // as typed.
  if (matches.size() != 1) {
    refusal = Refused((matches.empty() ? "option inconnue " : "option ambiguë ") + Quoted(argument));
    return false;
  }
  // The '=' is checked only after the name resolves, so "--he=1" is refused with the full name «
  // --help ».
  if (equals != std::string::npos) {
    refusal = Refused("l'option " + Quoted(std::string("--") + matches[0]->Name) + " ne prend pas d'argument");
    return false;
  }
  option = matches[0]->Option;
  return true;
}

}  // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  TCommandLine line;
  for (const std::string& argument : arguments) {
    // A bare "--" is skipped, not taken as the end of options: the arguments after it are still
    // read as options.
    if (argument == "--") continue;
    if (argument.starts_with("--")) {
      TOption option{};
      TCommandLine refusal;
      if (!FindLongOption(argument, option, refusal)) return refusal;
      if (option == TOption::Help) line.Action = TStartAction::ShowHelp;
      if (option == TOption::Version) line.Action = TStartAction::ShowVersion;
      if (option == TOption::NightLight) line.NightLight = true;
      // Help and version end the reading at once, while the night light lets it go on: "-n --help"
      // gives ShowHelp.
      if (line.Action != TStartAction::Run) return line;
    } else if (argument.size() > 1 && argument[0] == '-') {
      for (char letter : argument.substr(1)) {
        // Each letter of a cluster must be 'n'. For "-nx" the refusal quotes « -x » and returns a
        // fresh line, so the night light set earlier is not kept.
        if (letter != 'n') return Refused("option inconnue " + Quoted(std::string("-") + letter));
        line.NightLight = true;
      }
    } else {
      // Any argument that is not an option is refused.
      return Refused("argument inattendu " + Quoted(argument) + "");
    }
  }
  return line;
}

std::string HelpText() {
  return "Usage : veloria [OPTION]...\n"
         "Ouvre la fenêtre Nuitoscope de l'observateur : torche, veilleuse rouge,\n"
         "position GPS et conditions météo.\n"
         "\n"
         "  -n, --night-light   démarre avec la veilleuse rouge allumée\n"
         "      --help          affiche cette aide et quitte\n"
         "      --version       affiche la version et quitte\n"
         "\n"
         "Une seule fenêtre par session : un second lancement ramène au premier plan\n"
         "la fenêtre déjà ouverte.\n";
}

std::string VersionText() { return std::string(rtl::ProgramName) + " " VELORIA_VERSION "\n"; }

int AnswerWithoutWindow(const TCommandLine& line) {
  switch (line.Action) {
    case TStartAction::ShowHelp:
      rtl::WriteUserText(rtl::TUserStream::Output, HelpText());
      return ExitAnswered;
    case TStartAction::ShowVersion:
      rtl::WriteUserText(rtl::TUserStream::Output, VersionText());
      return ExitAnswered;
    // Refuse leaves the switch to the error path below; main calls this only when Action is not
    // Run.
    case TStartAction::Refuse:
    case TStartAction::Run:
      break;
  }
  rtl::WriteUserText(rtl::TUserStream::Error, std::string(rtl::ProgramName) + " : " + line.Problem +
                                                  " ; « veloria --help » donne les options\n");
  return ExitRefused;
}

void PrepareWindow(fmx::TApplication& application, const TCommandLine& line) {
  // Without the night light no callback is installed and the window starts as usual.
  if (!line.NightLight) return;
  // Through the switch, as a click would: the switch shows on, the handler
  // shows the overlay, and the screen reader reads the switch as checked.
  application.SetBeforeShowMainForm([](fmx::TForm& mainForm) {
    // If the main form is not a TForm1, nothing is switched.
    if (auto* window = dynamic_cast<ui::TForm1*>(&mainForm)) window->swVeilleuse->SetIsChecked(true);
  });
}

}  // namespace app
