/*
 * Checks ParseCommandLine against a table of argument lists, each row giving the expected action,
 * night-light flag and French problem text, and runs each row as its own parameterized test named
 * after the row. A separate test checks the exact version line, that the help text starts with its
 * usage line, and that it mentions every option.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using app::ParseCommandLine;
using app::TStartAction;

// One row: the arguments passed and the expected TCommandLine fields; Problem is empty in every
// row whose Action is not Refuse.
struct TCase {
  const char* Name;
  std::vector<std::string> Arguments;
  TStartAction Action;
  bool NightLight;
  const char* Problem;  // for Refuse
};

// The rows fix the rules: short letters may be bundled, a long option may be shortened to a unique
// prefix, the first argument that decides the action wins so later ones go unread, and a value
// after '=' is refused for a flag.
const TCase Cases[] = {
    {"NoArgumentRunsAsAlways", {}, TStartAction::Run, false, ""},
    {"ShortNightLight", {"-n"}, TStartAction::Run, true, ""},
    {"LongNightLight", {"--night-light"}, TStartAction::Run, true, ""},
    {"RepeatedNightLight", {"-nn", "--night-light"}, TStartAction::Run, true, ""},
    {"DoubleDashEndsNothingToRead", {"--", "-n"}, TStartAction::Run, true, ""},
    {"Help", {"--help"}, TStartAction::ShowHelp, false, ""},
    {"Version", {"--version"}, TStartAction::ShowVersion, false, ""},
    {"UniquePrefixNamesTheOption", {"--vers"}, TStartAction::ShowVersion, false, ""},
    {"PrefixOfNightLight", {"--night"}, TStartAction::Run, true, ""},
    {"FirstDecisiveArgumentWins", {"--version", "--bogus"}, TStartAction::ShowVersion, false, ""},
    {"RefusalBeforeHelpWins", {"--bogus", "--help"}, TStartAction::Refuse, false, "option inconnue « --bogus »"},
    {"UnknownLongOption", {"--bogus"}, TStartAction::Refuse, false, "option inconnue « --bogus »"},
    {"UnknownShortOption", {"-x"}, TStartAction::Refuse, false, "option inconnue « -x »"},
    {"UnknownLetterAmongShortOptions", {"-nh"}, TStartAction::Refuse, false, "option inconnue « -h »"},
    {"ValueGivenToAFlag", {"--night-light=1"}, TStartAction::Refuse, false,
     "l'option « --night-light » ne prend pas d'argument"},
    {"ValueGivenToAShortenedFlag", {"--nig=on"}, TStartAction::Refuse, false,
     "l'option « --night-light » ne prend pas d'argument"},
    {"AFileName", {"carte.png"}, TStartAction::Refuse, false, "argument inattendu « carte.png »"},
    {"ALoneDash", {"-"}, TStartAction::Refuse, false, "argument inattendu « - »"},
    {"EmptyLongName", {"--="}, TStartAction::Refuse, false, "option inconnue « --= »"},
};

// Lets gtest print a row by its Name in failure messages instead of dumping its bytes.
void PrintTo(const TCase& c, std::ostream* os) { *os << c.Name; }

class CommandLine : public ::testing::TestWithParam<TCase> {};

TEST_P(CommandLine, ReadsLikeAGnuProgram) {
  const TCase& c = GetParam();
  const app::TCommandLine line = ParseCommandLine(c.Arguments);
  EXPECT_EQ(line.Action, c.Action);
  EXPECT_EQ(line.NightLight, c.NightLight);
  EXPECT_EQ(line.Problem, c.Problem);
}

// Test names come from Name, so each Name must be a valid, unique identifier.
INSTANTIATE_TEST_SUITE_P(Arguments, CommandLine, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<TCase>& info) { return std::string(info.param.Name); });

TEST(CommandLineAnswers, VersionIsOneLineAndHelpNamesEveryOption) {
  EXPECT_EQ(app::VersionText(), "veloria 1.0.0\n");
  const std::string help = app::HelpText();
  for (const char* option : {"-n, --night-light", "--help", "--version"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
  // rfind from position 0 checks only for a prefix: it returns 0 exactly when help starts with the
  // usage line.
  EXPECT_EQ(help.rfind("Usage : veloria", 0), 0u);
}

}  // namespace
