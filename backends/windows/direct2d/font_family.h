#pragma once
// DirectWrite draws nothing at all for a family that is not installed (wine
// has no "Segoe UI" nor "Tahoma"), so every family goes through a chain:
// the family asked for, the system's message font, then an installed sans
// family.

#include <string>

namespace win_d2d {

// The installed family to draw with for the family asked for (empty: the
// interface font). It asks DirectWrite each time: keep the answer
// (TTextCache does).
std::wstring InstalledFamily(const std::wstring& asked);

// The interface font's family: "Segoe UI" where installed, as the style set
// asks, else the end of the chain.
std::string InterfaceFontFamily();

}  // namespace win_d2d
