/*
 * Tests TCairoCanvas on cairo ARGB32 image surfaces by reading pixels back: gradients, fills,
 * strokes, masks, bitmap scaling, opacity, clipping, non-finite input, and Pango text layout and
 * measurement. CairoCanvasTest opens a surface, a context and a canvas sharing FCache. A test that
 * needs another size or scale calls TearDown and then Open, and the fixture's own TearDown
 * releases the last one. CairoTextTest reuses the fixture on a 200 × 120 surface and inspects the
 * layouts CreateTextLayout builds.
 */
#include "backends/cairo/cairo_canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "backends/cairo/text_layout.h"

namespace {

using fmx::TRectF;

// An image surface with a canvas on it, and pixel reads as 0xAARRGGBB
// (premultiplied, as stored).
class CairoCanvasTest : public ::testing::Test {
protected:
  // scale maps logical units to device pixels; width and height are always device pixels.
  void Open(int width, int height, float scale = 1) {
    FSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    FContext = cairo_create(FSurface);
    FCanvas = std::make_unique<cairo_backend::TCairoCanvas>(FContext, scale, "DejaVu Sans", FCache);
  }
  void SetUp() override { Open(100, 100); }
  // Releases the canvas first, then the context, then the surface: the reverse of the order Open
  // makes them.
  void TearDown() override {
    FCanvas.reset();
    cairo_destroy(FContext);
    cairo_surface_destroy(FSurface);
  }
  // Flushes first so pending drawing is visible, then returns the stored native-endian ARGB32
  // word, which reads as premultiplied 0xAARRGGBB.
  std::uint32_t Pixel(int x, int y) {
    cairo_surface_flush(FSurface);
    auto* row = cairo_image_surface_get_data(FSurface) + y * cairo_image_surface_get_stride(FSurface);
    return reinterpret_cast<std::uint32_t*>(row)[x];
  }
  // The bounding box of every pixel with some alpha.
  TRectF InkBounds() {
    const int w = cairo_image_surface_get_width(FSurface), h = cairo_image_surface_get_height(FSurface);
    // l and t start past the last pixel and r and b before the first, so a surface without ink
    // leaves r at -1 and yields an empty rectangle.
    int l = w, t = h, r = -1, b = -1;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (Pixel(x, y) >> 24) l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
    if (r < 0) return {};
    // Right and bottom are exclusive: ink in columns 15 to 44 gives 15 and 45.
    return {float(l), float(t), float(r + 1), float(b + 1)};
  }

