/*
 * Keeps a name-to-bytes map that RegisterResource fills. The std::less<> comparator lets lookups
 * take a string_view without building a string. Registering a name twice keeps the later bytes.
 * The spans refer to storage the registrant keeps alive.
 */
#include "rtl/resources.h"

#include <map>

namespace rtl {

namespace {
std::map<std::string, TResourceBytes, std::less<>>& Resources() {
  static std::map<std::string, TResourceBytes, std::less<>> resources;
  return resources;
}
}  // namespace

bool RegisterResource(const char* name, TResourceBytes bytes) {
  Resources()[name] = bytes;
  return true;
}

TResourceBytes FindEmbeddedResource(std::string_view name) {
  auto it = Resources().find(name);
  // An unknown name gives an empty span, so ResourceText returns an empty view.
  return it == Resources().end() ? TResourceBytes{} : it->second;
}

std::string_view ResourceText(std::string_view name) {
  TResourceBytes bytes = FindEmbeddedResource(name);
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace rtl
