/*
 * Parses style-set text into a description record and named elements, using the form parser's
 * tokens and values. The reader expects the "styleset" keyword and a name, then description
 * settings and element blocks in any order until "end", then the end of the text. A title is
 * required. The class of each element picks its kind, and the Settings table lists, for each
 * setting name, the kinds that accept it and a function that stores the value. Conversion errors
 * raised while a value is stored become read errors at that setting's line.
 */
#include "fmx/style_set.h"

#include <charconv>
#include <functional>
#include <vector>

#include "fmx/property_values.h"
#include "rtl/exception.h"
#include "rtl/form_parser.h"

namespace fmx {

// The map's transparent comparator lets a string_view be looked up without building a std::string.
const TStyleElement* TStyleSet::Find(std::string_view name) const {
  auto it = FElements.find(name);
  return it == FElements.end() ? nullptr : &it->second;
}

namespace {

using rtl::Quoted;
using rtl::TFormToken;
using rtl::TValue;
using K = TStyleElementKind;

struct TElementClass {
  const char* Name;
  TStyleElementKind Kind;
};

// Maps each element class name to the kind that limits which settings it accepts.
constexpr TElementClass ElementClasses[] = {
    {"TText", K::Text}, {"TBand", K::Band}, {"TSwitchStyle", K::Switch}, {"TScrollBarStyle", K::ScrollBar}};

// A size: no element is drawn smaller than nothing or larger than a screen.
float Dimension(const TValue& v) {
  const double d = rtl::ValueAsFloat(v);
  // The negated range test also rejects NaN. For example, 10001 fails and the message reads "10001
  // est hors limites".
  if (!(d >= 0 && d <= 10000)) {
    char text[32];
    // The message shows the value as it was written, as an integer or as a float.
    const auto end = v.Kind == TValue::TKind::Integer ? std::to_chars(text, text + sizeof text, v.Integer).ptr
                                                      : std::to_chars(text, text + sizeof text, v.Float).ptr;
    throw rtl::EConvertError(std::string(text, end) + " est hors limites");
  }
  return static_cast<float>(d);
}

struct TSetting {
  const char* Name;
  std::vector<TStyleElementKind> Kinds;
  std::function<void(TStyleElement&, const TValue&)> Apply;
};

// The table is built on the first call and shared by every read after that.
const std::vector<TSetting>& Settings() {
  static const std::vector<TSetting> settings = {
      {"Font.Family", {K::Text}, [](TStyleElement& e, const TValue& v) { e.Font.Family = rtl::ValueAsString(v); }},
      {"Font.Size", {K::Text}, [](TStyleElement& e, const TValue& v) { e.Font.Size = Dimension(v); }},
      {"Font.Style", {K::Text},
       [](TStyleElement& e, const TValue& v) {
         const TFontStyles styles = FontStylesFromValue(v);
         e.Font.Bold = styles.Bold;
         e.Font.Italic = styles.Italic;
       }},
      {"FontColor", {K::Text}, [](TStyleElement& e, const TValue& v) { e.FontColor = ColorFromValue(v); }},
      {"Fill.Color", {K::Band}, [](TStyleElement& e, const TValue& v) { e.FillColor = ColorFromValue(v); }},
      {"FixedWidth", {K::Switch, K::ScrollBar}, [](TStyleElement& e, const TValue& v) { e.FixedWidth = Dimension(v); }},
      {"FixedHeight", {K::Switch}, [](TStyleElement& e, const TValue& v) { e.FixedHeight = Dimension(v); }},
      {"Track.Color", {K::Switch, K::ScrollBar}, [](TStyleElement& e, const TValue& v) { e.TrackColor = ColorFromValue(v); }},
      {"Thumb.Color", {K::Switch, K::ScrollBar}, [](TStyleElement& e, const TValue& v) { e.ThumbColor = ColorFromValue(v); }},
      {"Grip.Color", {K::Switch}, [](TStyleElement& e, const TValue& v) { e.GripColor = ColorFromValue(v); }},
      {"MarkOff.Color", {K::Switch}, [](TStyleElement& e, const TValue& v) { e.MarkOffColor = ColorFromValue(v); }},
      {"MarkOn.Color", {K::Switch}, [](TStyleElement& e, const TValue& v) { e.MarkOnColor = ColorFromValue(v); }},
  };
  return settings;
}

}  // namespace

// The same values and expectations as a form description, read by the same
// parser; only the names differ.
class TStyleSetReader {
public:
  TStyleSetReader(std::string_view text, const std::string& sourceName) : FParser(text, sourceName) {}

