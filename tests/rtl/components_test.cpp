/*
 * Tests ownership in rtl::TComponent and the rtl error-text helpers. TLogged appends its name to
 * the vector GLog points at when it is destroyed, which exposes the order in which an owner frees
 * what it owns. The exception tests cover the two full-stop rules, the text of the unhandled-error
 * box, and DescribeError.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rtl/classes.h"
#include "rtl/exception.h"
#include "rtl/program.h"

namespace {

// Must point at a live vector whenever a TLogged is destroyed; each test sets it before creating
// any.
std::vector<std::string>* GLog = nullptr;

class TLogged : public rtl::TComponent {
public:
  using rtl::TComponent::TComponent;
  ~TLogged() override { GLog->push_back(Name()); }
};

TEST(Components, OwnerFreesOwnedComponentsLastInsertedFirst) {
  std::vector<std::string> log;
  GLog = &log;
  {
    rtl::TComponent owner(nullptr);
    // Created with new and never deleted because the owner frees them when it leaves scope.
    for (const char* name : {"a", "b", "c"}) (new TLogged(&owner))->SetName(name);
    EXPECT_EQ(owner.ComponentCount(), 3);
    EXPECT_EQ(owner.FindComponent("b")->Name(), "b");
  }
  // Freed in reverse insertion order: c, then b, then a.
  EXPECT_EQ(log, (std::vector<std::string>{"c", "b", "a"}));
}

TEST(Components, FreeingAComponentRemovesItFromItsOwner) {
  std::vector<std::string> log;
  GLog = &log;
  rtl::TComponent owner(nullptr);
  auto* a = new TLogged(&owner);
  a->SetName("a");
  // Deleting an owned component directly takes it off its owner's list, so the count falls to 0
  // and the name is no longer found.
  delete a;
  EXPECT_EQ(owner.ComponentCount(), 0);
  EXPECT_EQ(owner.FindComponent("a"), nullptr);
}

TEST(Components, DuplicateNamesUnderOneOwnerAreRefused) {
  rtl::TComponent owner(nullptr);
  (new rtl::TComponent(&owner))->SetName("x");
  auto* second = new rtl::TComponent(&owner);
  // The refused component stays owned without a name and is freed with the owner.
  EXPECT_THROW(second->SetName("x"), rtl::EArgumentException);
}

// The default rule appends a full stop only when the last character sorts after '.'. The endings
// 'e' and 'é' get one. A final '.', a final '!' (which sorts before '.') and the empty string are
// left as they are.
TEST(Exceptions, FullStopIsAppendedOnlyAfterCharactersSortingAfterIt) {
  EXPECT_EQ(rtl::MessageWithFullStop("Flash n'existe pas sur ce périphérique"),
            "Flash n'existe pas sur ce périphérique.");
  EXPECT_EQ(rtl::MessageWithFullStop("Fini."), "Fini.");
  EXPECT_EQ(rtl::MessageWithFullStop("Quoi ?!"), "Quoi ?!");
  EXPECT_EQ(rtl::MessageWithFullStop(""), "");
  EXPECT_EQ(rtl::MessageWithFullStop("Température"), "Température.");
}

// The unhandled-error box's rule: after anything but a full stop.
TEST(Exceptions, TheUnhandledErrorRuleAppendsAFullStopUnlessOneEndsTheMessage) {
  using rtl::TFullStopRule;
  // Under UnlessPresent, every ending except '.' gets a full stop, '!' and ')' included. An empty
  // message stays empty.
  EXPECT_EQ(rtl::MessageWithFullStop("Quoi ?!", TFullStopRule::UnlessPresent), "Quoi ?!.");
  EXPECT_EQ(rtl::MessageWithFullStop("(fin)", TFullStopRule::UnlessPresent), "(fin).");
  EXPECT_EQ(rtl::MessageWithFullStop("Fini.", TFullStopRule::UnlessPresent), "Fini.");
  EXPECT_EQ(rtl::MessageWithFullStop("", TFullStopRule::UnlessPresent), "");
  rtl::TErrorDescription d{"EConvertError", "Quoi ?!", nullptr, false};
  // The message shows up on a line of its own with the full stop added, which is the UnlessPresent
  // rule.
  EXPECT_NE(rtl::UnhandledErrorText(d, "veloria").find("\nQuoi ?!.\n"), std::string::npos);
}

TEST(Exceptions, DescriptionsCarryTheClassNameAndTheAbortFlag) {
  // DescribeError reads the class name, the message, and whether the error is an EAbort from an
  // exception_ptr.
  auto d = rtl::DescribeError(std::make_exception_ptr(rtl::EAbort("stop")));
  EXPECT_TRUE(d.IsAbort);
  EXPECT_EQ(d.ClassName, "EAbort");
  d = rtl::DescribeError(std::make_exception_ptr(rtl::EReadError("mauvais")));
  EXPECT_FALSE(d.IsAbort);
  EXPECT_EQ(d.ClassName, "EReadError");
  EXPECT_EQ(d.Message, "mauvais");
}

}  // namespace
