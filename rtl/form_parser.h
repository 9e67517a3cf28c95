#pragma once
// What the program's text descriptions (forms, style sets) read alike: a
// value and the tokens a description expects, each failure raising
// EReadError as "source, ligne N : ... attendu, ... trouvé". The readers
// above it know which names and values go where.

#include <string>
#include <string_view>

#include "rtl/class_registry.h"
#include "rtl/form_lexer.h"

namespace rtl {

class TFormParser {
public:
  TFormParser(std::string_view text, std::string sourceName);

  const TFormToken& Peek() { return FLexer.Peek(); }
  TFormToken Take() { return FLexer.Take(); }
  const std::string& SourceName() const { return FLexer.SourceName(); }

  // An integer, a decimal, a text (pieces joined with +), an identifier or
  // a set [a, b]; the value keeps its line.
  TValue ReadValue();
  // what names the identifier in the message; "object" and "end" are not one.
  TFormToken ExpectIdentifier(const std::string& what);
  void ExpectSymbol(char symbol);
  void ExpectKeyword(const char* keyword);
  // Nothing but blanks and comments may follow the description's last "end".
  void ExpectEndOfText();
  [[noreturn]] void Fail(int line, const std::string& detail) const;

private:
  TValue ReadString();
  TValue ReadSet();

  TFormLexer FLexer;
};

// A name as messages show it: « name ».
std::string Quoted(const std::string& name);

}  // namespace rtl