  cairo_backend::TDrawingCache FCache;
  cairo_surface_t* FSurface = nullptr;
  cairo_t* FContext = nullptr;
  std::unique_ptr<cairo_backend::TCairoCanvas> FCanvas;
};

// Compares each 8-bit channel separately, alpha included, so the tolerance applies per channel.
void ExpectColorNear(std::uint32_t actual, std::uint32_t expected, int tolerance) {
  for (int shift : {24, 16, 8, 0}) {
    const int a = int((actual >> shift) & 0xFF), e = int((expected >> shift) & 0xFF);
    EXPECT_LE(std::abs(a - e), tolerance) << std::hex << "actual " << actual << " expected " << expected;
  }
}

TEST_F(CairoCanvasTest, DiagonalGradientRunsFromTopLeftToBottomRightCorner) {
  fmx::TBrush brush;
  brush.Kind = fmx::TBrushKind::Gradient;
  brush.Gradient = {0xFF282F3B, 0xFF000000, {0, 0}, {1, 1}};
  FCanvas->FillRect(TRectF::FromSize(0, 0, 100, 100), brush, 1);
  ExpectColorNear(Pixel(0, 0), 0xFF282F3B, 1);
  ExpectColorNear(Pixel(99, 99), 0xFF000000, 1);
  // (49, 50) lies half-way along, so each channel is about half the start's: 0x28 → 0x14, 0x2F →
  // 0x17, 0x3B → 0x1D.
  ExpectColorNear(Pixel(49, 50), 0xFF14171D, 1);
  // Along the other diagonal the colour is the same.
  ExpectColorNear(Pixel(99, 0), Pixel(0, 99), 1);
}

TEST_F(CairoCanvasTest, GradientPositionsAreInTheRectanglesUnitSquare) {
  fmx::TBrush brush;
  brush.Kind = fmx::TBrushKind::Gradient;
  brush.Gradient = {0xFFFFFFFF, 0xFF000000, {0, 0}, {1, 1}};
  FCanvas->FillRect(TRectF::FromSize(0, 0, 100, 25), brush, 1);
  // The other corners of a wide rectangle lie half-way, as in a square.
  ExpectColorNear(Pixel(99, 0), 0xFF808080, 3);
  ExpectColorNear(Pixel(0, 24), 0xFF808080, 3);
  // Positions map to the rectangle's unit square: on a 100 × 25 rectangle, (99, 0), (0, 24) and
  // the centre all project to t = 0.5, giving grey 0x80.
  ExpectColorNear(Pixel(49, 12), 0xFF808080, 3);
}

// A large gradient is drawn from an image of it at a quarter of the
// resolution: at every pixel, at the window's scales, translucent over a
// white background, it must give the colours cairo computes for the
// gradient itself within two levels of 255 (unseen).
TEST_F(CairoCanvasTest, LargeGradientsKeepTheirColoursAtEveryPixel) {
  struct TCase {
    const char* Name;
    fmx::TGradient Gradient;
    float Scale;
    float Opacity;
  } cases[] = {
      {"the window's diagonal", {0xFF282F3B, 0xFF000000, {0, 0}, {1, 1}}, 1, 1},
      {"bright, across, at 1.5", {0xFFFFFFFF, 0xFF0000FF, {0, 0}, {1, 0}}, 1.5f, 1},
      {"translucent stops, at 2", {0x80FF0000, 0x2000FF00, {0.2f, 0}, {0.8f, 1}}, 2, 0.6f},
      {"a steep ramp between stops inside the rectangle", {0xFFFF0000, 0xFF00FF00, {0.2f, 0}, {0.8f, 1}}, 1, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TRectF rect = TRectF::FromSize(3, 5, 401, 568);
    // Closes the current surface and opens one sized for this scale; at 1.5 that is 615 × 870.
    TearDown();
    const int w = int(std::ceil(410 * c.Scale)), h = int(std::ceil(580 * c.Scale));
    Open(w, h, c.Scale);
    FCanvas->FillRect(TRectF::FromSize(0, 0, 410, 580), {fmx::TBrushKind::Solid, 0xFFFFFFFF, {}}, 1);
    fmx::TBrush brush;
    brush.Kind = fmx::TBrushKind::Gradient;
    brush.Gradient = c.Gradient;
    FCanvas->FillRect(rect, brush, c.Opacity);

    // The same gradient straight from cairo.
    cairo_surface_t* expected = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(expected);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    // The reference repeats the canvas's mapping: device scale, then the rectangle's origin and
    // size, so positions and the 0..1 clip lie in the rectangle's unit square.
    cairo_scale(cr, c.Scale, c.Scale);
    cairo_translate(cr, rect.Left, rect.Top);
    cairo_scale(cr, rect.Width(), rect.Height());
    cairo_pattern_t* linear = cairo_pattern_create_linear(c.Gradient.StartPosition.X, c.Gradient.StartPosition.Y,
                                                          c.Gradient.StopPosition.X, c.Gradient.StopPosition.Y);
    // Stops go from 8-bit channels to cairo's unpremultiplied 0..1 doubles at offsets 0 and 1.
    for (auto [offset, color] : {std::pair{0.0, c.Gradient.StartColor}, std::pair{1.0, c.Gradient.StopColor}})
      cairo_pattern_add_color_stop_rgba(linear, offset, fmx::RedOf(color) / 255.0, fmx::GreenOf(color) / 255.0,
                                        fmx::BlueOf(color) / 255.0, fmx::AlphaOf(color) / 255.0);
    // PAD extends the end colours past the stops, which matters when the positions lie inside the
    // rectangle.
    cairo_pattern_set_extend(linear, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, linear);
    cairo_rectangle(cr, 0, 0, 1, 1);
    cairo_clip(cr);
    cairo_paint_with_alpha(cr, c.Opacity);
    cairo_pattern_destroy(linear);
    cairo_destroy(cr);
    cairo_surface_flush(expected);

    int worst = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const auto* row = cairo_image_surface_get_data(expected) + y * cairo_image_surface_get_stride(expected);
        const std::uint32_t e = reinterpret_cast<const std::uint32_t*>(row)[x], a = Pixel(x, y);
        for (int shift : {24, 16, 8, 0}) worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((e >> shift) & 0xFF)));
      }
    cairo_surface_destroy(expected);
    EXPECT_LE(worst, 2);
  }
}

