/*
 * Checks what a TForm does when the focused or pressed control, or the box holding it, is hidden
 * or disabled. Each of the four combinations runs as a test parameter. The fixture puts a box
 * holding a focusable probe on the left and a second probe on the right, drives them through
 * Form.PointerEvent and Form.KeyDown, and reads the probes' counters. Focus taken by keyboard
 * moves on in tab order, focus taken by pointer is dropped, a press inside the withdrawn subtree
 * ends without a click, and a press outside it is untouched.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <type_traits>

#include "fmx/forms.h"

namespace {

using fmx::TControl;
using fmx::TKey;
using fmx::TPointerEvent;

// A control that counts what reaches it.
class TProbe : public TControl {
public:
  using TControl::TControl;
  // One counter per handler reached; KeyDown also returns true to mark the key as handled.
  int Downs = 0, Moves = 0, Ups = 0, Clicks = 0, Keys = 0;

protected:
  void MouseDown(fmx::TMouseButton, fmx::TPointF) override { ++Downs; }
  void MouseMove(fmx::TPointF) override { ++Moves; }
  void MouseUp(fmx::TMouseButton, fmx::TPointF) override { ++Ups; }
  void Click() override { ++Clicks; }
  bool KeyDown(const fmx::TKeyEvent&) override {
    ++Keys;
    return true;
  }
};

struct TWithdrawal {
  const char* Name;
  bool Disable;   // else hide
  bool Ancestor;  // else the control itself
};

// Lets gtest print a parameter by its name rather than its bytes.
void PrintTo(const TWithdrawal& w, std::ostream* out) { *out << w.Name; }

// A box holding the first control of the tab order, and a second control
// beside it; one of the box or its control is then hidden or disabled.
class Withdrawn : public ::testing::TestWithParam<TWithdrawal> {
protected:
  Withdrawn() {
    Form.SetClientWidth(200);
    Form.SetClientHeight(100);
    Box = Make<TControl>(&Form.Root(), {0, 0, 100, 100});
    Inner = Make<TProbe>(Box, {10, 10, 90, 90});
    Other = Make<TProbe>(&Form.Root(), {110, 10, 190, 90});
    Inner->SetTabOrder(0);
    Other->SetTabOrder(1);
  }

  template <class T>
  T* Make(TControl* parent, fmx::TRectF bounds) {
    auto* c = new T(&Form);
    c->SetParent(parent);
    c->SetBoundsRect(bounds);
    // Only probes can take focus, so the box is never a focus target and Tab lands on Inner, whose
    // tab order is 0.
    c->SetCanFocus(std::is_same_v<T, TProbe>);
    return c;
  }

  void Withdraw(bool withdrawn) {
    // With Ancestor set, Box is withdrawn and Inner is affected only through its parent; otherwise
    // Inner alone is withdrawn.
    TControl* target = GetParam().Ancestor ? Box : Inner;
    if (GetParam().Disable)
      target->SetEnabled(!withdrawn);
    else
      target->SetVisible(!withdrawn);
  }

  // Every pointer event is at y = 50: x = 50 falls on Inner inside Box, and x = 150 falls on
  // Other.
  void Pointer(TPointerEvent::TKind kind, float x) {
    TPointerEvent e;
    e.Kind = kind;
    e.Position = {x, 50};
    Form.PointerEvent(e);
  }
  void Key(TKey key) { Form.KeyDown({key, false}); }

  fmx::TForm Form{nullptr};
  TControl* Box;
  TProbe *Inner, *Other;
};

TEST_P(Withdrawn, AKeyboardUserFindsTheFocusOnTheNextControl) {
  // Tab with nothing focused moves to the first control in tab order.
  Key(TKey::Tab);
  ASSERT_EQ(Form.Focused(), Inner);
  Withdraw(true);
  EXPECT_EQ(Form.Focused(), Other);
  Key(TKey::Space);
  EXPECT_EQ(Inner->Keys, 0);
  EXPECT_EQ(Other->Keys, 1);
}

// An unseen focus would let Space toggle a control the user never chose.
TEST_P(Withdrawn, APointerUserFindsNoFocusAndKeysReachNothing) {
  // A press and release on Inner gives it focus by pointer rather than by keyboard.
  Pointer(TPointerEvent::TKind::Down, 50);
  Pointer(TPointerEvent::TKind::Up, 50);
  ASSERT_EQ(Form.Focused(), Inner);
  Withdraw(true);
  EXPECT_EQ(Form.Focused(), nullptr);
  Key(TKey::Space);
  EXPECT_EQ(Inner->Keys + Other->Keys, 0);
}

TEST_P(Withdrawn, APressAndItsCaptureEndWithoutAClickEvenWhenShownAgain) {
  // The press captures the pointer for Inner. The capture must not come back when Inner is shown
  // again, so the later move over Inner and the release do not reach it.
  Pointer(TPointerEvent::TKind::Down, 50);
  ASSERT_EQ(Inner->Downs, 1);
  Withdraw(true);
  Pointer(TPointerEvent::TKind::Move, 60);
  Withdraw(false);
  Pointer(TPointerEvent::TKind::Move, 50);
  Pointer(TPointerEvent::TKind::Up, 50);
  EXPECT_EQ(Inner->Moves, 0);
  EXPECT_EQ(Inner->Ups, 0);
  EXPECT_EQ(Inner->Clicks, 0);
}

TEST_P(Withdrawn, AControlOutsideTheSubtreeKeepsItsFocusAndPress) {
  // Other is pressed, and so focused, before the withdrawal; the release then completes its click.
  Pointer(TPointerEvent::TKind::Down, 150);
  Withdraw(true);
  Pointer(TPointerEvent::TKind::Up, 150);
  EXPECT_EQ(Form.Focused(), Other);
  EXPECT_EQ(Other->Clicks, 1);
}

// Each value says whether to disable or hide, and whether the target is the box or the control;
// the lambda turns the value's Name into the test name suffix.
INSTANTIATE_TEST_SUITE_P(HiddenOrDisabled, Withdrawn,
                         ::testing::Values(TWithdrawal{"HiddenItself", false, false},
                                           TWithdrawal{"HiddenAncestor", false, true},
                                           TWithdrawal{"DisabledItself", true, false},
                                           TWithdrawal{"DisabledAncestor", true, true}),
                         [](const ::testing::TestParamInfo<TWithdrawal>& info) { return std::string(info.param.Name); });

}  // namespace
