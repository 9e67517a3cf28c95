/*
 * Checks rtl::LocaleDecimalSeparator, which gives a named locale's decimal separator as one code
 * point, and rtl::InitFormatSettingsFromLocale, which fills FormatSettings from the user's locale.
 * Tests that need a particular locale skip when it is not installed, except on Windows. Both calls
 * must leave the process locales as they found them. CNumericLocale and PrintedHalf check this by
 * querying LC_NUMERIC and by printing 1.5 through snprintf.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>

#include "rtl/format.h"

namespace {

// Elsewhere, the std::locale constructor throws std::runtime_error for a name the system does not
// know, so a failed construction means the locale is not installed.
bool LocaleAvailable(const std::string& name) {
#if defined(_WIN32)
  // Windows knows every locale by name; skipping there would hide a wrong
  // separator.
  (void)name;
  return true;
#endif
  try {
    std::locale locale(name.c_str());
    return true;
  } catch (const std::runtime_error&) {
    return false;
  }
}

// GTEST_SKIP has to return from the test body itself, which a helper function could not do; hence
// a macro.
#define SKIP_WITHOUT_LOCALE(name) \
  if (!LocaleAvailable(name)) GTEST_SKIP() << "locale " << (name) << " is not generated (tools/install-deps.sh)"

// setlocale with a null name only queries the current LC_NUMERIC name and changes nothing.
std::string CNumericLocale() { return std::setlocale(LC_NUMERIC, nullptr); }

// snprintf follows LC_NUMERIC, so "1.5" shows that the C numeric locale is in effect; a comma
// locale would give "1,5".
std::string PrintedHalf() {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%.1f", 1.5);
  return buffer;
}

TEST(LocaleSeparator, FrenchWritesAComma) {
  SKIP_WITHOUT_LOCALE("fr_FR.UTF-8");
  EXPECT_EQ(rtl::LocaleDecimalSeparator("fr_FR.UTF-8"), U',');
}

TEST(LocaleSeparator, EnglishAndCWriteAFullStop) {
  EXPECT_EQ(rtl::LocaleDecimalSeparator("C"), U'.');
  SKIP_WITHOUT_LOCALE("en_US.UTF-8");
  EXPECT_EQ(rtl::LocaleDecimalSeparator("en_US.UTF-8"), U'.');
}

// An unknown name or a null pointer gives the full stop rather than an error.
TEST(LocaleSeparator, UnknownOrMissingLocaleGivesAFullStop) {
  EXPECT_EQ(rtl::LocaleDecimalSeparator("xx_NOWHERE.UTF-8"), U'.');
  EXPECT_EQ(rtl::LocaleDecimalSeparator("not a locale at all"), U'.');
  EXPECT_EQ(rtl::LocaleDecimalSeparator(nullptr), U'.');
}

TEST(LocaleSeparator, MultiByteSeparatorIsOneCharacter) {
#if defined(_WIN32)
  GTEST_SKIP() << "Windows' locale data give no locale a separator beyond ASCII (ps-AF writes a comma)";
#endif
  SKIP_WITHOUT_LOCALE("ps_AF");
  EXPECT_EQ(rtl::LocaleDecimalSeparator("ps_AF"), U'\u066B');
}

// fr_FR.UTF-8 is read here even where it is missing, because only the side effects are checked.
TEST(LocaleSeparator, ReadingALocaleLeavesTheProcessLocalesAlone) {
  std::string before = CNumericLocale();
  std::locale global;
  rtl::LocaleDecimalSeparator("fr_FR.UTF-8");
  rtl::LocaleDecimalSeparator("xx_NOWHERE.UTF-8");
  EXPECT_EQ(CNumericLocale(), before);
  EXPECT_TRUE(std::locale() == global);
}

class UserLocale : public ::testing::Test {
protected:
  void TearDown() override { rtl::FormatSettings = FSaved; }
  rtl::TFormatSettings FSaved = rtl::FormatSettings;
};

// Whatever locale the user has, Init must leave LC_NUMERIC at "C" afterwards.
TEST_F(UserLocale, InitLeavesTheCNumericLocaleBehind) {
  rtl::InitFormatSettingsFromLocale();
  EXPECT_EQ(CNumericLocale(), "C");
  EXPECT_EQ(PrintedHalf(), "1.5");
}

// Run by the LocaleFromEnvironment.* entries of CMakeLists.txt, which set
// LC_ALL, LC_NUMERIC and LANG, the separator expected and the locales needed
// (colon-separated); skipped in a plain run.
TEST_F(UserLocale, EnvironmentChoosesTheSeparator) {
  const char* expected = std::getenv("VELORIA_EXPECTED_SEPARATOR");
  if (!expected) GTEST_SKIP() << "needs the environment of a LocaleFromEnvironment test";
  if (const char* required = std::getenv("VELORIA_REQUIRED_LOCALES")) {
    std::istringstream names(required);
    // The list is split on colons; empty pieces, from a doubled or trailing colon, are skipped.
    for (std::string name; std::getline(names, name, ':');)
      if (!name.empty()) SKIP_WITHOUT_LOCALE(name);
  }
  // A '?' placed first shows that Init really wrote the separator, not that it was already right.
  rtl::FormatSettings.DecimalSeparator = U'?';
  rtl::InitFormatSettingsFromLocale();
  EXPECT_EQ(rtl::Utf8(rtl::FormatSettings.DecimalSeparator), expected);
  EXPECT_EQ(rtl::Format("%3.2f", 1234.5678), std::string("1234") + expected + "57");
  EXPECT_EQ(CNumericLocale(), "C");
  EXPECT_EQ(PrintedHalf(), "1.5");
}

}  // namespace