// A large gradient lands where the rectangle is, at every paint, and follows
// a change of colours.
TEST_F(CairoCanvasTest, LargeGradientsStayInPlaceAcrossPaints) {
  TearDown();
  Open(300, 200, 1);
  fmx::TBrush brush;
  brush.Kind = fmx::TBrushKind::Gradient;
  brush.Gradient = {0xFFFFFFFF, 0xFF000000, {0, 0}, {1, 0}};
  // Painting twice checks that a second paint lands in the same place as the first.
  for (int paint = 0; paint < 2; ++paint) {
    FCanvas->FillRect(TRectF::FromSize(0, 0, 300, 200), {fmx::TBrushKind::Solid, 0xFF0000FF, {}}, 1);
    FCanvas->FillRect(TRectF::FromSize(50, 20, 200, 150), brush, 1);
    ExpectColorNear(Pixel(49, 100), 0xFF0000FF, 0);  // outside: untouched
    ExpectColorNear(Pixel(50, 100), 0xFFFFFFFF, 2);
    ExpectColorNear(Pixel(249, 100), 0xFF000000, 2);
    // Row 19 is just above the rectangle and row 20 is its first row; x = 150 is half-way from 50
    // to 250, so grey.
    ExpectColorNear(Pixel(150, 19), 0xFF0000FF, 0);
    ExpectColorNear(Pixel(150, 20), 0xFF808080, 3);
  }
  // Changing only the stop colour must show in the next paint.
  brush.Gradient.StopColor = 0xFFFF0000;
  FCanvas->FillRect(TRectF::FromSize(50, 20, 200, 150), brush, 1);
  ExpectColorNear(Pixel(249, 100), 0xFFFF0000, 2);
}

TEST_F(CairoCanvasTest, OpacityScalesTheFillsAlpha) {
  FCanvas->FillRect(TRectF::FromSize(0, 0, 10, 10), {fmx::TBrushKind::Solid, 0xFFFFFFFF, {}}, 0.2f);
  // Opacity 0.2 brings white's alpha to 51 = 0x33, and premultiplying brings each colour channel
  // to 0x33 too.
  ExpectColorNear(Pixel(5, 5), 0x33333333, 1);
}

TEST_F(CairoCanvasTest, LogicalUnitsAreMultipliedByTheScale) {
  TearDown();
  Open(100, 100, 1.5f);
  FCanvas->FillRect(TRectF::FromSize(10, 10, 20, 20), {fmx::TBrushKind::Solid, 0xFFFF0000, {}}, 1);
  EXPECT_EQ(InkBounds(), (TRectF{15, 15, 45, 45}));
}

TEST_F(CairoCanvasTest, StrokeRectLiesInsideTheEdgesWithSquareCorners) {
  // With width 1, the cases require rows and columns 10 and 29 fully inked, corners included, and
  // (11, 11), (9, 9) and (30, 20) empty.
  FCanvas->StrokeRect(TRectF::FromSize(10, 10, 20, 20), 0xFFFFFFFF, 1, 1);
  struct {
    int X, Y;
    bool Inked;
  } cases[] = {{10, 10, true},  {29, 29, true},  {29, 10, true},  {10, 20, true}, {9, 9, false},
               {30, 20, false}, {20, 30, false}, {11, 11, false}, {20, 20, false}};
  for (auto c : cases) EXPECT_EQ(Pixel(c.X, c.Y), c.Inked ? 0xFFFFFFFFu : 0u) << c.X << "," << c.Y;
}

