#pragma once
// Conversions of stored values that only the framework knows: colours
// written as xAARRGGBB or by name (White, Black, Null).

#include "fmx/types.h"
#include "rtl/class_registry.h"

namespace fmx {

TAlphaColor ColorFromValue(const rtl::TValue& value);

// Registers a colour property: setter receives the parsed colour.
template <class C>
void AddColorProperty(rtl::TRegisterClass<C>& reg, const char* name, void (*setter)(C&, TAlphaColor)) {
  reg.Info().AddProperty(name, [setter](rtl::TComponent& c, const rtl::TValue& v) {
    setter(dynamic_cast<C&>(c), ColorFromValue(v));
  });
}

}  // namespace fmx
