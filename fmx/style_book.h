#pragma once
// The style book: the style sets of one window, one for each platform that
// needs its own and a default set for all others. The window's styled
// controls take their look from the set that suits the running platform; the
// book styles its own window only, never the whole application.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "fmx/fmx_object.h"
#include "fmx/style_set.h"

namespace fmx {

class TStyleBook : public TFmxObject {
public:
  explicit TStyleBook(rtl::TComponent* owner);

  // The platform name that chooses a set: "Windows", "Linux", "macOS",
  // "Android" or "iOS".
  static std::string CurrentPlatform();
  // Reads the embedded style set of that name for a platform ("Default" for
  // the set used where no other is named); EReadError when it is absent or
  // malformed.
  void LoadStyleResource(const std::string& platform, const std::string& resourceName);
  void SetStyleSet(const std::string& platform, TStyleSet set);
  // The set for a platform as stored (no fallback), or nullptr.
  const TStyleSet* StyleSetFor(const std::string& platform) const;
  // The set in use here: the running platform's, else the default one.
  const TStyleSet* ActiveStyleSet() const;
  // Chooses as if the program ran on another platform; for tests and previews.
  void SetPlatformOverride(const std::string& platform);

  // The element of the set in use, or nullptr.
  const TStyleElement* Find(std::string_view name) const;

  bool UseStyleManager() const { return FUseStyleManager; }
  void SetUseStyleManager(bool use) { FUseStyleManager = use; }

private:
  void StylesChanged();
  std::map<std::string, std::shared_ptr<const TStyleSet>> FSets;
  std::string FPlatformOverride;
  bool FUseStyleManager = false;
};

}  // namespace fmx