TEST_F(CairoCanvasTest, RoundRectLeavesItsCornersEmpty) {
  // A radius of 10 leaves the corner pixels (0, 0) and (39, 19) clear, while (1, 10), at the
  // middle of the left edge, is fully inked.
  FCanvas->FillRoundRect(TRectF::FromSize(0, 0, 40, 20), 10, {fmx::TBrushKind::Solid, 0xFFFFFFFF, {}}, 1);
  EXPECT_EQ(Pixel(0, 0), 0u);
  EXPECT_EQ(Pixel(39, 19), 0u);
  EXPECT_EQ(Pixel(20, 10), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(1, 10), 0xFFFFFFFFu);
}

TEST_F(CairoCanvasTest, MaskReplacesTheColourAndKeepsTheAlpha) {
  // White glyph pixels of falling alpha, premultiplied.
  fmx::TBitmapData glyph(4, 1);
  const std::uint32_t alphas[] = {0xFF, 0x80, 0x40, 0x00};
  // Multiplying by 0x01010101 repeats the byte in all four channels: white premultiplied by that
  // alpha.
  for (int x = 0; x < 4; ++x) glyph.Pixels()[x] = alphas[x] * 0x01010101u;
  FCanvas->DrawBitmapMask(glyph, TRectF::FromSize(0, 0, 4, 1), 0xFF209EAE, 1);
  ExpectColorNear(Pixel(0, 0), 0xFF209EAE, 1);
  // The mask's alpha scales the target colour in premultiplied form: at 0x80, channels 0x20, 0x9E
  // and 0xAE become about 0x10, 0x4F and 0x57.
  ExpectColorNear(Pixel(1, 0), 0x80104F57, 1);
  ExpectColorNear(Pixel(2, 0), 0x4008282C, 1);
  EXPECT_EQ(Pixel(3, 0), 0u);
}

TEST_F(CairoCanvasTest, BitmapShrinksByAveragingItsPixels) {
  // A 4 × 4 checkerboard of black and white drawn into 2 × 2 turns grey
  // rather than picking one of its pixels.
  fmx::TBitmapData checker(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) checker.Pixels()[y * 4 + x] = (x + y) % 2 ? 0xFFFFFFFF : 0xFF000000;
  FCanvas->DrawBitmap(checker, TRectF::FromSize(0, 0, 2, 2), 1);
  ExpectColorNear(Pixel(0, 0), 0xFF808080, 8);
  ExpectColorNear(Pixel(1, 1), 0xFF808080, 8);
  EXPECT_EQ(Pixel(2, 2), 0u);
}

TEST_F(CairoCanvasTest, BitmapOpacityAppliesToEveryPixel) {
  fmx::TBitmapData white(2, 2);
  for (int i = 0; i < 4; ++i) white.Pixels()[i] = 0xFFFFFFFF;
  // The 2 × 2 bitmap is stretched to 10 × 10 and ends at pixel 9; opacity 0.2 gives 0x33 in every
  // premultiplied channel.
  FCanvas->DrawBitmap(white, TRectF::FromSize(0, 0, 10, 10), 0.2f);
  ExpectColorNear(Pixel(0, 0), 0x33333333, 1);
  ExpectColorNear(Pixel(9, 9), 0x33333333, 1);
  EXPECT_EQ(Pixel(10, 10), 0u);
}

TEST_F(CairoCanvasTest, ClipAndTranslateApplyUntilRestored) {
  FCanvas->Save();
  FCanvas->Translate(10, 10);
  // The clip comes after Translate, so it lands at device 10..15 and cuts the fill to that 5 × 5
  // square.
  FCanvas->IntersectClip(TRectF::FromSize(0, 0, 5, 5));
  FCanvas->FillRect(TRectF::FromSize(0, 0, 50, 50), {fmx::TBrushKind::Solid, 0xFFFFFFFF, {}}, 1);
  FCanvas->Restore();
  EXPECT_EQ(InkBounds(), (TRectF{10, 10, 15, 15}));
  // After Restore, the translation and clip are gone, so a fill at the origin reaches pixel (0,
  // 0).
  FCanvas->FillRect(TRectF::FromSize(0, 0, 1, 1), {fmx::TBrushKind::Solid, 0xFFFFFFFF, {}}, 1);
  EXPECT_EQ(Pixel(0, 0), 0xFFFFFFFFu);
}

