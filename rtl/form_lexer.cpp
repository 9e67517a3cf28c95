/*
 * Turns description text into tokens on demand. Peek scans one token ahead and caches it in FNext,
 * and Take hands that token over and clears the cache, so each token is scanned only once. FPos
 * and FLine advance through the text, which the lexer holds only as a string_view, so the text
 * must outlive it. Each scan skips blanks and // comments, then picks the identifier, number,
 * string or symbol scanner from the first character. Every failure goes through Fail, so it
 * carries the current line.
 */
#include "rtl/form_lexer.h"

#include <charconv>

#include "rtl/exception.h"
#include "rtl/format.h"

namespace rtl {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsIdentifierStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
// The '.' lets a dotted name such as Margins.Left arrive as one identifier token.
bool IsIdentifierPart(char c) { return IsIdentifierStart(c) || IsDigit(c) || c == '.'; }

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsHighSurrogate(std::uint32_t code) { return code >= 0xD800 && code <= 0xDBFF; }
bool IsLowSurrogate(std::uint32_t code) { return code >= 0xDC00 && code <= 0xDFFF; }

}  // namespace

// Only the token's text is lowered, so the keyword must be passed in lowercase: "OBJECT" matches
// "object".
bool TFormToken::IsKeyword(std::string_view keyword) const {
  if (Kind != TKind::Identifier || Text.size() != keyword.size()) return false;
  for (std::size_t i = 0; i < Text.size(); ++i)
    if (LowerAscii(Text[i]) != keyword[i]) return false;
  return true;
}

std::string TFormToken::Describe() const {
  switch (Kind) {
    case TKind::End: return "la fin du texte";
    case TKind::String: return "un texte";
    default: return "« " + Text + " »";
  }
}

std::string TFormToken::DescribeFound() const {
  // "trouvée" agrees with the feminine "la fin du texte".
  return Describe() + (Kind == TKind::End ? " trouvée" : " trouvé");
}

void ThrowReadError(const std::string& sourceName, int line, const std::string& detail) {
  throw EReadError(sourceName + ", ligne " + std::to_string(line) + " : " + detail);
}

TFormLexer::TFormLexer(std::string_view text, std::string sourceName)
    : FText(text), FSourceName(std::move(sourceName)) {
  // Skips a UTF-8 byte order mark, whose first byte Scan would otherwise reject as an unexpected
  // character.
  if (FText.substr(0, 3) == "\xEF\xBB\xBF") FPos = 3;
}

const TFormToken& TFormLexer::Peek() {
  if (!FNext) FNext = Scan();
  return *FNext;
}

TFormToken TFormLexer::Take() {
  Peek();
  TFormToken token = std::move(*FNext);
  FNext.reset();
  return token;
}

void TFormLexer::SkipBlanksAndComments() {
  while (FPos < FText.size()) {
    char c = FText[FPos];
    if (c == '\n') {
      ++FLine;
      ++FPos;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      ++FPos;
    } else if (c == '/' && At(FPos + 1) == '/') {
      while (FPos < FText.size() && FText[FPos] != '\n') ++FPos;
    } else {
      return;
    }
  }
}

TFormToken TFormLexer::Scan() {
  SkipBlanksAndComments();
  // FPos stays past the end, so every later Peek or Take yields another End token with the last
  // line.
  if (FPos >= FText.size()) return TFormToken{TFormToken::TKind::End, {}, 0, 0, FLine};
  char c = FText[FPos];
  if (IsIdentifierStart(c)) return ScanIdentifier();
  // A sign starts a number only when a digit follows: "-5" is a number, while the "+" in "'a' +
  // 'b'" stays a symbol.
  if (IsDigit(c) || c == '$' || ((c == '-' || c == '+') && IsDigit(At(FPos + 1)))) return ScanNumber();
  if (c == '\'' || c == '#') return ScanString();
  if (std::string_view("=:[],+").find(c) != std::string_view::npos) {
    ++FPos;
    return TFormToken{TFormToken::TKind::Symbol, std::string(1, c), 0, 0, FLine};
  }
  // Show the whole character, not the first byte of its UTF-8 sequence.
  std::size_t length = 1;
  while ((static_cast<unsigned char>(At(FPos + length)) & 0xC0) == 0x80) ++length;
  Fail("caractère « " + std::string(FText.substr(FPos, length)) + " » inattendu");
}

TFormToken TFormLexer::ScanIdentifier() {
  std::size_t start = FPos;
  while (IsIdentifierPart(At(FPos))) ++FPos;
  return TFormToken{TFormToken::TKind::Identifier, std::string(FText.substr(start, FPos - start)), 0, 0, FLine};
}

