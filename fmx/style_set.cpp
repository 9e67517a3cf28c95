#include "fmx/style_set.h"

#include <functional>
#include <vector>

#include "fmx/property_values.h"
#include "rtl/exception.h"
#include "rtl/form_lexer.h"

namespace fmx {

const TStyleElement* TStyleSet::Find(std::string_view name) const {
  auto it = FElements.find(name);
  return it == FElements.end() ? nullptr : &it->second;
}

namespace {

using rtl::TFormToken;
using K = TStyleElementKind;

struct TElementClass {
  const char* Name;
  TStyleElementKind Kind;
};

constexpr TElementClass ElementClasses[] = {
    {"TText", K::Text}, {"TBand", K::Band}, {"TSwitchStyle", K::Switch}, {"TScrollBarStyle", K::ScrollBar}};

// What a setting expects, for the messages and for reading the value.
enum class TValueType { Text, Number, Color, Boolean, FontStyle };

struct TSetting {
  const char* Name;
  std::vector<TStyleElementKind> Kinds;
  TValueType Type;
  std::function<void(TStyleElement&, const rtl::TValue&)> Apply;
};

float Number(const rtl::TValue& v) {
  return static_cast<float>(v.Kind == rtl::TValue::TKind::Integer ? double(v.Integer) : v.Float);
}

const std::vector<TSetting>& Settings() {
  static const std::vector<TSetting> settings = {
      {"Font.Family", {K::Text}, TValueType::Text, [](TStyleElement& e, const rtl::TValue& v) { e.Font.Family = v.Text; }},
      {"Font.Size", {K::Text}, TValueType::Number, [](TStyleElement& e, const rtl::TValue& v) { e.Font.Size = Number(v); }},
      {"Font.Style", {K::Text}, TValueType::FontStyle,
       [](TStyleElement& e, const rtl::TValue& v) {
         e.Font.Bold = e.Font.Italic = false;
         for (const std::string& item : v.Items) {
           if (item == "fsBold") e.Font.Bold = true;
           if (item == "fsItalic") e.Font.Italic = true;
         }
       }},
      {"FontColor", {K::Text}, TValueType::Color, [](TStyleElement& e, const rtl::TValue& v) { e.FontColor = ColorFromValue(v); }},
      {"Fill.Color", {K::Band}, TValueType::Color, [](TStyleElement& e, const rtl::TValue& v) { e.FillColor = ColorFromValue(v); }},
      {"FixedWidth", {K::Switch, K::ScrollBar}, TValueType::Number,
       [](TStyleElement& e, const rtl::TValue& v) { e.FixedWidth = Number(v); }},
      {"FixedHeight", {K::Switch}, TValueType::Number, [](TStyleElement& e, const rtl::TValue& v) { e.FixedHeight = Number(v); }},
      {"Track.Color", {K::Switch, K::ScrollBar}, TValueType::Color,
       [](TStyleElement& e, const rtl::TValue& v) { e.TrackColor = ColorFromValue(v); }},
      {"Thumb.Color", {K::Switch, K::ScrollBar}, TValueType::Color,
       [](TStyleElement& e, const rtl::TValue& v) { e.ThumbColor = ColorFromValue(v); }},
      {"Grip.Color", {K::Switch}, TValueType::Color, [](TStyleElement& e, const rtl::TValue& v) { e.GripColor = ColorFromValue(v); }},
      {"MarkOff.Color", {K::Switch}, TValueType::Color,
       [](TStyleElement& e, const rtl::TValue& v) { e.MarkOffColor = ColorFromValue(v); }},
      {"MarkOn.Color", {K::Switch}, TValueType::Color,
       [](TStyleElement& e, const rtl::TValue& v) { e.MarkOnColor = ColorFromValue(v); }},
  };
  return settings;
}

}  // namespace

class TStyleSetReader {
public:
  TStyleSetReader(std::string_view text, const std::string& sourceName) : FLexer(text, sourceName) {}

  TStyleSet Read() {
    TStyleSet set;
    ExpectKeyword("styleset");
    ExpectIdentifier("le nom du jeu de styles");
    while (!FLexer.Peek().IsKeyword("end")) {
      if (FLexer.Peek().IsKeyword("element"))
        ReadElement(set);
      else
        ReadDescription(set.FDescription);
    }
    FLexer.Take();
    const TFormToken& rest = FLexer.Peek();
    if (rest.Kind != TFormToken::TKind::End) Fail(rest.Line, "la fin du texte est attendue, " + rest.DescribeFound());
    if (set.FDescription.Title.empty()) Fail(rest.Line, "le jeu de styles n'a pas de titre (Description.Title)");
    return set;
  }

private:
  void ReadDescription(TStyleDescription& d) {
    const TFormToken name = ExpectIdentifier("un réglage ou « element »");
    ExpectSymbol('=');
    if (name.Text == "Description.Title") d.Title = ReadText();
    else if (name.Text == "Description.PlatformTarget") d.PlatformTarget = ReadText();
    else if (name.Text == "Description.Version") d.Version = ReadText();
    else if (name.Text == "Description.MobilePlatform") d.MobilePlatform = ReadBoolean();
    else Fail(name.Line, "réglage inconnu du jeu de styles « " + name.Text + " »");
  }

