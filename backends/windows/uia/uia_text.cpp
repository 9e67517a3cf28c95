/*
 * Converts UTF-8 to a newly allocated BSTR in two passes: measure the wide length, then convert.
 */
#include "backends/windows/uia/uia_text.h"

#include <climits>

namespace uia {

BSTR NewBstr(const std::string& utf8) {
  // Empty or oversized input, and a failed measure, give an empty BSTR rather than nullptr.
  if (utf8.empty() || utf8.size() > INT_MAX / 2) return SysAllocString(L"");
  const int n = static_cast<int>(utf8.size());
  const int wide = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), n, nullptr, 0);
  if (wide <= 0) return SysAllocString(L"");
  BSTR b = SysAllocStringLen(nullptr, static_cast<UINT>(wide));
  if (b) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), n, b, wide);
  return b;
}

}  // namespace uia
