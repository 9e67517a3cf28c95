/*
 * Keeps one parsed style set per platform name, immutable and held by shared pointer. The active
 * set is chosen by the platform override, or else by the compiled platform, with the "Default" set
 * as fallback. Any change walks up the parents and asks each enclosing form to lay out again.
 * Registration adds one Styles.<platform> property per known platform name, each loading the named
 * resource into that slot.
 */
#include "fmx/style_book.h"

#include "fmx/forms.h"
#include "rtl/class_registry.h"
#include "rtl/exception.h"
#include "rtl/resources.h"

namespace fmx {

namespace {
constexpr const char* DefaultPlatform = "Default";
constexpr const char* KnownPlatforms[] = {"Default", "Windows", "Linux", "macOS", "Android", "iOS"};
}  // namespace

TStyleBook::TStyleBook(rtl::TComponent* owner) : TFmxObject(owner) {}

// The platform is chosen at compile time, with Android tested first. A target that is not Android,
// Windows or Apple yields "Linux".
std::string TStyleBook::CurrentPlatform() {
#if defined(__ANDROID__)
  return "Android";
#elif defined(_WIN32)
  return "Windows";
#elif defined(__APPLE__)
  return "macOS";
#else
  return "Linux";
#endif
}

void TStyleBook::LoadStyleResource(const std::string& platform, const std::string& resourceName) {
  const std::string_view text = rtl::ResourceText(resourceName);
  // An empty resource text is treated the same as an absent resource.
  if (text.empty()) throw rtl::EReadError("le jeu de styles « " + resourceName + " » est absent");
  SetStyleSet(platform, TStyleSet::Read(text, resourceName));
}

void TStyleBook::SetStyleSet(const std::string& platform, TStyleSet set) {
  // Replaces any set already stored for that platform.
  FSets[platform] = std::make_shared<const TStyleSet>(std::move(set));
  StylesChanged();
}

const TStyleSet* TStyleBook::StyleSetFor(const std::string& platform) const {
  auto it = FSets.find(platform);
  return it == FSets.end() ? nullptr : it->second.get();
}

const TStyleSet* TStyleBook::ActiveStyleSet() const {
  // For example, an override of "iOS" with no iOS set uses the "Default" set. If that is missing
  // too, the result is nullptr, Find returns nullptr, and the controls use their built-in
  // defaults.
  const TStyleSet* set = StyleSetFor(FPlatformOverride.empty() ? CurrentPlatform() : FPlatformOverride);
  return set ? set : StyleSetFor(DefaultPlatform);
}

void TStyleBook::SetPlatformOverride(const std::string& platform) {
  FPlatformOverride = platform;
  StylesChanged();
}

const TStyleElement* TStyleBook::Find(std::string_view name) const {
  const TStyleSet* set = ActiveStyleSet();
  return set ? set->Find(name) : nullptr;
}

// Every ancestor is visited, so every enclosing form is invalidated, not only the nearest one.
void TStyleBook::StylesChanged() {
  // Fixed sizes and text settings come from the styles: lay out and paint again.
  for (TFmxObject* p = Parent(); p; p = p->Parent())
    if (auto* form = dynamic_cast<TForm*>(p)) form->InvalidateLayout();
}

namespace {

using B = TStyleBook;

const bool registered = [] {
  rtl::TRegisterClass<B> reg("TStyleBook", "TFmxObject");
  reg.Property("UseStyleManager", &B::SetUseStyleManager);
  for (const char* platform : KnownPlatforms) {
    const std::string name = platform;
    // The platform name is captured by value because the loop variable changes before the property
    // is ever set.
    reg.Property(("Styles." + name).c_str(), [name](B& b, const std::string& resource) { b.LoadStyleResource(name, resource); });
  }
  return true;
}();

}  // namespace

}  // namespace fmx
