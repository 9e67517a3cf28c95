#pragma once
// Reads a text form description into a root component:
//
//   object Form1: TForm1
//     Caption = 'Veloria'
//     OnCreate = FormCreate
//     object lblLatitude: TLabel
//       Margins.Left = 5.000000000000000000
//     end
//   end
//
// Values: integers ($ for hexadecimal), decimals, 'quoted text' ('' for a
// quote, UTF-8 kept as is, #13 or #$0D character codes written against it,
// UTF-16 pairs of codes for one character, pieces joined with +), identifiers
// (True, False, enumeration values, handler names) and sets [a, b]. Comments
// run from // to the line end; keywords ignore case.
//
// Nested objects are created in order, owned by the root, placed under their
// enclosing object, bound to the root's published field of the same name;
// events are bound to the root's handler methods by name. Every failure
// raises EReadError naming the source, the line and the offending name.

#include <string>
#include <string_view>

#include "rtl/classes.h"

namespace rtl {

void ReadComponent(TComponent& root, std::string_view text, const std::string& sourceName);

}  // namespace rtl
