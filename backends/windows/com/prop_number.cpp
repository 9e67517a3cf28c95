/*
 * Converts a PROPVARIANT of any of ten numeric types to a double, with NaN standing both for a
 * value of another type and for a number that is not finite.
 */
#include "backends/windows/com/prop_number.h"

#include <cmath>
#include <limits>

namespace wincom {

double NumberOf(const PROPVARIANT& value) {
  double number = std::numeric_limits<double>::quiet_NaN();
  switch (value.vt) {
    case VT_R8: number = value.dblVal; break;
    case VT_R4: number = value.fltVal; break;
    case VT_I1: number = value.cVal; break;
    case VT_UI1: number = value.bVal; break;
    case VT_I2: number = value.iVal; break;
    case VT_UI2: number = value.uiVal; break;
    case VT_I4: number = value.lVal; break;
    case VT_UI4: number = value.ulVal; break;
    case VT_INT: number = value.intVal; break;
    case VT_UINT: number = value.uintVal; break;
    default: break;
  }
  // Only the two floating types can give infinity or NaN here, and both end as the quiet NaN.
  return std::isfinite(number) ? number : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace wincom
