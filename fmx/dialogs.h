#pragma once
// Modal message boxes drawn by the framework in the window's dark style, so
// that a night observer never gets a white flash. Dismissed by OK, Return or
// Escape.

#include <string>

#include "fmx/platform.h"

namespace fmx {

// Shows the box and returns once the user has dismissed it.
void ShowMessageBox(const std::string& caption, const std::string& text, IPlatformWindow* owner);

}  // namespace fmx
