/*
 * Checks ui::DecimalToDMSText against a table of angles and the exact text each must give, one
 * parameterized test per row. Each text is whole degrees, two-digit minutes, two-digit seconds,
 * then thousandths of a second, with the sign dropped. A second table covers NaN, the infinities
 * and values past the 64-bit integer range.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <ostream>

#include "ui/angle_text.h"

namespace {

// One row: the angle in decimal degrees and the exact text it must give.
struct TAngleCase {
  double Degrees;
  const char* Text;
};

// ctest names each case after how it prints: by its angle, not its bytes.
void PrintTo(const TAngleCase& c, std::ostream* out) { *out << std::setprecision(10) << c.Degrees; }

class AngleText : public ::testing::TestWithParam<TAngleCase> {};

TEST_P(AngleText, TruncatesEveryStageAndDropsTheSign) {
  EXPECT_EQ(ui::DecimalToDMSText(GetParam().Degrees), GetParam().Text) << GetParam().Degrees;
}

// Worked row 2.3522: 0.3522 × 60 = 21.132 gives 21', and 0.132 × 60 = 7.92 s gives 07. The
// expected 919 rather than 920 shows the last stage is cut, not rounded. A zero fraction prints as
// a single 0, and 0.05 s prints as 50 without padding.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamplesAndEdges, AngleText,
    ::testing::Values(TAngleCase{48.8566, "48°51'23\"760"}, TAngleCase{2.3522, "2°21'07\"919"},
                      TAngleCase{0, "0°00'00\"0"}, TAngleCase{-0.0, "0°00'00\"0"},
                      TAngleCase{-33.8688, "33°52'07\"680"}, TAngleCase{179.9999, "179°59'59\"639"},
                      TAngleCase{0.0001, "0°00'00\"360"}, TAngleCase{-2.3522, "2°21'07\"919"},
                      TAngleCase{0.5, "0°30'00\"0"}, TAngleCase{-0.5, "0°30'00\"0"},
                      TAngleCase{-0.004, "0°00'14\"399"}, TAngleCase{90, "90°00'00\"0"},
                      TAngleCase{-180, "180°00'00\"0"}, TAngleCase{151.2093, "151°12'33\"480"},
                      TAngleCase{-43.1729, "43°10'22\"439"}, TAngleCase{0.999999, "0°59'59\"996"},
                      TAngleCase{59.99999999, "59°59'59\"999"}, TAngleCase{0.05 / 3600, "0°00'00\"50"},
                      TAngleCase{-22.9068, "22°54'24\"480"}));

// Values that are no coordinate still give a defined text, without any
// undefined conversion (the sanitizers watch this test).
INSTANTIATE_TEST_SUITE_P(
    NonFiniteAndHuge, AngleText,
    ::testing::Values(TAngleCase{std::numeric_limits<double>::quiet_NaN(), "NAN"},
                      TAngleCase{-std::numeric_limits<double>::quiet_NaN(), "NAN"},
                      TAngleCase{std::numeric_limits<double>::infinity(), "INF"},
                      TAngleCase{-std::numeric_limits<double>::infinity(), "INF"},
                      TAngleCase{9223372036854775808.0, "9223372036854775808°00'00\"0"},
                      TAngleCase{-1e20, "100000000000000000000°00'00\"0"},
                      TAngleCase{4503599627370497.0, "4503599627370497°00'00\"0"},
                      TAngleCase{9223372036854774784.0, "9223372036854774784°00'00\"0"}));

}  // namespace
