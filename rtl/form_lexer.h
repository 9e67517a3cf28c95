#pragma once
// The tokens of a text form description, read one at a time so that errors
// come out in the order of the text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rtl {

struct TFormToken {
  enum class TKind { End, Identifier, Integer, Float, String, Symbol };
  TKind Kind = TKind::End;
  std::string Text;  // the identifier, the decoded text, the symbol or the number as written
  std::int64_t Integer = 0;
  double Float = 0;
  int Line = 1;

  bool IsSymbol(char symbol) const { return Kind == TKind::Symbol && Text.size() == 1 && Text[0] == symbol; }
  // Keywords ignore case, as identifiers of the description's language do.
  bool IsKeyword(std::string_view keyword) const;
  // How an error message shows this token, and "... trouvé" agreed with it.
  std::string Describe() const;
  std::string DescribeFound() const;
};

// Raises EReadError as "source, ligne N : detail".
[[noreturn]] void ThrowReadError(const std::string& sourceName, int line, const std::string& detail);

class TFormLexer {
public:
  TFormLexer(std::string_view text, std::string sourceName);

  const TFormToken& Peek();
  TFormToken Take();
  const std::string& SourceName() const { return FSourceName; }

private:
  TFormToken Scan();
  void SkipBlanksAndComments();
  TFormToken ScanIdentifier();
  TFormToken ScanNumber();
  TFormToken ScanString();
  void ScanQuoted(std::string& text);
  void ScanCharacterCode(std::string& text, char32_t& pendingHigh);
  [[noreturn]] void Fail(const std::string& detail) const { ThrowReadError(FSourceName, FLine, detail); }

  char At(std::size_t pos) const { return pos < FText.size() ? FText[pos] : '\0'; }

  std::string_view FText;
  std::string FSourceName;
  std::size_t FPos = 0;
  int FLine = 1;
  std::optional<TFormToken> FNext;
};

}  // namespace rtl
