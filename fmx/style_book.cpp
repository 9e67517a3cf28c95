#include "fmx/style_book.h"

#include "rtl/class_registry.h"

namespace fmx {

namespace {
TStyleElement Element(const char* name) {
  TStyleElement e;
  e.Name = name;
  return e;
}
}  // namespace

TStyleBook::TStyleBook(rtl::TComponent* owner) : TFmxObject(owner) {
  TStyleElement label = Element("labelstyle");
  label.Font.Size = 12;
  SetElement(label);
  SetElement(Element("toollabel"));
  TStyleElement toolbar = Element("toolbarstyle");
  toolbar.Color = 0x4E000000;
  SetElement(toolbar);
  TStyleElement sw = Element("switchstyle");
  sw.Color = 0xFF1E232B;
  sw.FixedWidth = 66;
  sw.FixedHeight = 28;
  SetElement(sw);
  TStyleElement scroll = Element("scrollboxstyle");
  scroll.Color = 0xFF2A303A;
  scroll.FixedWidth = 16;
  SetElement(scroll);
  TStyleElement background = Element("backgroundstyle");
  background.Color = TAlphaColors::Black;
  SetElement(background);
}

const TStyleElement* TStyleBook::Find(const std::string& name) const {
  auto it = FElements.find(name);
  return it == FElements.end() ? nullptr : &it->second;
}

void TStyleBook::SetElement(const TStyleElement& element) { FElements[element.Name] = element; }

namespace {
const bool registered = (rtl::TRegisterClass<TStyleBook>("TStyleBook", "TFmxObject"), true);
}

}  // namespace fmx
