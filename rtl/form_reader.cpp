#include "rtl/form_reader.h"

#include "rtl/exception.h"

namespace rtl {

void ReadComponent(TComponent&, std::string_view, const std::string& sourceName) {
  throw EReadError("lecture de " + sourceName + " non disponible");
}

}  // namespace rtl
