#pragma once
// Text for UI Automation: a BSTR from UTF-8, with any invalid byte of a
// device's text replaced rather than passed on.

#include <windows.h>
#include <oleauto.h>

#include <string>

namespace uia {

// nullptr when out of memory; the caller frees it (SysFreeString).
BSTR NewBstr(const std::string& utf8);

}  // namespace uia
