#pragma once
// The interface font: "Segoe UI" where it is installed (the family the
// window was designed with), else the desktop's interface font, else the
// generic "Sans".

#include <string>

namespace cairo_backend {

// desktopFamily: the desktop's interface font family, or empty when unknown.
// Resolved on the first call and cached for the process.
std::string InterfaceFontFamily(const std::string& desktopFamily);

// Whether fontconfig has a font of exactly this family (not a substitute).
bool HasFontFamily(const std::string& family);

}  // namespace cairo_backend
