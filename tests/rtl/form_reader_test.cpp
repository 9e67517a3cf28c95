/*
 * Tests rtl::ReadComponent, which reads a form description into an existing root component. It
 * creates each nested object through the class registry and applies property values through
 * registered setters. It also binds components to same-named registered fields of the root,
 * resolves event handlers among the root's registered methods, and finally calls Loaded. The test
 * classes are registered during static initialization. GEvents records setter and Loaded calls
 * together with the loading flag, so their order can be checked. The error cases check each
 * EReadError's source-and-line prefix, and check that a failed read leaves no field bound and no
 * component still loading.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "rtl/class_registry.h"
#include "rtl/exception.h"
#include "rtl/form_reader.h"

namespace {

// Global because the setters and Loaded overrides have nowhere else to report. SetUp clears it
// before each test.
std::vector<std::string> GEvents;

enum class TTestAlign { None, Top, Client };
using TValueEvent = std::function<void(rtl::TObject* sender, double value)>;

struct TTestMargins {
  double Left = 0;
  double Top = 0;
};

// Offers one setter per value kind the reader converts (text, integer, double, boolean,
// enumeration and two event signatures), with public fields that the tests inspect afterwards.
class TTestChild : public rtl::TComponent {
public:
  using rtl::TComponent::TComponent;

  void SetCaption(std::string caption) { Caption = std::move(caption); }
  // Tags the entry with " loading" while IsLoading is true, which shows that property values are
  // applied before Loaded runs.
  void SetWidth(int width) {
    Width = width;
    GEvents.push_back(Name() + ".Width" + (IsLoading() ? " loading" : ""));
  }
  void SetOpacity(double opacity) { Opacity = opacity; }
  void SetVisible(bool visible) { Visible = visible; }
  void SetAlign(TTestAlign align) { Align = align; }
  void SetOnClick(const rtl::TNotifyEvent& handler) { OnClick = handler; }
  void SetOnChange(const TValueEvent& handler) { OnChange = handler; }
  // Receives the object the description nests this one inside. Tests compare it with the enclosing
  // form or panel.
  void SetParentComponent(rtl::TComponent* parent) override { Parent = parent; }
  // The expected log has no " loading" tag here, so each component's flag is already cleared when
  // its Loaded runs.
  void Loaded() override { GEvents.push_back(Name() + ".Loaded" + (IsLoading() ? " loading" : "")); }

  std::string Caption;
  int Width = 0;
  double Opacity = 1;
  bool Visible = false;
  TTestAlign Align = TTestAlign::None;
  TTestMargins Margins;
  std::vector<std::string> Anchors;
  rtl::TNotifyEvent OnClick;
  TValueEvent OnChange;
  rtl::TComponent* Parent = nullptr;
};

// Registered with TTestChild as its parent class, so Button1 accepts Width as well as its own
// Default property.
class TTestButton : public TTestChild {
public:
  using TTestChild::TTestChild;
  void SetDefault(bool isDefault) { Default = isDefault; }
  bool Default = false;
};

// Registered as not creatable, so a description that names it is refused.
class TTestAbstract : public rtl::TComponent {
public:
  using rtl::TComponent::TComponent;
};

// The root class. Its registered fields receive the components created under matching names, and
// its registered methods are the only handler targets the reader can resolve.
class TTestForm : public rtl::TComponent {
public:
  using rtl::TComponent::TComponent;

  void SetCaption(std::string caption) { Caption = std::move(caption); }
  void SetOnCreate(const rtl::TNotifyEvent& handler) { OnCreate = handler; }
  void Loaded() override { GEvents.push_back(Name() + ".Loaded" + (IsLoading() ? " loading" : "")); }
  void FormCreate(rtl::TObject*) { Calls.push_back("FormCreate"); }
  void Label1Click(rtl::TObject*) { Calls.push_back("Label1Click"); }
  void GaugeChange(rtl::TObject*, double value) { Calls.push_back("GaugeChange " + std::to_string(value)); }

  std::string Caption;
  rtl::TNotifyEvent OnCreate;
  std::vector<std::string> Calls;
  // Set by the reader when a component named Label1 is created, and expected back at nullptr after
  // any failed read.
  TTestChild* Label1 = nullptr;
  TTestChild* Panel1 = nullptr;
  TTestChild* Inner = nullptr;
  TTestButton* Button1 = nullptr;
  TTestChild* Duplicate = nullptr;
};

// Runs during static initialization, before any test. The bool exists only to force the lambda's
// call.
const bool registered = [] {
  // Identifiers in the text map through these names, so Align = Middle has no match and fails.
  rtl::RegisterEnum<TTestAlign>({{"None", TTestAlign::None}, {"Top", TTestAlign::Top}, {"Client", TTestAlign::Client}});
  rtl::TRegisterClass<TTestChild> child("TTestChild", "TComponent");
  child.Property("Caption", &TTestChild::SetCaption)
      .Property("Width", &TTestChild::SetWidth)
      .Property("Opacity", &TTestChild::SetOpacity)
      .Property("Visible", &TTestChild::SetVisible)
      .Property("Align", &TTestChild::SetAlign)
      .Property("Margins.Left", [](TTestChild& c, double v) { c.Margins.Left = v; })
      .Property(
          "Anchors",
          [](const rtl::TValue& v) {
            // A converter followed by a setter. A value that is not a set raises EConvertError,
            // and the reader reports that failure as a read error on the Anchors line.
            if (v.Kind != rtl::TValue::TKind::Set) throw rtl::EConvertError("un ensemble est attendu");
            return v.Items;
          },
          [](TTestChild& c, std::vector<std::string> anchors) { c.Anchors = std::move(anchors); })
      .Event("OnClick", &TTestChild::SetOnClick)
      .Event("OnChange", &TTestChild::SetOnChange);
  rtl::TRegisterClass<TTestButton>("TTestButton", "TTestChild").Property("Default", &TTestButton::SetDefault);
  // The third argument marks the class as not creatable.
  rtl::TRegisterClass<TTestAbstract>("TTestAbstract", "TComponent", false);
  // Each field name must equal a component name in the text. A created component with no matching
  // field is an error, and so is one whose class does not fit the field, such as a TTestChild
  // named Button1.
  rtl::TRegisterClass<TTestForm>("TTestForm", "TComponent")
      .Property("Caption", &TTestForm::SetCaption)
      .Event("OnCreate", &TTestForm::SetOnCreate)
      .Field("Label1", &TTestForm::Label1)
      .Field("Panel1", &TTestForm::Panel1)
      .Field("Inner", &TTestForm::Inner)
      .Field("Button1", &TTestForm::Button1)
      .Field("Duplicate", &TTestForm::Duplicate)
      .Method<rtl::TNotifyEvent>("FormCreate", &TTestForm::FormCreate)
      .Method<rtl::TNotifyEvent>("Label1Click", &TTestForm::Label1Click)
      .Method<TValueEvent>("GaugeChange", &TTestForm::GaugeChange);
  return true;
}();

class FormReader : public ::testing::Test {
protected:
  void SetUp() override { GEvents.clear(); }
  // "test.fmx" becomes the prefix of every read error. Each test gets a fresh root because the
  // fixture is rebuilt per test.
  void Read(const std::string& text) { rtl::ReadComponent(*FForm, text, "test.fmx"); }
  std::unique_ptr<TTestForm> FForm = std::make_unique<TTestForm>(nullptr);
};

// Covers a doubled quote, character codes, + joining strings across lines, negative and
// $-hexadecimal integers, a long float, True, an enumeration identifier, a dotted property, a set,
// event handlers and a nested object.
const char* const FullDescription = R"(object Form1: TTestForm
  Caption = 'Veloria'
  OnCreate = FormCreate // handlers are the root's methods
  object Label1: TTestChild
    Caption = 'l''heure'#13#10'météo' +
      ' suite'
    Width = -12
    Opacity = 0.800000011920929
    Visible = True
    Align = Client
    Margins.Left = -300.000000000000000000
    Anchors = [akLeft, akTop]
    OnClick = Label1Click
    OnChange = GaugeChange
  end
  object Panel1: TTestChild
    object Inner: TTestChild
      Width = $10
    end
  end
  object Button1: TTestButton
    Width = 3
    Default = True
  end
end
)";

TEST_F(FormReader, BuildsNestedComponentsWithTheirPropertiesFieldsAndEvents) {
  Read(FullDescription);
  TTestForm& form = *FForm;
  EXPECT_EQ(form.Name(), "Form1");
  EXPECT_EQ(form.Caption, "Veloria");
  ASSERT_NE(form.Label1, nullptr);
  ASSERT_NE(form.Panel1, nullptr);
  ASSERT_NE(form.Inner, nullptr);
  ASSERT_NE(form.Button1, nullptr);

  TTestChild& label = *form.Label1;
  EXPECT_EQ(label.Name(), "Label1");
  // The two quotes of l''heure collapse to one, #13#10 adds a CR and an LF, and + appends ' suite'
  // from the next line.
  EXPECT_EQ(label.Caption, "l'heure\r\nmétéo suite");
  EXPECT_EQ(label.Width, -12);
  EXPECT_DOUBLE_EQ(label.Opacity, 0.800000011920929);
  EXPECT_TRUE(label.Visible);
  EXPECT_EQ(label.Align, TTestAlign::Client);
  EXPECT_EQ(label.Margins.Left, -300.0);
  EXPECT_EQ(label.Anchors, (std::vector<std::string>{"akLeft", "akTop"}));
  // $10 is hexadecimal, so Inner's Width is 16.
  EXPECT_EQ(form.Inner->Width, 16);
  EXPECT_TRUE(form.Button1->Default);
  EXPECT_EQ(form.Button1->Width, 3);

  ASSERT_TRUE(form.OnCreate);
  // Invoking the bound handlers runs the form's methods, and each method appends to Calls.
  // GaugeChange's 2.5 is formatted by std::to_string as 2.500000.
  form.OnCreate(&form);
  ASSERT_TRUE(label.OnClick);
  label.OnClick(&label);
  ASSERT_TRUE(label.OnChange);
  label.OnChange(&label, 2.5);
  EXPECT_EQ(form.Calls, (std::vector<std::string>{"FormCreate", "Label1Click", "GaugeChange 2.500000"}));
}

TEST_F(FormReader, RootOwnsEveryComponentInCreationOrderAndNestingGivesTheParent) {
  Read(FullDescription);
  // Inner is nested in Panel1 yet is still owned by the root, so the root owns all four
  // components, in the order they appear in the text.
  ASSERT_EQ(FForm->ComponentCount(), 4);
  std::vector<std::string> names;
  for (int i = 0; i < FForm->ComponentCount(); ++i) names.push_back(FForm->Components(i)->Name());
  EXPECT_EQ(names, (std::vector<std::string>{"Label1", "Panel1", "Inner", "Button1"}));
  EXPECT_EQ(FForm->Label1->Parent, FForm.get());
  EXPECT_EQ(FForm->Inner->Parent, FForm->Panel1);
  EXPECT_EQ(FForm->Inner->Owner(), FForm.get());
}

TEST_F(FormReader, SettersRunWhileLoadingThenLoadedRunsInCreationOrderThenOnTheRoot) {
  Read(FullDescription);
  // All setters run first, while loading; Panel1 sets no Width, so it has no setter entry. Then
  // Loaded runs on each component in creation order, and on the root last.
  EXPECT_EQ(GEvents, (std::vector<std::string>{"Label1.Width loading", "Inner.Width loading", "Button1.Width loading",
                                                "Label1.Loaded", "Panel1.Loaded", "Inner.Loaded", "Button1.Loaded",
                                                "Form1.Loaded"}));
  EXPECT_FALSE(FForm->IsLoading());
  EXPECT_FALSE(FForm->Label1->IsLoading());
}

TEST_F(FormReader, AcceptsCrLfLinesAByteOrderMarkAndKeywordsInAnyCase) {
  // The text opens with the UTF-8 byte order mark, uses CRLF line ends and mixes the case of
  // object and end.
  Read("\xEF\xBB\xBFOBJECT Form1: TTestForm\r\n  Object Label1: TTestChild\r\n    Caption = ''\r\n  END\r\nend");
  ASSERT_NE(FForm->Label1, nullptr);
  EXPECT_EQ(FForm->Label1->Caption, "");
}

TEST_F(FormReader, CharacterCodesMayBeHexadecimalOrSurrogatePairs) {
  // #$41 is hexadecimal for A, and #233 gives é. The pair #55357#56832, which is 0xD83D and 0xDE00
  // as UTF-16 surrogates, combines into the single code point U+1F600, and all of it is stored as
  // UTF-8.
  Read("object Form1: TTestForm\n Caption = #$41#233#55357#56832'!'\nend\n");
  EXPECT_EQ(FForm->Caption, "A\u00E9\U0001F600!");
}

// Line must appear in the message's prefix, and Detail must appear somewhere in the message.
struct TReadErrorCase {
  const char* Name;
  const char* Text;
  int Line;
  const char* Detail;
};

void PrintTo(const TReadErrorCase& c, std::ostream* os) { *os << c.Name; }

// Inherits the fixture, so each case gets a fresh form and cleared events.
class FormReaderErrors : public FormReader, public ::testing::WithParamInterface<TReadErrorCase> {};

TEST_P(FormReaderErrors, NameTheSourceTheLineAndTheOffendingName) {
  const TReadErrorCase& c = GetParam();
  try {
    Read(c.Text);
    FAIL() << "no error for " << c.Name;
  } catch (const rtl::EReadError& e) {
    // rfind with a start position of 0 only matches at the beginning, so this checks the prefix.
    EXPECT_EQ(e.Message().rfind("test.fmx, ligne " + std::to_string(c.Line) + " : ", 0), 0u) << e.Message();
    EXPECT_NE(e.Message().find(c.Detail), std::string::npos) << e.Message();
  }
  // Nothing may point at the components the caller is about to free.
  EXPECT_EQ(FForm->Label1, nullptr);
  EXPECT_EQ(FForm->Panel1, nullptr);
  // The loading flag must be cleared on the root and on every component still owned, even when the
  // read ends by throwing.
  EXPECT_FALSE(FForm->IsLoading());
  for (int i = 0; i < FForm->ComponentCount(); ++i) EXPECT_FALSE(FForm->Components(i)->IsLoading());
}

INSTANTIATE_TEST_SUITE_P(
    BadDescriptions, FormReaderErrors,
    ::testing::Values(
        TReadErrorCase{"UnknownProperty", "object F: TTestForm\n object Label1: TTestChild\n  Widht = 3\n end\nend", 3,
                       "la propriété « Widht » n'existe pas pour TTestChild"},
        TReadErrorCase{"UnknownNestedProperty", "object F: TTestForm\n object Label1: TTestChild\n  Margins.Right = 3\n end\nend",
                       3, "« Margins.Right »"},
        TReadErrorCase{"ChildPropertyOnParentClass", "object F: TTestForm\n object Label1: TTestChild\n  Default = True\n end\nend",
                       3, "« Default » n'existe pas pour TTestChild"},
        TReadErrorCase{"UnknownClass", "object F: TTestForm\n object Label1: TTestChildd\n end\nend", 2,
                       "classe « TTestChildd » inconnue"},
        TReadErrorCase{"WrongRootClass", "object F: TTestChild\nend", 1, "« TTestChild »"},
        TReadErrorCase{"UnknownRootClass", "object F: TNoSuchForm\nend", 1, "classe « TNoSuchForm » inconnue"},
        TReadErrorCase{"MissingField", "object F: TTestForm\n object Label1: TTestChild\n end\n object Orphan: TTestChild\n end\nend",
                       4, "champ « Orphan » absent de TTestForm"},
        TReadErrorCase{"FieldOfAnotherType", "object F: TTestForm\n object Button1: TTestChild\n end\nend", 2,
                       "champ « Button1 »"},
        TReadErrorCase{"MissingHandler", "object F: TTestForm\n OnCreate = FormCreat\nend", 2,
                       "gestionnaire « FormCreat » absent de TTestForm"},
        TReadErrorCase{"HandlerOfAnotherSignature",
                       "object F: TTestForm\n object Label1: TTestChild\n  OnClick = GaugeChange\n end\nend", 3,
                       "« GaugeChange » ne convient pas à l'événement « OnClick »"},
        TReadErrorCase{"EventGivenANumber", "object F: TTestForm\n object Label1: TTestChild\n  OnClick = 12\n end\nend", 3,
                       "« OnClick »"},
        TReadErrorCase{"WrongValueKind", "object F: TTestForm\n object Label1: TTestChild\n  Width = 'large'\n end\nend", 3,
                       "« Width »"},
        TReadErrorCase{"UnknownEnumValue", "object F: TTestForm\n object Label1: TTestChild\n  Align = Middle\n end\nend", 3,
                       "« Align »"},
        TReadErrorCase{"BooleanGivenANumber", "object F: TTestForm\n object Label1: TTestChild\n  Visible = 1\n end\nend", 3,
                       "« Visible »"},
        TReadErrorCase{"UnterminatedString", "object F: TTestForm\n Caption = 'Velo\n ria'\nend", 2, "texte non terminé"},
        TReadErrorCase{"MissingEnd", "object F: TTestForm\n object Label1: TTestChild\n  Width = 1\n end\n", 5,
                       "« end » attendu"},
        TReadErrorCase{"TextAfterTheLastEnd", "object F: TTestForm\nend\nobject G: TTestForm\nend", 3,
                       "« object » après le dernier « end »"},
        TReadErrorCase{"DuplicateComponentName",
                       "object F: TTestForm\n object Label1: TTestChild\n end\n object Label1: TTestChild\n end\nend", 4,
                       "« Label1 » existe déjà"},
        TReadErrorCase{"MissingEquals", "object F: TTestForm\n object Label1: TTestChild\n  Width 3\n end\nend", 3,
                       "« = » attendu"},
        TReadErrorCase{"MissingColon", "object F TTestForm\nend", 1, "« : » attendu"},
        TReadErrorCase{"EmptyText", "  // nothing\n", 2, "« object » attendu"},
        TReadErrorCase{"UnexpectedCharacter", "object F: TTestForm\n Caption = 'a' ; \nend", 2, "« ; »"},
        TReadErrorCase{"NonAsciiOutsideQuotes", "object F: TTestForm\n Caption = é\nend", 2, "« é »"},
        TReadErrorCase{"StringJoinedToANumber", "object F: TTestForm\n Caption = 'a' +\n  12\nend", 3, "« 12 »"},
        TReadErrorCase{"BadCharacterCode", "object F: TTestForm\n Caption = 'a'#x\nend", 2, "« # » incorrect"},
        TReadErrorCase{"LoneSurrogate", "object F: TTestForm\n Caption = #56832\nend", 2, "« #56832 »"},
        TReadErrorCase{"IntegerOutOfRange", "object F: TTestForm\n object Label1: TTestChild\n  Width = 99999999999999999999\n end\nend",
                       3, "« 99999999999999999999 » hors limites"},
        TReadErrorCase{"NumberRunningIntoLetters", "object F: TTestForm\n object Label1: TTestChild\n  Width = 12px\n end\nend",
                       3, "« 12px »"},
        TReadErrorCase{"UnclosedSet", "object F: TTestForm\n object Label1: TTestChild\n  Anchors = [akLeft akTop]\n end\nend",
                       3, "« , » ou « ] » attendu"},
        TReadErrorCase{"MissingValue", "object F: TTestForm\n object Label1: TTestChild\n  Width =\n end\nend", 4,
                       "valeur attendue"},
        TReadErrorCase{"ClassThatCannotBeCreated", "object F: TTestForm\n object Label1: TTestAbstract\n end\nend", 2,
                       "« TTestAbstract » ne peut pas être créée"},
        TReadErrorCase{"DottedComponentName", "object F: TTestForm\n object Label1.x: TTestChild\n end\nend", 2,
                       "« Label1.x »"},
        TReadErrorCase{"CrLfLinesCountOnce", "object F: TTestForm\r\n\r\n Caption = 'Oops'\r\n Bad = 1\r\nend", 4,
                       "« Bad »"}),
    [](const ::testing::TestParamInfo<TReadErrorCase>& info) { return std::string(info.param.Name); });

// Label1 is created and bound before Panel1's unknown property fails. The fields are cleared, but
// both components stay owned, so the count is 2. The reset frees them within the test.
TEST_F(FormReader, FailureAfterComponentsWereBoundLeavesNoFieldPointingAtThem) {
  EXPECT_THROW(Read("object F: TTestForm\n object Label1: TTestChild\n end\n object Panel1: TTestChild\n  Nope = 1\n end\nend"),
               rtl::EReadError);
  EXPECT_EQ(FForm->Label1, nullptr);
  EXPECT_EQ(FForm->Panel1, nullptr);
  EXPECT_EQ(FForm->ComponentCount(), 2);
  FForm.reset();
}

// A form whose handlers reach its components without asking: a description
// that lacks one of them is refused, since the handler would find nothing.
class TStrictForm : public rtl::TComponent {
public:
  using rtl::TComponent::TComponent;
  TTestChild* Label1 = nullptr;
  TTestChild* Panel1 = nullptr;
};

// RequireEveryField makes each registered field mandatory. The comma operator makes the whole
// expression yield true.
const bool strictRegistered = (rtl::TRegisterClass<TStrictForm>("TStrictForm", "TComponent")
                                   .RequireEveryField()
                                   .Field("Label1", &TStrictForm::Label1)
                                   .Field("Panel1", &TStrictForm::Panel1),
                               true);

TEST(FormReaderRequiredFields, ADescriptionMustGiveEveryComponentTheFormsCodeReaches) {
  {
    // Scoped so this form is freed before the second one is declared.
    TStrictForm form(nullptr);
    rtl::ReadComponent(form, "object F: TStrictForm\n object Label1: TTestChild\n end\n object Panel1: TTestChild\n end\nend",
                       "strict.fmx");
    EXPECT_NE(form.Label1, nullptr);
    EXPECT_NE(form.Panel1, nullptr);
  }
  TStrictForm form(nullptr);
  try {
    rtl::ReadComponent(form, "object F: TStrictForm\n object Label1: TTestChild\n end\nend", "strict.fmx");
    FAIL() << "a description without Panel1 was read";
  } catch (const rtl::EReadError& e) {
    // The missing component is reported at the root object's line, since the check runs only once
    // the whole description has been read.
    EXPECT_EQ(e.Message(), "strict.fmx, ligne 1 : composant « Panel1 » absent de la description de TStrictForm");
  }
  // Label1 was bound during the failed read and is cleared afterwards, like the fields in the
  // other error cases.
  EXPECT_EQ(form.Label1, nullptr);
  EXPECT_FALSE(form.IsLoading());
}

}  // namespace
