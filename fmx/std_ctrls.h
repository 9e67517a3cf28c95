#pragma once
// Layouts, the tool bar, labels and switches.

#include <string>

#include "fmx/canvas.h"
#include "fmx/controls.h"

namespace fmx {

// A container that draws nothing and lets the pointer through to its parent.
class TLayout : public TControl {
public:
  explicit TLayout(rtl::TComponent* owner);
  TAccessibleRole AccessibleRole() const override { return TAccessibleRole::Group; }
};

// A bar aligned to the top by default, drawn with the style's band.
class TToolBar : public TControl {
public:
  explicit TToolBar(rtl::TComponent* owner);
  TAccessibleRole AccessibleRole() const override { return TAccessibleRole::Group; }

protected:
  void Paint(TCanvas& canvas, float opacity) override;
};

// Which text settings come from the style book rather than the label.
struct TStyledSettings {
  bool Family = true;
  bool Size = true;
  bool Style = true;
  bool FontColor = true;
};

class TLabel : public TControl {
public:
  explicit TLabel(rtl::TComponent* owner);

  const std::string& Text() const { return FText; }
  void SetText(const std::string& text);
  const std::string& StyleLookup() const { return FStyleLookup; }
  void SetStyleLookup(const std::string& lookup);
  const TStyledSettings& StyledSettings() const { return FStyledSettings; }
  void SetStyledSettings(const TStyledSettings& settings);
  // The label's own text settings; those named in StyledSettings are
  // replaced by the style book's when drawn.
  const TTextLayout& TextSettings() const { return FTextSettings; }
  void SetTextSettings(const TTextLayout& settings);
  // The settings the text is drawn with.
  TTextLayout EffectiveTextSettings() const;

  TAccessibleRole AccessibleRole() const override { return TAccessibleRole::Label; }
  std::string AccessibleName() const override { return FText; }

protected:
  void Paint(TCanvas& canvas, float opacity) override;

private:
  std::string FText;
  std::string FStyleLookup;
  TStyledSettings FStyledSettings;
  TTextLayout FTextSettings;
};

class TSwitch : public TControl {
public:
  explicit TSwitch(rtl::TComponent* owner);

  bool IsChecked() const { return FIsChecked; }
  // Changing the state fires OnSwitch once the new state is in place.
  void SetIsChecked(bool checked);
  const rtl::TNotifyEvent& OnSwitch() const { return FOnSwitch; }
  void SetOnSwitch(rtl::TNotifyEvent handler) { FOnSwitch = std::move(handler); }

  float FixedWidth() const override;
  float FixedHeight() const override;

  TAccessibleRole AccessibleRole() const override { return TAccessibleRole::Switch; }
  TAccessibleState AccessibleState() const override;
  std::vector<TAccessibleAction> AccessibleActions() const override { return {TAccessibleAction::Toggle}; }

protected:
  void Click() override;
  bool KeyDown(const TKeyEvent& event) override;
  void Paint(TCanvas& canvas, float opacity) override;

private:
  bool FIsChecked = false;
  rtl::TNotifyEvent FOnSwitch;
};

}  // namespace fmx
