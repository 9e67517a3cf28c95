/*
 * Checks, without any platform, how a form's controls map onto accessible objects: roles from
 * control classes, names from captions, parents, bounds, state, actions, and the events a listener
 * hears. The AccessibleTree fixture builds a window with a header, a scroll box of switch rows and
 * a readout panel. It realigns the window and then attaches a TRecorder to the root, so each test
 * starts with an empty log. Describe flattens the tree into indented lines for whole-tree
 * comparisons. Two further tests exercise caption lookup on a bare layout and a standalone
 * TAccessibleItem acting as a dialog.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fmx/accessibility.h"
#include "fmx/control_accessible.h"
#include "fmx/forms.h"
#include "fmx/objects.h"
#include "fmx/scroll_box.h"
#include "fmx/shapes.h"
#include "fmx/std_ctrls.h"

namespace {

using fmx::TAccessible;
using fmx::TAccessibleAction;
using fmx::TAccessibleEvent;
using fmx::TAccessibleRole;

// What a bridge would hear: the event and the name of the object that sent it.
struct TRecorder : fmx::IAccessibleListener {
  // Each event with the name its sender had when heard, in arrival order. Tests compare the list
  // whole or search it with Has.
  std::vector<std::pair<TAccessibleEvent, std::string>> Heard;
  void AccessibleEvent(TAccessible& source, TAccessibleEvent event) override {
    // For Removed the sender's name is not asked for, and a question mark is stored instead.
    Heard.emplace_back(event, event == TAccessibleEvent::Removed ? std::string("?") : source.Name());
  }
  // True if any recorded event matches both kind and name; order and repetitions are ignored.
  bool Has(TAccessibleEvent event, const std::string& name) const {
    for (const auto& h : Heard)
      if (h.first == event && h.second == name) return true;
    return false;
  }
};

// A window shaped like ours, no platform needed: a header with a title over
// a decorative rectangle, and a scroll box of switch rows (icon, caption,
// switch, created in another order than they are read) and a readout panel.
class AccessibleTree : public ::testing::Test {
protected:
  AccessibleTree() {
    Form.SetCaption("Veloria");
    Form.SetClientWidth(400);
    Form.SetClientHeight(300);
    // The full-window rectangles here and in the header are decoration; the expected tree lists
    // neither.
    auto* background = Make<fmx::TRectangle>(&Form);
    background->SetAlign(fmx::TAlignLayout::Contents);
    Header = Make<fmx::TToolBar>(&Form);
    Header->SetHeight(50);
    Make<fmx::TRectangle>(Header)->SetAlign(fmx::TAlignLayout::Contents);
    Title = Make<fmx::TLabel>(Header);
    Title->SetAlign(fmx::TAlignLayout::Contents);
    Title->SetText("Nuitoscope");
    Box = Make<fmx::TVertScrollBox>(&Form);
    Box->SetAlign(fmx::TAlignLayout::Client);
    // The night-light row is created first but placed at 62, below the torch row at 0, so the
    // tree's top-down order differs from creation order.
    NightLight = Row(62, "Veilleuse rouge", &NightLightCaption);
    Torch = Row(0, "Allumer la torche", nullptr);
    Panel = Make<fmx::TLayout>(Box);
    Panel->SetAlign(fmx::TAlignLayout::Top);
    // The panel starts at 124, just below the two rows of height 62.
    Panel->SetPositionY(124);
    Panel->SetHeight(400);
    Readout = Make<fmx::TLabel>(Panel);
    Readout->SetAlign(fmx::TAlignLayout::Top);
    // Layout is settled before the listener is attached, so nothing from construction reaches
    // Heard.
    Form.RealignIfNeeded();
    Form.AccessibleRoot()->SetListener(&Heard);
  }

  template <class T>
  T* Make(fmx::TFmxObject* parent) {
    // Each control is created with the form as owner, whatever parent it is then given.
    auto* c = new T(&Form);
    c->SetParent(parent);
    return c;
  }

  fmx::TSwitch* Row(float top, const std::string& caption, fmx::TLabel** captionOut) {
    auto* row = Make<fmx::TLayout>(Box);
    row->SetAlign(fmx::TAlignLayout::Top);
    row->SetPositionY(top);
    row->SetHeight(62);
    // The switch is created before the icon and the label, yet the expected tree lists the label
    // first: reading order follows position, left to right.
    auto* sw = Make<fmx::TSwitch>(row);
    sw->SetAlign(fmx::TAlignLayout::Right);
    sw->SetMargins({5, 15, 15, 15});
    auto* icon = Make<fmx::TImage>(row);
    icon->SetAlign(fmx::TAlignLayout::Left);
    auto* label = Make<fmx::TLabel>(row);
    label->SetAlign(fmx::TAlignLayout::Client);
    label->SetText(caption);
    if (captionOut) *captionOut = label;
    return sw;
  }

  // Depth-first: each child becomes a line of role name and quoted name, followed by its own
  // children indented two spaces per level. The root itself is not listed.
  static std::vector<std::string> Describe(const TAccessible& a) {
    std::vector<std::string> lines;
    for (TAccessible* c : a.Children()) {
      lines.push_back(std::string(fmx::AccessibleRoleName(c->Role())) + " \"" + c->Name() + "\"");
      for (const std::string& line : Describe(*c)) lines.push_back("  " + line);
    }
    return lines;
  }

  // Declared before Form, so it is destroyed after the form, since members are destroyed in
  // reverse order.
  TRecorder Heard;  // outlives the form, which says goodbye to it
  fmx::TForm Form{nullptr};
  fmx::TToolBar* Header;
  fmx::TLabel* Title;
  fmx::TVertScrollBox* Box;
  fmx::TSwitch* NightLight;
  fmx::TLabel* NightLightCaption = nullptr;
  fmx::TSwitch* Torch;
  fmx::TLayout* Panel;
  fmx::TLabel* Readout;
};

TEST_F(AccessibleTree, RolesComeFromClassesDecorationIsHiddenAndRowsReadTopDownThenLeftToRight) {
  TAccessible& root = *Form.AccessibleRoot();
  EXPECT_EQ(root.Role(), TAccessibleRole::Window);
  EXPECT_EQ(root.Name(), "Veloria");
  // The header's group comes first, then the scroll area with one unnamed group per row and one
  // for the panel. The image and rectangles appear nowhere.
  EXPECT_EQ(Describe(root), (std::vector<std::string>{
                                "group \"\"",
                                "  label \"Nuitoscope\"",
                                "scroll area \"\"",
                                "  group \"\"",
                                "    label \"Allumer la torche\"",
                                "    switch \"Allumer la torche\"",
                                "  group \"\"",
                                "    label \"Veilleuse rouge\"",
                                "    switch \"Veilleuse rouge\"",
                                "  group \"\"",
                                "    label \"\"",
                            }));
}

TEST_F(AccessibleTree, ASwitchIsNamedAndLabelledByItsRowCaptionAndFollowsItsText) {
  TAccessible& sw = NightLight->Accessible();
  EXPECT_EQ(sw.LabelledBy(), &NightLightCaption->Accessible());
  // Renaming the caption renames the switch, and the change is announced as a name change.
  NightLightCaption->SetText("Veilleuse");
  EXPECT_EQ(sw.Name(), "Veilleuse");
  EXPECT_TRUE(Heard.Has(TAccessibleEvent::NameChanged, "Veilleuse"));
  // A caption hidden or emptied names nothing.
  NightLightCaption->SetVisible(false);
  EXPECT_EQ(sw.Name(), "");
  EXPECT_EQ(sw.LabelledBy(), nullptr);
}

TEST_F(AccessibleTree, ParentsAndBoundsFollowTheControlsPassingThroughUnexposedOnes) {
  TAccessible& title = Title->Accessible();
  EXPECT_EQ(title.Parent(), &Header->Accessible());
  EXPECT_EQ(Header->Accessible().Parent(), Form.AccessibleRoot());
  // The title fills the 400 × 50 header through Contents alignment, so its bounds are that area in
  // form coordinates.
  EXPECT_EQ(title.Bounds(), (fmx::TRectF{0, 0, 400, 50}));
  // A switch's accessible bounds equal its absolute rectangle.
  EXPECT_EQ(Torch->Accessible().Bounds(), Torch->AbsoluteRect());
}

TEST_F(AccessibleTree, ASwitchStateShowsCheckedFocusEnabledAndVisibility) {
  fmx::TAccessibleState s = Torch->Accessible().State();
  EXPECT_TRUE(s.Checkable);
  EXPECT_FALSE(s.Checked);
  EXPECT_TRUE(s.Focusable);
  EXPECT_FALSE(s.Focused);
  EXPECT_TRUE(s.Enabled);
  EXPECT_TRUE(s.Visible);
  EXPECT_FALSE(s.Offscreen);
  Torch->SetIsChecked(true);
  Form.SetFocused(Torch);
  s = Torch->Accessible().State();
  EXPECT_TRUE(s.Checked);
  EXPECT_TRUE(s.Focused);
  // Disabling the box clears Enabled for its descendants, though the torch itself was never
  // disabled.
  Box->SetEnabled(false);
  EXPECT_FALSE(Torch->Accessible().State().Enabled);
  Header->SetVisible(false);
  EXPECT_FALSE(Title->Accessible().State().Visible);
  EXPECT_FALSE(Title->Accessible().State().Offscreen);  // hidden is not scrolled away
  const fmx::TAccessibleState label = Title->Accessible().State();
  // A label is neither checkable nor focusable, unlike the switch above.
  EXPECT_FALSE(label.Checkable);
  EXPECT_FALSE(label.Focusable);
}

TEST_F(AccessibleTree, AControlScrolledOutOfTheBoxIsOffscreen) {
  EXPECT_FALSE(Torch->Accessible().State().Offscreen);
  Box->SetViewportY(100);  // the torch row (0..62) lies above the view
  EXPECT_TRUE(Torch->Accessible().State().Offscreen);
  // The night-light row spans 62 to 124, so the part from 100 to 124 stays in view.
  EXPECT_FALSE(NightLight->Accessible().State().Offscreen);  // still partly shown
  // The scroll is announced as a bounds change from an unnamed sender.
  EXPECT_TRUE(Heard.Has(TAccessibleEvent::BoundsChanged, ""));
}

TEST_F(AccessibleTree, ChangesAreAnnouncedBySenderOnlyWhileABridgeListens) {
  // Each change is heard once, from its own control: the switch for its state, the readout for its
  // text, the focused switch, and the window when focus is cleared.
  Torch->SetIsChecked(true);
  Readout->SetText("Température: 21.50 °C");
  Form.SetFocused(NightLight);
  Form.SetFocused(nullptr);
  EXPECT_EQ(Heard.Heard, (std::vector<std::pair<TAccessibleEvent, std::string>>{
                             {TAccessibleEvent::StateChanged, "Allumer la torche"},
                             {TAccessibleEvent::NameChanged, "Température: 21.50 °C"},
                             {TAccessibleEvent::FocusChanged, "Veilleuse rouge"},
                             {TAccessibleEvent::FocusChanged, "Veloria"},
                         }));
  // Removing the listener silences every later change.
  Form.AccessibleRoot()->SetListener(nullptr);
  Heard.Heard.clear();
  Torch->SetIsChecked(false);
  EXPECT_TRUE(Heard.Heard.empty());
}

TEST_F(AccessibleTree, AnUnexposedControlSpeaksThroughItsNearestExposedAncestor) {
  // A rectangle is not exposed, so hiding it is reported by the panel, its nearest exposed
  // ancestor.
  auto* hidden = Make<fmx::TRectangle>(Readout->ParentControl());
  Heard.Heard.clear();
  hidden->SetVisible(false);
  // The panel's subtree changed state; the panel has no name.
  EXPECT_EQ(Heard.Heard, (std::vector<std::pair<TAccessibleEvent, std::string>>{{TAccessibleEvent::StateChanged, ""}}));
}

TEST_F(AccessibleTree, ASwitchAddedOrFreedAtRunTimeIsAnnounced) {
  // The box's first child; a switch added to it must then be listed among that object's accessible
  // children.
  auto* row = Box->Children()[0];
  Heard.Heard.clear();
  auto* extra = Make<fmx::TSwitch>(row);
  EXPECT_TRUE(Heard.Has(TAccessibleEvent::ChildrenChanged, ""));
  std::vector<TAccessible*> children = static_cast<fmx::TControl*>(row)->Accessible().Children();
  EXPECT_NE(std::find(children.begin(), children.end(), &extra->Accessible()), children.end());
  Heard.Heard.clear();
  delete extra;
  // Removed is the first event heard on deletion, and a ChildrenChanged follows among the others.
  EXPECT_EQ(Heard.Heard.front().first, TAccessibleEvent::Removed);
  EXPECT_TRUE(Heard.Has(TAccessibleEvent::ChildrenChanged, ""));
}

TEST_F(AccessibleTree, TheToggleActionRunsTheSwitchEventAsAClickDoes) {
  int fired = 0;
  Torch->SetOnSwitch([&](rtl::TObject*) { ++fired; });
  TAccessible& sw = Torch->Accessible();
  // A switch offers exactly one action, Toggle.
  EXPECT_EQ(sw.Actions(), (std::vector<TAccessibleAction>{TAccessibleAction::Toggle}));
  // Toggle flips the switch and fires OnSwitch once, as a click does.
  EXPECT_TRUE(sw.DoAction(TAccessibleAction::Toggle));
  EXPECT_TRUE(Torch->IsChecked());
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(sw.DoAction(TAccessibleAction::Press));  // not offered
  Torch->SetEnabled(false);
  // A disabled switch refuses the action, leaving both the state and the counter unchanged.
  EXPECT_FALSE(sw.DoAction(TAccessibleAction::Toggle));
  EXPECT_TRUE(Torch->IsChecked());
  EXPECT_EQ(fired, 1);
  // A label offers no actions.
  EXPECT_TRUE(Title->Accessible().Actions().empty());
}

TEST(AccessibleCaption, TheNearestLabelOnTheSameLineToTheLeftNamesAControl) {
  fmx::TLayout row(nullptr);
  row.SetBoundsRect({0, 0, 400, 62});
  auto place = [&](fmx::TControl* c, fmx::TRectF r) {
    c->SetParent(&row);
    c->SetBoundsRect(r);
    return c;
  };
  fmx::TSwitch sw(nullptr);
  place(&sw, {200, 17, 266, 45});
  fmx::TLabel far(nullptr), near(nullptr), right(nullptr), below(nullptr), empty(nullptr);
  far.SetText("loin");
  near.SetText("près");
  right.SetText("à droite");
  below.SetText("dessous");
  // The label named below spans y 50 to 62, sharing no height with the switch's 17 to 45, and it
  // is never chosen.
  place(&below, {150, 50, 190, 62});
  place(&right, {270, 17, 350, 45});
  EXPECT_EQ(fmx::CaptionOf(sw), &right);  // nothing to the left: the nearest after it
  place(&far, {0, 5, 60, 57});
  place(&empty, {150, 5, 195, 57});
  // far, ending at 60, wins over the label on the right. empty, ending at 195, is closer but has
  // no text and is skipped.
  EXPECT_EQ(fmx::CaptionOf(sw), &far);
  place(&near, {100, 5, 140, 57});
  // near ends at 140, closer to the switch's left edge at 200 than far's 60, so it takes over.
  EXPECT_EQ(fmx::CaptionOf(sw), &near);
}

TEST(AccessibleItem, ADialogButtonPressesOnlyWhileEnabledAndAnnouncesFocus) {
  // A bare accessible item, tied to no control, serving as a dialog root.
  fmx::TAccessibleItem box(TAccessibleRole::Dialog, "Veloria");
  TRecorder heard;
  box.SetListener(&heard);
  bool pressed = false;
  // Add returns the child it took in, whose parent is now box.
  auto& ok = box.Add(std::make_unique<fmx::TAccessibleItem>(TAccessibleRole::Button, "OK"));
  ok.SetAction(TAccessibleAction::Press, [&] { pressed = true; });
  EXPECT_EQ(ok.Parent(), &box);
  EXPECT_FALSE(ok.DoAction(TAccessibleAction::Toggle));
  fmx::TAccessibleState focused;
  focused.Focusable = focused.Focused = true;
  // Setting a focused state on an item is announced as a focus change with its name.
  ok.SetState(focused);
  EXPECT_TRUE(heard.Has(TAccessibleEvent::FocusChanged, "OK"));
  // Enabled was never set here, yet Press works, so a default-constructed state counts as enabled.
  EXPECT_TRUE(ok.DoAction(TAccessibleAction::Press));
  EXPECT_TRUE(pressed);
  pressed = false;
  focused.Enabled = false;
  ok.SetState(focused);
  // With Enabled cleared, the press is refused and the handler does not run.
  EXPECT_FALSE(ok.DoAction(TAccessibleAction::Press));
  EXPECT_FALSE(pressed);
}

}  // namespace
