/*
 * Shows a message box that the framework paints itself. A private window host draws the box,
 * records dismissal in a single flag and keeps a small accessible tree of a dialog, its label and
 * its OK button, placed over the painted parts. ShowMessageBox creates the platform window for
 * this host, sizes both from the box width and a height estimated from the text, shows the window,
 * announces it, and runs a modal loop until the flag is set. A click on the button, the Return,
 * Escape or Space key, the window's close request and the accessible Press action each set the
 * flag.
 */
#include "fmx/dialogs.h"

#include <algorithm>

namespace fmx {

namespace {

// Colors used without high contrast; Colors swaps them for the platform's high-contrast colors.
constexpr TAlphaColor BoxBackground = 0xFF1B2029;
constexpr TAlphaColor BoxBorder = 0xFF3A4352;
constexpr TAlphaColor ButtonFace = 0xFF2C3440;
constexpr TAlphaColor AccentBlue = 0xFF4FA8D8;
constexpr float BoxWidth = 420;
constexpr float ButtonWidth = 88;
constexpr float ButtonHeight = 30;
constexpr float Pad = 20;

class TMessageBoxHost : public IWindowHost {
public:
  TMessageBoxHost(const std::string& caption, std::string text)
      : FText(std::move(text)), FAccessible(TAccessibleRole::Dialog, caption) {
    // An alert: its text, then its one button, which has the focus.
    FAccessibleText = &FAccessible.Add(std::make_unique<TAccessibleItem>(TAccessibleRole::Label, FText));
    FAccessibleButton = &FAccessible.Add(std::make_unique<TAccessibleItem>(TAccessibleRole::Button, "OK"));
    TAccessibleState focused;
    focused.Focusable = focused.Focused = true;
    FAccessibleButton->SetState(focused);
    // The action captures this; the host outlives the window because ShowMessageBox keeps it on
    // its stack until after Hide.
    FAccessibleButton->SetAction(TAccessibleAction::Press, [this] { FDismissed = true; });
    // Uses the default size here; ClientResized places the items again once the real size is
    // known.
    PlaceAccessibleItems();
  }

  bool Dismissed() const { return FDismissed; }
  float Height() const {
    // Rough line count for the box's height; the text wraps inside anyway.
    int lines = 1;
    int column = 0;
    for (char c : FText) {
      // Example: 120 characters with no newline wrap at the 53rd and the 106th, giving 3 lines and
      // a height of 60 + 30 + 60 = 150; the count stops at 12 lines, which gives at most 330.
      if (c == '\n' || ++column > 52) {
        ++lines;
        column = 0;
      }
    }
    return Pad * 3 + ButtonHeight + std::min(lines, 12) * 20.0f;
  }

  // The dirty rect is ignored and the whole box is painted each time.
  void PaintWindow(TCanvas& canvas, const TRectF&) override {
    const TColors colors = Colors();
    TBrush background;
    background.Color = colors.Background;
    canvas.FillRect({0, 0, FWidth, FHeight}, background, 1);
    canvas.StrokeRect({0, 0, FWidth, FHeight}, colors.Border, 1, 1);
    TTextLayout text;
    text.Color = colors.Text;
    text.Font.Size = 14;
    text.HorzAlign = TTextAlign::Leading;
    text.VertAlign = TTextAlign::Center;
    canvas.FillText(TextRect(), FText, text, 1);
    TBrush face;
    face.Color = colors.ButtonFace;
    const TRectF button = ButtonRect();
    canvas.FillRoundRect(button, 4, face, 1);
    canvas.StrokeRect(button, colors.ButtonBorder, 1, 1);
    TTextLayout caption = text;
    caption.Color = colors.ButtonText;
    caption.HorzAlign = TTextAlign::Center;
    caption.Font.Bold = true;
    canvas.FillText(button, "OK", caption, 1);
  }
  void ClientResized(float width, float height, float) override {
    FWidth = width;
    FHeight = height;
    PlaceAccessibleItems();
  }
  void PointerEvent(const TPointerEvent& event) override {
    // Dismissal needs both the press and the release on the button; pressing on it and releasing
    // elsewhere, or the other way round, does nothing.
    if (event.Kind == TPointerEvent::TKind::Down) FPressedOnButton = ButtonRect().Contains(event.Position);
    if (event.Kind == TPointerEvent::TKind::Up && FPressedOnButton && ButtonRect().Contains(event.Position))
      FDismissed = true;
  }
  void KeyDown(const TKeyEvent& event) override {
    if (event.Key == TKey::Return || event.Key == TKey::Escape || event.Key == TKey::Space) FDismissed = true;
  }
  void CloseRequested() override { FDismissed = true; }
  std::string AccessibleText() const override { return FText; }
  TAccessible* AccessibleRoot() override { return &FAccessible; }
  void AnnounceOpened() { FAccessible.Notify(TAccessibleEvent::Opened); }

private:
  struct TColors {
    TAlphaColor Background, Border, Text, ButtonFace, ButtonBorder, ButtonText;
  };
  static TColors Colors() {
    // Checked at each paint, through Colors, whenever a platform exists.
    const THighContrast contrast = HasPlatform() ? Platform().HighContrast() : THighContrast{};
    if (contrast.On)
      return {contrast.Window, contrast.WindowText, contrast.WindowText,
              contrast.ButtonFace, contrast.Highlight, contrast.ButtonText};
    return {BoxBackground, BoxBorder, TTextLayout{}.Color, ButtonFace, AccentBlue, TTextLayout{}.Color};
  }

  void PlaceAccessibleItems() {
    FAccessible.SetBounds({0, 0, FWidth, FHeight});
    FAccessibleText->SetBounds(TextRect());
    FAccessibleButton->SetBounds(ButtonRect());
    FAccessible.Notify(TAccessibleEvent::BoundsChanged);
  }
  // With width 420 and height 150, ButtonTop is 100, the button is {312,100,400,130} and the text
  // is {20,20,400,90}.
  TRectF TextRect() const { return {Pad, Pad, FWidth - Pad, ButtonTop() - Pad / 2}; }
  float ButtonTop() const { return FHeight - Pad - ButtonHeight; }
  TRectF ButtonRect() const { return TRectF::FromSize(FWidth - Pad - ButtonWidth, ButtonTop(), ButtonWidth, ButtonHeight); }

  std::string FText;
  float FWidth = BoxWidth;
  float FHeight = 160;
  bool FDismissed = false;
  bool FPressedOnButton = false;
  TAccessibleItem FAccessible;
  TAccessibleItem* FAccessibleText;
  TAccessibleItem* FAccessibleButton;
};

}  // namespace

void ShowMessageBox(const std::string& caption, const std::string& text, IPlatformWindow* owner) {
  TMessageBoxHost host(caption, text);
  // The window is declared after the host, so it is destroyed first and never outlives the host it
  // calls.
  auto window = Platform().CreatePlatformWindow(host, TWindowKind::Dialog, owner);
  // Sizes the host by hand before the window, so its layout and accessible bounds already use the
  // final height.
  host.ClientResized(BoxWidth, host.Height(), 1);
  window->SetCaption(caption);
  window->SetClientSize(BoxWidth, host.Height());
  window->Show();
  host.AnnounceOpened();
  Platform().RunModal([&host] { return host.Dismissed(); });
  window->Hide();
}

}  // namespace fmx
