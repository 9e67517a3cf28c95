#pragma once
// Degrees, minutes, seconds and thousandths of an angle, without a sign.

#include <string>

namespace ui {

// 48.8566 gives 48°51'23"760: minutes and seconds on two digits, the
// thousandths unpadded, every stage truncated, never rounded. Not a number
// gives "NAN", an infinity "INF"; magnitudes past 2^63 give their whole
// degrees with zero minutes, seconds and thousandths.
std::string DecimalToDMSText(double angle);

}  // namespace ui
