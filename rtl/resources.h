#pragma once
// Files embedded in the executable at build time (form descriptions, images,
// style sets), found by name. The program reads no file of its own at run time.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace rtl {

using TResourceBytes = std::span<const unsigned char>;

bool RegisterResource(const char* name, TResourceBytes bytes);
// Empty span when no resource has that name.
TResourceBytes FindEmbeddedResource(std::string_view name);
std::string_view ResourceText(std::string_view name);

}  // namespace rtl