TFormToken TFormLexer::ScanNumber() {
  std::size_t start = FPos;
  TFormToken token{TFormToken::TKind::Integer, {}, 0, 0, FLine};
  bool hex = FText[FPos] == '$';
  if (hex) {
    ++FPos;
    while (IsHexDigit(At(FPos))) ++FPos;
  } else {
    if (FText[FPos] == '-' || FText[FPos] == '+') ++FPos;
    while (IsDigit(At(FPos))) ++FPos;
    if (At(FPos) == '.' && IsDigit(At(FPos + 1))) {
      token.Kind = TFormToken::TKind::Float;
      for (++FPos; IsDigit(At(FPos));) ++FPos;
    }
    if ((At(FPos) == 'e' || At(FPos) == 'E') &&
        (IsDigit(At(FPos + 1)) || ((At(FPos + 1) == '-' || At(FPos + 1) == '+') && IsDigit(At(FPos + 2))))) {
      token.Kind = TFormToken::TKind::Float;
      // Skips the 'e' together with the first digit or sign, both already checked above.
      FPos += 2;
      while (IsDigit(At(FPos))) ++FPos;
    }
  }
  while (IsIdentifierPart(At(FPos))) ++FPos;
  token.Text = std::string(FText.substr(start, FPos - start));

  // from_chars takes no '+' and no '$'.
  std::string_view digits = token.Text;
  // A leading '-' stays, since from_chars accepts it. A lone "$" leaves no digits, and from_chars
  // then fails as incorrect.
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '$')) digits.remove_prefix(1);
  const char* first = digits.data();
  const char* last = digits.data() + digits.size();
  std::from_chars_result result{};
  if (token.Kind == TFormToken::TKind::Float)
    result = std::from_chars(first, last, token.Float);
  else
    result = std::from_chars(first, last, token.Integer, hex ? 16 : 10);
  // The range check comes first so that overflow gets its own message: 9223372036854775808 is out
  // of range for int64.
  if (result.ec == std::errc::result_out_of_range) Fail("nombre « " + token.Text + " » hors limites");
  if (result.ec != std::errc() || result.ptr != last) Fail("nombre « " + token.Text + " » incorrect");
  return token;
}

TFormToken TFormLexer::ScanString() {
  TFormToken token{TFormToken::TKind::String, {}, 0, 0, FLine};
  // Quoted runs and character codes written side by side make one text;
  // UTF-16 surrogate pairs written as two codes make one character.
  char32_t pendingHigh = 0;
  // No blanks are skipped between pieces, so 'a'#13'b' is one text, while 'a' #13 are two tokens.
  while (At(FPos) == '\'' || At(FPos) == '#') {
    if (At(FPos) == '\'') {
      // A quoted piece may not sit between a high surrogate and its low half.
      if (pendingHigh) Fail("code de caractère « #" + std::to_string(pendingHigh) + " » sans sa seconde moitié");
      ScanQuoted(token.Text);
    } else {
      ScanCharacterCode(token.Text, pendingHigh);
    }
  }
  if (pendingHigh) Fail("code de caractère « #" + std::to_string(pendingHigh) + " » sans sa seconde moitié");
  return token;
}

void TFormLexer::ScanQuoted(std::string& text) {
  ++FPos;
  for (;;) {
    // Texts cannot cross a line end or the end of the text.
    if (FPos >= FText.size() || FText[FPos] == '\n' || FText[FPos] == '\r') Fail("texte non terminé");
    char c = FText[FPos++];
    if (c != '\'') {
      text += c;
    } else if (At(FPos) == '\'') {
      text += '\'';
      ++FPos;
    } else {
      return;
    }
  }
}

void TFormLexer::ScanCharacterCode(std::string& text, char32_t& pendingHigh) {
  // start follows the '#', so written keeps any '$' and the message shows the code as the user
  // typed it.
  std::size_t start = ++FPos;
  bool hex = At(FPos) == '$';
  if (hex) ++FPos;
  std::size_t digitsStart = FPos;
  while (hex ? IsHexDigit(At(FPos)) : IsDigit(At(FPos))) ++FPos;
  std::string written(FText.substr(start, FPos - start));
  std::uint32_t code = 0;
  auto result = std::from_chars(FText.data() + digitsStart, FText.data() + FPos, code, hex ? 16 : 10);
  // Rejects a code with no digits, one that overflows uint32, or one above 0x10FFFF.
  if (FPos == digitsStart || result.ec != std::errc() || code > 0x10FFFF)
    Fail("code de caractère « #" + written + " » incorrect");
  if (pendingHigh) {
    if (!IsLowSurrogate(code)) Fail("code de caractère « #" + written + " » incorrect après une première moitié");
    // Example: #55357#56832 is 0xD83D then 0xDE00, so 0x10000 + (0x3D << 10) + 0x200 = 0x1F600,
    // which becomes one four-byte UTF-8 character.
    text += Utf8(0x10000 + ((pendingHigh - 0xD800) << 10) + (code - 0xDC00));
    pendingHigh = 0;
  } else if (IsHighSurrogate(code)) {
    // The high half waits for the next code. ScanString fails if none follows.
    pendingHigh = code;
  } else if (IsLowSurrogate(code)) {
    Fail("code de caractère « #" + written + " » sans sa première moitié");
  } else {
    text += Utf8(code);
  }
}

}  // namespace rtl