  void ReadElement(TStyleSet& set) {
    FLexer.Take();
    const TFormToken name = ExpectIdentifier("le nom de l'élément");
    ExpectSymbol(':');
    const TFormToken cls = ExpectIdentifier("la classe de l'élément");
    TStyleElement element;
    element.Name = name.Text;
    bool known = false;
    for (const TElementClass& c : ElementClasses)
      if (cls.Text == c.Name) {
        element.Kind = c.Kind;
        known = true;
      }
    if (!known) Fail(cls.Line, "classe d'élément inconnue « " + cls.Text + " »");
    if (set.FElements.count(element.Name)) Fail(name.Line, "l'élément « " + element.Name + " » est décrit deux fois");
    while (!FLexer.Peek().IsKeyword("end")) ReadSetting(element, cls.Text);
    FLexer.Take();
    set.FElements.emplace(element.Name, element);
  }

  void ReadSetting(TStyleElement& element, const std::string& className) {
    const TFormToken name = ExpectIdentifier("un réglage de l'élément ou « end »");
    ExpectSymbol('=');
    const TSetting* setting = nullptr;
    for (const TSetting& s : Settings())
      if (name.Text == s.Name)
        for (TStyleElementKind k : s.Kinds)
          if (k == element.Kind) setting = &s;
    if (!setting) Fail(name.Line, "la classe " + className + " n'a pas de réglage « " + name.Text + " »");
    const rtl::TValue value = ReadValue(setting->Type, name.Text);
    try {
      setting->Apply(element, value);
    } catch (const rtl::Exception& e) {
      Fail(name.Line, element.Name + "." + name.Text + " : " + e.Message());
    }
  }

  rtl::TValue ReadValue(TValueType type, const std::string& settingName) {
    const TFormToken token = FLexer.Take();
    rtl::TValue v;
    v.Line = token.Line;
    auto mismatch = [&](const char* expected) {
      Fail(token.Line, settingName + " : " + expected + ", " + token.DescribeFound());
    };
    switch (type) {
      case TValueType::Text:
        if (token.Kind != TFormToken::TKind::String) mismatch("un texte est attendu");
        v.Kind = rtl::TValue::TKind::String;
        v.Text = token.Text;
        break;
      case TValueType::Number:
        if (token.Kind == TFormToken::TKind::Integer) {
          v.Kind = rtl::TValue::TKind::Integer;
          v.Integer = token.Integer;
        } else if (token.Kind == TFormToken::TKind::Float) {
          v.Kind = rtl::TValue::TKind::Float;
          v.Float = token.Float;
        } else {
          mismatch("un nombre est attendu");
        }
        if (Number(v) < 0 || Number(v) > 10000) Fail(token.Line, settingName + " : " + token.Text + " est hors limites");
        break;
      case TValueType::Color:
        if (token.Kind == TFormToken::TKind::Integer) {
          v.Kind = rtl::TValue::TKind::Integer;
          v.Integer = token.Integer;
        } else if (token.Kind == TFormToken::TKind::Identifier) {
          v.Kind = rtl::TValue::TKind::Identifier;
          v.Text = token.Text;
        } else {
          mismatch("une couleur est attendue");
        }
        break;
      case TValueType::Boolean:
        if (!token.IsKeyword("true") && !token.IsKeyword("false")) mismatch("True ou False est attendu");
        v.Kind = rtl::TValue::TKind::Identifier;
        v.Text = token.Text;
        break;
      case TValueType::FontStyle:
        if (!token.IsSymbol('[')) mismatch("un ensemble est attendu");
        v.Kind = rtl::TValue::TKind::Set;
        while (!FLexer.Peek().IsSymbol(']')) {
          const TFormToken item = ExpectIdentifier("un style de police");
          if (item.Text != "fsBold" && item.Text != "fsItalic")
            Fail(item.Line, "style de police inconnu « " + item.Text + " »");
          v.Items.push_back(item.Text);
          if (FLexer.Peek().IsSymbol(',')) FLexer.Take();
          else if (!FLexer.Peek().IsSymbol(']')) Fail(FLexer.Peek().Line, "« , » ou « ] » est attendu, " + FLexer.Peek().DescribeFound());
        }
        FLexer.Take();
        break;
    }
    return v;
  }

  std::string ReadText() {
    const TFormToken token = FLexer.Take();
    if (token.Kind != TFormToken::TKind::String) Fail(token.Line, "un texte est attendu, " + token.DescribeFound());
    return token.Text;
  }

  bool ReadBoolean() {
    const TFormToken token = FLexer.Take();
    if (token.IsKeyword("true")) return true;
    if (token.IsKeyword("false")) return false;
    Fail(token.Line, "True ou False est attendu, " + token.DescribeFound());
  }

  TFormToken ExpectIdentifier(const std::string& what) {
    TFormToken token = FLexer.Take();
    if (token.Kind != TFormToken::TKind::Identifier) Fail(token.Line, what + " est attendu, " + token.DescribeFound());
    return token;
  }

  void ExpectSymbol(char symbol) {
    const TFormToken token = FLexer.Take();
    if (!token.IsSymbol(symbol)) Fail(token.Line, std::string("« ") + symbol + " » est attendu, " + token.DescribeFound());
  }

  void ExpectKeyword(const char* keyword) {
    const TFormToken token = FLexer.Take();
    if (!token.IsKeyword(keyword)) Fail(token.Line, std::string("« ") + keyword + " » est attendu, " + token.DescribeFound());
  }

  [[noreturn]] void Fail(int line, const std::string& detail) const {
    rtl::ThrowReadError(FLexer.SourceName(), line, detail);
  }

  rtl::TFormLexer FLexer;
};

TStyleSet TStyleSet::Read(std::string_view text, const std::string& sourceName) {
  return TStyleSetReader(text, sourceName).Read();
}

}  // namespace fmx