TEST_F(CairoCanvasTest, NonFiniteGeometryDrawsNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Each call has a NaN in a coordinate or the opacity; none may draw, and the context must not
  // enter an error status, since cairo then ignores all later drawing on it.
  FCanvas->FillRect({0, 0, nan, 10}, {fmx::TBrushKind::Solid, 0xFFFFFFFF, {}}, 1);
  FCanvas->StrokeLine({0, 0}, {nan, 5}, 0xFFFFFFFF, 1, 1);
  FCanvas->FillText({0, 0, 50, nan}, "texte", {}, 1);
  FCanvas->FillRect(TRectF::FromSize(0, 0, 10, 10), {fmx::TBrushKind::Solid, 0xFFFFFFFF, {}}, nan);
  EXPECT_EQ(InkBounds(), TRectF{});
  EXPECT_EQ(cairo_status(FContext), CAIRO_STATUS_SUCCESS);
}

class CairoTextTest : public CairoCanvasTest {
protected:
  void SetUp() override { Open(200, 120); }
  // Lines and ellipsis of the layout FillText would draw in rect.
  struct TShape {
    int Lines;
    bool Ellipsized;
    float Height;
  };
  TShape Shape(std::string_view text, const fmx::TTextLayout& layout, const TRectF& rect) {
    // The rectangle's width and height are passed as the limits the layout wraps and ellipsizes
    // within.
    PangoLayout* l =
        cairo_backend::CreateTextLayout(FCache, FContext, text, layout, rect.Width(), rect.Height(), "DejaVu Sans");
    PangoRectangle logical;
    pango_layout_get_extents(l, nullptr, &logical);
    // Pango extents are in Pango units; dividing by PANGO_SCALE gives pixels.
    TShape s{pango_layout_get_line_count(l), pango_layout_is_ellipsized(l) != 0, float(logical.height) / PANGO_SCALE};
    g_object_unref(l);
    return s;
  }
};

TEST_F(CairoTextTest, ACacheKeepsTheLayoutsItShapedAndAnotherShapesItsOwn) {
  fmx::TTextLayout layout;
  const TRectF rect = TRectF::FromSize(0, 0, 120, 40);
  PangoLayout* first = cairo_backend::CreateTextLayout(FCache, FContext, "Nuitoscope", layout, 120, 40, "DejaVu Sans");
  PangoLayout* again = cairo_backend::CreateTextLayout(FCache, FContext, "Nuitoscope", layout, 120, 40, "DejaVu Sans");
  cairo_backend::TDrawingCache other;
  PangoLayout* elsewhere =
      cairo_backend::CreateTextLayout(other, FContext, "Nuitoscope", layout, rect.Width(), rect.Height(), "DejaVu Sans");
  EXPECT_EQ(first, again);
  EXPECT_NE(first, elsewhere);
  // Each CreateTextLayout call hands the caller its own reference, even when it returns a cached
  // layout, so first and again are each released.
  g_object_unref(first);
  g_object_unref(again);
  g_object_unref(elsewhere);
}

TEST_F(CairoTextTest, LongTextWrapsAtWordsThenEndsWithAnEllipsis) {
  fmx::TTextLayout layout;
  layout.Font.Size = 14;
  const TRectF rect = TRectF::FromSize(10, 10, 120, 40);
  const std::string text = "Conditions météo de la nuit au-dessus de l'observatoire du col";
  // At size 14 in a 120 × 40 box, the text takes two lines, ends in an ellipsis and stays within
  // 40 high.
  auto shape = Shape(text, layout, rect);
  EXPECT_EQ(shape.Lines, 2);
  EXPECT_TRUE(shape.Ellipsized);
  EXPECT_LE(shape.Height, rect.Height());

  FCanvas->FillText(rect, text, layout, 1);
  const TRectF ink = InkBounds();
  EXPECT_FALSE(ink.IsEmpty());
  EXPECT_GE(ink.Left, rect.Left);
  EXPECT_LE(ink.Right, rect.Right);
  EXPECT_GE(ink.Top, rect.Top);
  EXPECT_LE(ink.Bottom, rect.Bottom);
}

