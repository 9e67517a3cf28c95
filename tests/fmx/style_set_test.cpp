/*
 * Checks that TStyleSet::Read turns a styleset text into a description and a set of named
 * elements, and that TStyleBook picks which set is active. The reading tests first feed one
 * complete text. They then feed a table of malformed texts, and each of these must raise
 * rtl::EReadError with an exact message that begins with the source name and the line. The book
 * tests store sets under platform keys and check that the running platform or an override selects
 * a set, with "Default" as the fallback. They also check that loading an absent resource raises a
 * read error.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "fmx/style_book.h"
#include "fmx/style_set.h"
#include "rtl/exception.h"

namespace {

using fmx::TStyleBook;
using fmx::TStyleElementKind;
using fmx::TStyleSet;

// Uses every value form the reader must accept: quoted texts, False, a named colour, colours
// written in hexadecimal with either an x or a $ prefix, integers, a fractional size and a set of
// font styles. The leading // line shows that comments before the styleset keyword are skipped.
// The five elements use four distinct classes.
const char* const Complete = R"(// a comment
styleset Night
  Description.Title = 'Night'
  Description.PlatformTarget = '[MSWINDOWS]'
  Description.MobilePlatform = False
  Description.Version = '1.0'
  element labelstyle: TText
    FontColor = White
    Font.Size = 12
  end
  element toollabel: TText
    Font.Family = 'Inter'
    Font.Style = [fsBold, fsItalic]
    FontColor = xFFEEEEEE
  end
  element toolbarstyle: TBand
    Fill.Color = x4E000000
  end
  element switchstyle: TSwitchStyle
    FixedWidth = 66
    FixedHeight = 28.5
    MarkOn.Color = $FF5AC8FA
  end
  element scrollboxstyle: TScrollBarStyle
    FixedWidth = 16
    Thumb.Color = xFF3A414D
  end
end
)";

TEST(StyleSet, ReadsTheDescriptionAndEveryElement) {
  // The second argument is the source name that read errors quote first, as the malformed cases
  // show.
  const TStyleSet set = TStyleSet::Read(Complete, "night.style");
  EXPECT_EQ(set.Description().Title, "Night");
  EXPECT_EQ(set.Description().PlatformTarget, "[MSWINDOWS]");
  EXPECT_FALSE(set.Description().MobilePlatform);
  EXPECT_EQ(set.Description().Version, "1.0");
  // Five means each element block became its own entry, so none was merged or dropped.
  EXPECT_EQ(set.Elements().size(), 5u);

  const auto* label = set.Find("labelstyle");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->Kind, TStyleElementKind::Text);
  // The named colour White resolves to 0xFFFFFFFF.
  EXPECT_EQ(label->FontColor, 0xFFFFFFFFu);
  EXPECT_EQ(label->Font.Size, 12);
  EXPECT_EQ(label->Font.Family, "");  // the platform's font

  const auto* tool = set.Find("toollabel");
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->Font.Family, "Inter");
  EXPECT_EQ(tool->Font.Size, 0);  // left to the label or the platform
  // Each style listed in the set turns on its own flag, so [fsBold, fsItalic] sets both Bold and
  // Italic.
  EXPECT_TRUE(tool->Font.Bold);
  EXPECT_TRUE(tool->Font.Italic);
  // The x prefix keeps the digits as written, so xFFEEEEEE reads as 0xFFEEEEEE, just as $FF5AC8FA
  // does for MarkOn.Color below.
  EXPECT_EQ(tool->FontColor, 0xFFEEEEEEu);

  // Find's result is dereferenced directly because the complete text is known to define this
  // element.
  EXPECT_EQ(set.Find("toolbarstyle")->FillColor, 0x4E000000u);
  const auto* sw = set.Find("switchstyle");
  EXPECT_EQ(sw->FixedWidth, 66);
  // The fraction survives, so 28.5 compares exactly as a float and sizes are not rounded to
  // integers.
  EXPECT_EQ(sw->FixedHeight, 28.5f);
  EXPECT_EQ(sw->MarkOnColor, 0xFF5AC8FAu);
  EXPECT_EQ(set.Find("scrollboxstyle")->FixedWidth, 16);
  // A name that no element has yields nullptr instead of an exception.
  EXPECT_EQ(set.Find("nosuchstyle"), nullptr);
}

// One malformed case. Name labels the generated test, Text is passed to Read, and Message must
// match the thrown text in full.
struct TMalformed {
  std::string Name;
  std::string Text;
  std::string Message;  // the whole message of the read error
};

// ctest names each case after how it prints: by its name, not its bytes.
void PrintTo(const TMalformed& c, std::ostream* out) { *out << c.Name; }

class MalformedStyleSet : public ::testing::TestWithParam<TMalformed> {};

TEST_P(MalformedStyleSet, RaisesAReadErrorNamingSourceAndLine) {
  try {
    // The returned set is discarded because only the throw matters here. Reaching FAIL means Read
    // accepted a text it should have refused.
    TStyleSet::Read(GetParam().Text, "bad.style");
    FAIL() << "no error";
  } catch (const rtl::EReadError& e) {
    // This is whole-string equality, so any change to wording, punctuation or the guillemets
    // around quoted words breaks the case.
    EXPECT_EQ(e.Message(), GetParam().Message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, MalformedStyleSet,
    ::testing::Values(
        TMalformed{"Empty", "", "bad.style, ligne 1 : « styleset » attendu, la fin du texte trouvée"},
        TMalformed{"NotAStyleSet", "object Form1: TForm1\nend",
                   "bad.style, ligne 1 : « styleset » attendu, « object » trouvé"},
        TMalformed{"Unterminated", "styleset A\n  Description.Title = 'A'\n  element e: TBand\n",
                   "bad.style, ligne 4 : réglage de l'élément ou « end » attendu, la fin du texte trouvée"},
        TMalformed{"NoTitle", "styleset A\nend", "bad.style, ligne 2 : le jeu de styles n'a pas de titre (Description.Title)"},
        TMalformed{"UnknownClass", "styleset A\n  Description.Title = 'A'\n  element e: TButton\n  end\nend",
                   "bad.style, ligne 3 : classe d'élément « TButton » inconnue"},
        TMalformed{"SettingOfAnotherClass", "styleset A\n  Description.Title = 'A'\n  element e: TText\n    FixedWidth = 3\n  end\nend",
                   "bad.style, ligne 4 : la classe TText n'a pas de réglage « FixedWidth »"},
        TMalformed{"WrongValueKind", "styleset A\n  Description.Title = 'A'\n  element e: TBand\n    Fill.Color = 'red'\n  end\nend",
                   "bad.style, ligne 4 : e.Fill.Color : une couleur est attendue, un texte trouvé"},
        TMalformed{"UnknownColour", "styleset A\n  Description.Title = 'A'\n  element e: TBand\n    Fill.Color = Mauve\n  end\nend",
                   "bad.style, ligne 4 : e.Fill.Color : couleur inconnue Mauve"},
        TMalformed{"NegativeSize", "styleset A\n  Description.Title = 'A'\n  element e: TSwitchStyle\n    FixedWidth = -66\n  end\nend",
                   "bad.style, ligne 4 : e.FixedWidth : -66 est hors limites"},
        TMalformed{"UnknownFontStyle", "styleset A\n  Description.Title = 'A'\n  element e: TText\n    Font.Style = [fsBlink]\n  end\nend",
                   "bad.style, ligne 4 : e.Font.Style : style de police inconnu « fsBlink »"},
        TMalformed{"NotATitle", "styleset A\n  Description.Title = 12\nend",
                   "bad.style, ligne 2 : Description.Title : un texte est attendu, un entier trouvé"},
        TMalformed{"DuplicateElement",
                   "styleset A\n  Description.Title = 'A'\n  element e: TBand\n  end\n  element e: TBand\n  end\nend",
                   "bad.style, ligne 5 : l'élément « e » est décrit deux fois"},
        TMalformed{"UnknownDescription", "styleset A\n  Description.Author = 'me'\nend",
                   "bad.style, ligne 2 : réglage inconnu du jeu de styles « Description.Author »"},
        TMalformed{"TextAfterTheEnd", "styleset A\n  Description.Title = 'A'\nend\nend",
                   "bad.style, ligne 4 : « end » après le dernier « end »"}),
    [](const ::testing::TestParamInfo<TMalformed>& info) { return info.param.Name; });

// Builds the smallest set that passes the title check, with the given title spliced between
// quotes.
TStyleSet Titled(const std::string& title) {
  return TStyleSet::Read("styleset S\n  Description.Title = '" + title + "'\nend", "s.style");
}

TEST(StyleBook, UsesTheRunningPlatformsSetElseTheDefault) {
  // A book with no stored set has no active set, and Find on it returns nullptr.
  TStyleBook book(nullptr);
  EXPECT_EQ(book.ActiveStyleSet(), nullptr);
  EXPECT_EQ(book.Find("labelstyle"), nullptr);
  book.SetStyleSet("Default", Titled("Jet"));
  book.SetStyleSet("Android", Titled("Android Jet"));
  // With no override, the running platform's name selects its own set when one is stored under
  // that key, and otherwise the Default set. The expectation repeats that choice so the test holds
  // on any host.
  EXPECT_EQ(book.ActiveStyleSet()->Description().Title, TStyleBook::CurrentPlatform() == "Android" ? "Android Jet" : "Jet");
  // An override takes the place of CurrentPlatform in the lookup.
  book.SetPlatformOverride("Android");
  EXPECT_EQ(book.ActiveStyleSet()->Description().Title, "Android Jet");
  // No set is stored under iOS, so the lookup falls back to Default.
  book.SetPlatformOverride("iOS");
  EXPECT_EQ(book.ActiveStyleSet()->Description().Title, "Jet");
}

TEST(StyleBook, AMissingResourceIsAReadError) {
  TStyleBook book(nullptr);
  try {
    // Because no text was read, the message quotes the resource path and has no source-and-line
    // prefix.
    book.LoadStyleResource("Default", "styles/none.style");
    FAIL() << "no error";
  } catch (const rtl::EReadError& e) {
    EXPECT_EQ(e.Message(), "le jeu de styles « styles/none.style » est absent");
  }
}

}  // namespace
