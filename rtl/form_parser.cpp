/*
 * Adds value reading and expectation helpers on top of the lexer, which the description readers
 * call in the order their grammar needs. ReadValue dispatches on the peeked token's kind, and
 * strings and sets continue through their own readers. Every failure goes through Fail, which
 * raises EReadError at the line of the offending token.
 */
#include "rtl/form_parser.h"

#include <utility>

namespace rtl {

std::string Quoted(const std::string& name) { return "« " + name + " »"; }

TFormParser::TFormParser(std::string_view text, std::string sourceName) : FLexer(text, std::move(sourceName)) {}

void TFormParser::Fail(int line, const std::string& detail) const { ThrowReadError(FLexer.SourceName(), line, detail); }

TValue TFormParser::ReadValue() {
  // token refers to the lexer's cached token, and Take clears that cache. Each path therefore
  // reads token before calling Take, or never calls Take.
  const TFormToken& token = FLexer.Peek();
  TValue value;
  value.Line = token.Line;
  switch (token.Kind) {
    case TFormToken::TKind::Integer:
      value.Kind = TValue::TKind::Integer;
      value.Integer = FLexer.Take().Integer;
      return value;
    case TFormToken::TKind::Float:
      value.Kind = TValue::TKind::Float;
      value.Float = FLexer.Take().Float;
      return value;
    case TFormToken::TKind::Identifier:
      // "object" and "end" are not values: "Caption = end" reports that a value was expected and «
      // end » found.
      if (token.IsKeyword("object") || token.IsKeyword("end")) break;
      value.Kind = TValue::TKind::Identifier;
      value.Text = FLexer.Take().Text;
      return value;
    case TFormToken::TKind::String:
      return ReadString();
    case TFormToken::TKind::Symbol:
      if (token.IsSymbol('[')) return ReadSet();
      break;
    case TFormToken::TKind::End:
      break;
  }
  Fail(token.Line, "valeur attendue, " + token.DescribeFound());
}

TValue TFormParser::ReadString() {
  TValue value;
  value.Kind = TValue::TKind::String;
  TFormToken first = FLexer.Take();
  value.Line = first.Line;
  value.Text = std::move(first.Text);
  // Joins pieces: 'ab' + 'cd' reads as abcd.
  while (FLexer.Peek().IsSymbol('+')) {
    FLexer.Take();
    // Take rather than Peek: the token after '+' is consumed even when it is wrong, since the read
    // fails anyway.
    TFormToken next = FLexer.Take();
    if (next.Kind != TFormToken::TKind::String)
      Fail(next.Line, "texte attendu après « + », " + next.DescribeFound());
    value.Text += next.Text;
  }
  return value;
}

TValue TFormParser::ReadSet() {
  TValue value;
  value.Kind = TValue::TKind::Set;
  value.Line = FLexer.Take().Line;
  // An empty set [] returns no items.
  if (FLexer.Peek().IsSymbol(']')) {
    FLexer.Take();
    return value;
  }
  for (;;) {
    // Items must be identifiers, so a trailing comma, as in "[a,]", fails here with « ] » found.
    value.Items.push_back(ExpectIdentifier("élément d'ensemble").Text);
    TFormToken separator = FLexer.Take();
    if (separator.IsSymbol(']')) return value;
    if (!separator.IsSymbol(','))
      Fail(separator.Line, "« , » ou « ] » attendu, " + separator.DescribeFound());
  }
}

TFormToken TFormParser::ExpectIdentifier(const std::string& what) {
  TFormToken token = FLexer.Take();
  // The token is taken before it is checked, so the message names the token that was actually
  // consumed.
  if (token.Kind != TFormToken::TKind::Identifier || token.IsKeyword("object") || token.IsKeyword("end"))
    Fail(token.Line, what + " attendu, " + token.DescribeFound());
  return token;
}

void TFormParser::ExpectSymbol(char symbol) {
  const TFormToken& token = FLexer.Peek();
  if (!token.IsSymbol(symbol))
    Fail(token.Line, "« " + std::string(1, symbol) + " » attendu, " + token.DescribeFound());
  FLexer.Take();
}

void TFormParser::ExpectKeyword(const char* keyword) {
  const TFormToken& token = FLexer.Peek();
  if (!token.IsKeyword(keyword))
    Fail(token.Line, "« " + std::string(keyword) + " » attendu, " + token.DescribeFound());
  FLexer.Take();
}

void TFormParser::ExpectEndOfText() {
  const TFormToken& after = FLexer.Peek();
  // Only peeks at the token; a failing description never gets past this point.
  if (after.Kind != TFormToken::TKind::End) Fail(after.Line, after.Describe() + " après le dernier « end »");
}

}  // namespace rtl
