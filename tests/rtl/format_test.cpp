/*
 * Checks rtl::FormatFixed and rtl::Format against fixed expected strings. The TNumberCase rows all
 * run through one test body that calls FormatFixed with a value, a count of decimals and a
 * separator. The rows cover rounding, signed zero, NaN and infinity, and the separator. The
 * remaining tests cover huge values, the accepted range of decimals, the process-wide separator
 * that Format reads, padding by width, and the format strings refused with EConvertError. Fixtures
 * that change rtl::FormatSettings copy it when they are built and restore it in TearDown, so a
 * changed separator never reaches a later test.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include "rtl/exception.h"
#include "rtl/format.h"

namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// One row: the value, the digits wanted after the separator, the separator as a single code point,
// and the exact UTF-8 text expected.
struct TNumberCase {
  double Value;
  int Decimals;
  char32_t Separator;
  const char* Expected;
};

// gtest finds this overload by argument-dependent lookup and uses it to name a failing row; the
// separator is left out of the printout.
void PrintTo(const TNumberCase& c, std::ostream* os) {
  *os << c.Value << " to " << c.Decimals << " decimals gives " << c.Expected;
}

class FormatNumberText : public ::testing::TestWithParam<TNumberCase> {};

TEST_P(FormatNumberText, MatchesTheReadoutRules) {
  const TNumberCase& c = GetParam();
  EXPECT_EQ(rtl::FormatFixed(c.Value, c.Decimals, c.Separator), c.Expected)
      << "value " << c.Value << " with " << c.Decimals << " decimals";
}

// 0.125, 0.375, 0.625 and 2.5 are exact in binary, so they are true ties and go away from zero.
// The other rows follow the exact stored double, so rounding a short decimal form such as 1.005 to
// 1.01 would fail. 99.995 and 999.999 show the carry running into a new integer digit.
INSTANTIATE_TEST_SUITE_P(
    RoundsHalfAwayFromZeroOnTheExactValue, FormatNumberText,
    ::testing::Values(TNumberCase{0.125, 2, U'.', "0.13"}, TNumberCase{-0.125, 2, U'.', "-0.13"},
                      TNumberCase{0.375, 2, U'.', "0.38"}, TNumberCase{0.625, 2, U'.', "0.63"},
                      TNumberCase{2.5, 0, U'.', "3"}, TNumberCase{-2.5, 0, U'.', "-3"},
                      // Written below the half-way point in binary.
                      TNumberCase{1.005, 2, U'.', "1.00"}, TNumberCase{2.675, 2, U'.', "2.67"},
                      TNumberCase{9.995, 2, U'.', "9.99"}, TNumberCase{1.115, 2, U'.', "1.11"},
                      // Written above it.
                      TNumberCase{0.005, 2, U'.', "0.01"}, TNumberCase{-0.005, 2, U'.', "-0.01"},
                      TNumberCase{99.995, 2, U'.', "100.00"}, TNumberCase{-9.999, 2, U'.', "-10.00"},
                      TNumberCase{999.999, 2, U'.', "1000.00"}));

// -0.004 rounds to 0.00 and prints no sign, while -0.006 rounds to -0.01 and keeps it. Negative
// zero and the smallest normal and subnormal doubles follow the same rule.
INSTANTIATE_TEST_SUITE_P(
    PrintsNoMinusOnAZeroResult, FormatNumberText,
    ::testing::Values(TNumberCase{-0.004, 2, U'.', "0.00"}, TNumberCase{-0.006, 2, U'.', "-0.01"},
                      TNumberCase{-0.0, 2, U'.', "0.00"}, TNumberCase{0.0, 2, U'.', "0.00"},
                      TNumberCase{-0.4, 0, U'.', "0"}, TNumberCase{-DBL_MIN, 2, U'.', "0.00"},
                      TNumberCase{DBL_MIN, 2, U'.', "0.00"},
                      TNumberCase{-std::numeric_limits<double>::denorm_min(), 2, U'.', "0.00"}));

// NaN prints NAN whatever its sign bit, infinity keeps its sign, and neither uses the separator.
INSTANTIATE_TEST_SUITE_P(
    WritesSpecialValuesInCapitals, FormatNumberText,
    ::testing::Values(TNumberCase{NaN, 2, U'.', "NAN"}, TNumberCase{-NaN, 2, U'.', "NAN"},
                      TNumberCase{Inf, 2, U'.', "INF"}, TNumberCase{-Inf, 2, U'.', "-INF"},
                      TNumberCase{-Inf, 2, U',', "-INF"}));

// U+066B takes two bytes in UTF-8 and is written as one character. 0.1 to 20 places gives the
// digits of the exact binary value, 0.10000000000000000555, rather than trailing zeros.
INSTANTIATE_TEST_SUITE_P(
    UsesTheGivenSeparatorWithoutGrouping, FormatNumberText,
    ::testing::Values(TNumberCase{1234.5678, 2, U'.', "1234.57"}, TNumberCase{1234.5678, 2, U',', "1234,57"},
                      TNumberCase{-48.8566, 2, U',', "-48,86"}, TNumberCase{12.3, 2, U'\u066B', "12\u066B30"},
                      TNumberCase{12.3, 0, U',', "12"}, TNumberCase{0.1, 20, U'.', "0.10000000000000000555"}));

// Every integer digit of the stored double is written, with no exponent form.
TEST(FormatExtremes, HugeValuesPrintEveryIntegerDigit) {
  EXPECT_EQ(rtl::FormatFixed(1e300, 2, U'.'),
            "10000000000000000525047602552044202487044685811081591549158541155118024579889081957863713750804478640437"
            "04443832883878176942523235360430575644792184786706982848387200926575803737830233794788090059368953234970"
            "799945081119038967640880074652742780142494579258788820056842838115669472196386865459400540160.00");
  std::string max = rtl::FormatFixed(-DBL_MAX, 2, U'.');
  // DBL_MAX has 309 integer digits, so the sign, the digits and ".00" make 313 characters.
  EXPECT_EQ(max.size(), 1u + 309u + 3u);
  EXPECT_EQ(max.substr(0, 8), "-1797693");
  EXPECT_EQ(max.substr(max.size() - 3), ".00");
}

// denorm_min is 2^-1074, whose exact decimal expansion has 1074 digits after the point. So 1074 is
// the widest count still accepted, 1075 is refused, and so is any negative count.
TEST(FormatExtremes, DecimalsOutsideTheExactRangeAreRefused) {
  EXPECT_THROW(rtl::FormatFixed(1.0, -1, U'.'), rtl::EConvertError);
  EXPECT_THROW(rtl::FormatFixed(1.0, 1075, U'.'), rtl::EConvertError);
  std::string tiny = rtl::FormatFixed(std::numeric_limits<double>::denorm_min(), 1074, U'.');
  EXPECT_EQ(tiny.substr(tiny.size() - 10), "3447265625");
}

class FormatWithSettings : public ::testing::Test {
protected:
  // FSaved is filled when the fixture is built, before the test body runs, so TearDown puts back
  // the settings in force before any change the test made.
  void TearDown() override { rtl::FormatSettings = FSaved; }
  rtl::TFormatSettings FSaved = rtl::FormatSettings;
};

// Format reads FormatSettings.DecimalSeparator on each call, so switching it between two calls
// takes effect at once; -0.125 still rounds away from zero to -0,13.
TEST_F(FormatWithSettings, FormatUsesTheProcessSeparator) {
  rtl::FormatSettings.DecimalSeparator = U',';
  EXPECT_EQ(rtl::Format("%2.2f", 48.85661), "48,86");
  EXPECT_EQ(rtl::Format("%3.2f", -0.125), "-0,13");
  rtl::FormatSettings.DecimalSeparator = U'.';
  EXPECT_EQ(rtl::Format("%2.2f", 48.85661), "48.86");
  EXPECT_EQ(rtl::Format("%3.2f", 1013.25), "1013.25");
}

// Widths 2 and 3 are below the length of every result here ("0.00" is four characters), so the
// output comes out unchanged.
TEST_F(FormatWithSettings, ProgramWidthsNeverPad) {
  for (const char* format : {"%2.2f", "%3.2f"}) {
    EXPECT_EQ(rtl::Format(format, 0.0), "0.00") << format;
    EXPECT_EQ(rtl::Format(format, NaN), "NAN") << format;
    EXPECT_EQ(rtl::Format(format, Inf), "INF") << format;
  }
}

// Width counts characters. "1٫50" is four characters but five bytes, and it still gets the same
// two spaces as "1.50" to reach six.
TEST_F(FormatWithSettings, WiderWidthsPadCharactersNotBytes) {
  EXPECT_EQ(rtl::Format("%6.2f", 1.5), "  1.50");
  EXPECT_EQ(rtl::Format("%5.2f", NaN), "  NAN");
  rtl::FormatSettings.DecimalSeparator = U'\u066B';
  EXPECT_EQ(rtl::Format("%6.2f", 1.5), "  1\u066B50");
}

// Only percent, a width, a dot, a count of decimals and a lower-case f, with nothing around them,
// is accepted. A missing part, flags, a capital F, other conversions, 99999 decimals (above 1074)
// and an eleven-digit width all raise EConvertError.
TEST(FormatErrors, AnythingButFixedPointWithWidthAndDecimalsIsRefused) {
  for (const char* format : {"", "%", "%2.2", "%2.2d", "%.2f", "%2f", "2.2f", "%2.2fx", " %2.2f", "%2.2F", "%-2.2f",
                             "%+2.2f", "%2..2f", "%2.2e", "%2.99999f", "%99999999999.2f", "%s"}) {
    EXPECT_THROW(rtl::Format(format, 1.0), rtl::EConvertError) << "format \"" << format << "\"";
  }
}

TEST(FormatErrors, TheMessageNamesTheFormat) {
  try {
    rtl::Format("%2.2d", 1.0);
    FAIL() << "no error raised";
  } catch (const rtl::EConvertError& e) {
    // The message quotes the format between guillemets with a space inside each.
    EXPECT_NE(e.Message().find("« %2.2d »"), std::string::npos) << e.Message();
  }
}

}  // namespace