  TStyleSet Read() {
    TStyleSet set;
    FParser.ExpectKeyword("styleset");
    FParser.ExpectIdentifier("nom du jeu de styles");
    while (!FParser.Peek().IsKeyword("end")) {
      if (FParser.Peek().IsKeyword("element"))
        ReadElement(set);
      else
        ReadDescription(set.FDescription);
    }
    // Consumes the closing "end" and keeps its line, which is where the missing-title error is
    // reported.
    const int endLine = FParser.Take().Line;
    FParser.ExpectEndOfText();
    if (set.FDescription.Title.empty()) FParser.Fail(endLine, "le jeu de styles n'a pas de titre (Description.Title)");
    return set;
  }

private:
  void ReadDescription(TStyleDescription& d) {
    const TFormToken name = FParser.ExpectIdentifier("réglage ou « element »");
    FParser.ExpectSymbol('=');
    const TValue value = FParser.ReadValue();
    // Assignments are tried in order. Any name not listed here is reported at the name's line.
    Apply(name, name.Text, [&] {
      if (name.Text == "Description.Title") d.Title = rtl::ValueAsString(value);
      else if (name.Text == "Description.PlatformTarget") d.PlatformTarget = rtl::ValueAsString(value);
      else if (name.Text == "Description.Version") d.Version = rtl::ValueAsString(value);
      else if (name.Text == "Description.MobilePlatform") d.MobilePlatform = rtl::ValueAsBool(value);
      else FParser.Fail(name.Line, "réglage inconnu du jeu de styles " + Quoted(name.Text));
    });
  }

  void ReadElement(TStyleSet& set) {
    FParser.Take();
    const TFormToken name = FParser.ExpectIdentifier("nom de l'élément");
    FParser.ExpectSymbol(':');
    const TFormToken cls = FParser.ExpectIdentifier("classe de l'élément");
    TStyleElement element;
    element.Name = name.Text;
    bool known = false;
    // The search does not stop at a match; the names are distinct, so at most one entry can match.
    for (const TElementClass& c : ElementClasses)
      if (cls.Text == c.Name) {
        element.Kind = c.Kind;
        known = true;
      }
    if (!known) FParser.Fail(cls.Line, "classe d'élément " + Quoted(cls.Text) + " inconnue");
    // Duplicates are detected before the body is read, and the error points at the second
    // element's name.
    if (set.FElements.count(element.Name))
      FParser.Fail(name.Line, "l'élément " + Quoted(element.Name) + " est décrit deux fois");
    while (!FParser.Peek().IsKeyword("end")) ReadSetting(element, cls.Text);
    FParser.Take();
    // The element is stored only after its whole block has been read.
    set.FElements.emplace(element.Name, element);
  }

  void ReadSetting(TStyleElement& element, const std::string& className) {
    const TFormToken name = FParser.ExpectIdentifier("réglage de l'élément ou « end »");
    FParser.ExpectSymbol('=');
    const TSetting* setting = nullptr;
    // A setting is found only when both its name matches and the element's kind is listed. For
    // example, FixedHeight on a TScrollBarStyle is refused.
    for (const TSetting& s : Settings())
      if (name.Text == s.Name)
        for (TStyleElementKind k : s.Kinds)
          if (k == element.Kind) setting = &s;
    if (!setting) FParser.Fail(name.Line, "la classe " + className + " n'a pas de réglage " + Quoted(name.Text));
    const TValue value = FParser.ReadValue();
    Apply(name, element.Name + "." + name.Text, [&] { setting->Apply(element, value); });
  }

  // Runs apply, turning a value it refuses into a read error at the setting's line.
  template <class F>
  void Apply(const TFormToken& name, const std::string& setting, F&& apply) {
    // A read error passes through unchanged. Any other rtl::Exception is reported at the setting's
    // line, prefixed with the setting's name, such as "labelstyle.Font.Size : ...".
    try {
      apply();
    } catch (const rtl::EReadError&) {
      throw;
    } catch (const rtl::Exception& e) {
      FParser.Fail(name.Line, setting + " : " + e.Message());
    }
  }

  rtl::TFormParser FParser;
};

// A temporary reader is created per call, so parser state never carries over between texts.
TStyleSet TStyleSet::Read(std::string_view text, const std::string& sourceName) {
  return TStyleSetReader(text, sourceName).Read();
}

}  // namespace fmx