TEST_F(CairoTextTest, ShortTextStaysOneLineWithoutEllipsis) {
  auto shape = Shape("GPS", {}, TRectF::FromSize(0, 0, 120, 40));
  EXPECT_EQ(shape.Lines, 1);
  EXPECT_FALSE(shape.Ellipsized);
}

TEST_F(CairoTextTest, CarriageReturnLineFeedIsOneLineBreak) {
  const fmx::TFontSpec font{"DejaVu Sans", 12, false, false};
  // \r\n must count as one break: the two-line text measures the same as with \n and about twice
  // one line's height.
  const auto crlf = FCanvas->MeasureText("45.50 Nord\r\n     en DMS", font, 0);
  const auto lf = FCanvas->MeasureText("45.50 Nord\n     en DMS", font, 0);
  const auto one = FCanvas->MeasureText("45.50 Nord", font, 0);
  EXPECT_FLOAT_EQ(crlf.Height, lf.Height);
  EXPECT_NEAR(crlf.Height, 2 * one.Height, 0.5);
}

TEST_F(CairoTextTest, FontSizeIsInLogicalPixels) {
  // DejaVu Sans lines are about 1.16 em high; 18 points would be 24 pixels.
  const auto size = FCanvas->MeasureText("Nuitoscope", {"DejaVu Sans", 18, false, false}, 0);
  // 18 × 1.164 ≈ 20.95 pixels, well away from the 24 a size in points would give.
  EXPECT_NEAR(size.Height, 18 * 1.164, 1.0);
}

TEST_F(CairoTextTest, AlignmentPlacesTheInkInTheRect) {
  struct {
    fmx::TTextAlign Horz, Vert;
    float CentreX, CentreY;  // expected ink centre, within a tolerance
  } cases[] = {
      {fmx::TTextAlign::Center, fmx::TTextAlign::Center, 100, 60},
      {fmx::TTextAlign::Leading, fmx::TTextAlign::Leading, 0, 0},
      {fmx::TTextAlign::Trailing, fmx::TTextAlign::Trailing, 200, 120},
  };
  for (auto c : cases) {
    // The CLEAR operator wipes the surface between cases so InkBounds sees only this case's text;
    // save and restore put the operator back.
    cairo_save(FContext);
    cairo_set_operator(FContext, CAIRO_OPERATOR_CLEAR);
    cairo_paint(FContext);
    cairo_restore(FContext);
    fmx::TTextLayout layout;
    layout.HorzAlign = c.Horz;
    layout.VertAlign = c.Vert;
    FCanvas->FillText(TRectF::FromSize(0, 0, 200, 120), "Veilleuse", layout, 1);
    const TRectF ink = InkBounds();
    const float halfW = ink.Width() / 2, halfH = ink.Height() / 2;
    // Clamping by half the ink size makes Leading expect the ink centre at (halfW, halfH) and
    // Trailing at (200 − halfW, 120 − halfH).
    const float cx = std::clamp(c.CentreX, halfW, 200 - halfW), cy = std::clamp(c.CentreY, halfH, 120 - halfH);
    EXPECT_NEAR((ink.Left + ink.Right) / 2, cx, 4) << int(c.Horz);
    EXPECT_NEAR((ink.Top + ink.Bottom) / 2, cy, 5) << int(c.Vert);
  }
}

TEST_F(CairoTextTest, TextTakesTheLayoutColourAndOpacity) {
  fmx::TTextLayout layout;
  layout.Font.Size = 40;
  layout.Color = 0xFFFFFFFF;
  // A full block at size 40 has pixels of the full colour, so the brightest shows colour times
  // opacity: 0.7 × 255 ≈ 178.5, i.e. 0xB3 within 1.
  FCanvas->FillText(TRectF::FromSize(0, 0, 200, 120), "█", layout, 0.7f);
  // The brightest pixel of a full block is the colour at 70 %.
  std::uint32_t brightest = 0;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 200; ++x) brightest = std::max(brightest, Pixel(x, y));
  ExpectColorNear(brightest, 0xB3B3B3B3, 1);
}

}  // namespace
