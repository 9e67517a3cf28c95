/*
 * Paints a seeded night sky into a floating-point buffer in three passes and saves it as an opaque
 * PNG. PaintSkyAndBand sets every pixel from a vertical gradient plus a noisy glowing band along
 * TBand's axis. PaintStars then adds Gaussian spots, thinned out away from the band. PaintMoon
 * adds a halo and blends the crescent over whatever the disc covers. The order matters: the first
 * pass assigns where the others add or blend. At the end each channel is rounded and clamped to a
 * byte.
 */
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "tools/artwork/artwork.h"

namespace artwork {

namespace {

constexpr int Width = 1600;
constexpr int Height = 1494;

// std::mt19937's output is fixed by the standard; the library's
// distributions are not, so the mapping to numbers is ours.
class TRandom {
public:
  explicit TRandom(unsigned seed) : FEngine(seed) {}
  // Keeps the top 24 bits of each 32-bit output and divides by 2^24. Values therefore lie in [0,
  // 1) and depend only on the engine.
  double Uniform() { return double(FEngine() >> 8) / double(1u << 24); }
  double Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }

private:
  std::mt19937 FEngine;
};

struct TColor {
  double R = 0, G = 0, B = 0;
};

class TImageBuffer {
public:
  // The buffer starts black. Channels are in byte units but stay unbounded until ToByte clamps
  // them.
  TImageBuffer() : FPixels(std::size_t(Width) * Height) {}
  TColor& At(int x, int y) { return FPixels[std::size_t(y) * Width + std::size_t(x)]; }
  void Add(int x, int y, const TColor& c, double amount) {
    // Points outside the image are dropped, so spots near the border may spread past the edge.
    if (x < 0 || y < 0 || x >= Width || y >= Height) return;
    TColor& p = At(x, y);
    p.R += c.R * amount;
    p.G += c.G * amount;
    p.B += c.B * amount;
  }

private:
  std::vector<TColor> FPixels;
};

// Smooth lattice noise in [0, 1], summed over octaves.
class TNoise {
public:
  explicit TNoise(unsigned seed) : FSeed(seed) {}
  // Each octave multiplies the frequency by 2.03 and the weight by 0.55, with weights starting at
  // 0.5 and 0.275. Dividing by the total weight keeps the result in [0, 1].
  double Fractal(double x, double y, int octaves) const {
    double sum = 0, amplitude = 0.5, total = 0;
    for (int i = 0; i < octaves; ++i) {
      sum += amplitude * Value(x, y, unsigned(i));
      total += amplitude;
      x *= 2.03;
      y *= 2.03;
      amplitude *= 0.55;
    }
    return sum / total;
  }

private:
  double Lattice(int x, int y, unsigned octave) const {
    // Hashes the lattice corner, the octave and the seed into 24 bits scaled to [0, 1], so equal
    // inputs give equal values.
    std::uint32_t h = FSeed ^ (std::uint32_t(x) * 0x8da6b343u) ^ (std::uint32_t(y) * 0xd8163841u) ^ (octave * 0xcb1ab31fu);
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return double(h & 0xFFFFFF) / double(0xFFFFFF);
  }
  double Value(double x, double y, unsigned octave) const {
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    const double tx = x - fx, ty = y - fy;
    // The smoothstep 3t^2 - 2t^3 flattens the blend at lattice points: tx = 0.5 gives sx = 0.5,
    // and tx = 0.25 gives 0.15625.
    const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    const double a = Lattice(ix, iy, octave), b = Lattice(ix + 1, iy, octave);
    const double c = Lattice(ix, iy + 1, octave), d = Lattice(ix + 1, iy + 1, octave);
    return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
  }
  unsigned FSeed;
};

// The band of the Milky Way runs from the lower left to the upper right.
struct TBand {
  double X0 = -200, Y0 = 1350, X1 = 1800, Y1 = 150;
  // Signed distance from the band's axis, and position along it (0..1).
  void Locate(double x, double y, double& across, double& along) const {
    const double dx = X1 - X0, dy = Y1 - Y0, length = std::hypot(dx, dy);
    // across is the cross product with the axis divided by its length, so it is a distance in
    // pixels. along is the projection divided by the squared length: 0 at (X0, Y0) and 1 at (X1,
    // Y1).
    across = ((x - X0) * dy - (y - Y0) * dx) / length;
    along = ((x - X0) * dx + (y - Y0) * dy) / (length * length);
  }
};

void PaintSkyAndBand(TImageBuffer& image, const TNoise& noise, const TBand& band) {
  for (int y = 0; y < Height; ++y) {
    const double t = double(y) / Height;
    const TColor sky{8 + 10 * t, 11 + 12 * t, 24 + 18 * t};
    for (int x = 0; x < Width; ++x) {
      double across, along;
      band.Locate(x, y, across, along);
      // The axis wobbles by up to ±70 pixels, and the band's width ranges from 190 to 280 pixels
      // along its length.
      const double wobble = (noise.Fractal(along * 6, 0.5, 3) - 0.5) * 140;
      const double width = 190 + 90 * noise.Fractal(along * 3 + 7, 1.5, 2);
      const double d = (across - wobble) / width;
      const double clouds = noise.Fractal(x / 140.0, y / 140.0, 6);
      double glow = std::exp(-d * d) * (0.35 + 0.9 * clouds * clouds);
      // Dark dust lanes along the axis.
      const double lane = std::exp(-std::pow((across - wobble + 25) / 45, 2)) * noise.Fractal(x / 60.0 + 50, y / 60.0, 4);
      // Dust lanes dim the glow by at most 75%, a cap that lane reaches at 1/1.6 = 0.625.
      glow *= 1 - 0.75 * std::min(1.0, lane * 1.6);
      // core peaks at along = 0.55, where it adds more red than blue and so warms the band.
      const double core = std::exp(-std::pow(along - 0.55, 2) / 0.02);
      TColor& p = image.At(x, y);
      p.R = sky.R + glow * (70 + 40 * core);
      p.G = sky.G + glow * (66 + 28 * core);
      p.B = sky.B + glow * (82 + 14 * core);
    }
  }
}

TColor StarColor(TRandom& random) {
  const double temperature = random.Uniform();
  // About a quarter of the stars come out bluish, 55% white and the rest warm.
  if (temperature < 0.25) return {0.75, 0.85, 1.0};
  if (temperature < 0.8) return {1.0, 1.0, 1.0};
  return {1.0, 0.88, 0.72};
}

void PaintStar(TImageBuffer& image, double cx, double cy, double radius, double brightness, const TColor& color) {
  // Spots stop at three radii, where the Gaussian has fallen to about 1.1% of its peak.
  const int reach = int(std::ceil(radius * 3));
  for (int y = int(cy) - reach; y <= int(cy) + reach; ++y)
    for (int x = int(cx) - reach; x <= int(cx) + reach; ++x) {
      // Distances are measured to pixel centres, hence the 0.5 offsets.
      const double d2 = (x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy);
      image.Add(x, y, color, brightness * std::exp(-d2 / (2 * radius * radius)));
    }
}

void PaintStars(TImageBuffer& image, TRandom& random, const TBand& band) {
  // Faint stars crowd into the band.
  for (int i = 0; i < 9000; ++i) {
    const double x = random.Range(0, Width), y = random.Range(0, Height);
    double across, along;
    band.Locate(x, y, across, along);
    const double inBand = std::exp(-std::pow(across / 260, 2));
    // A star is kept with probability 0.35 + 0.65 x inBand. Stars on the axis always survive, and
    // far from it about a third do.
    if (random.Uniform() > 0.35 + 0.65 * inBand) continue;
    // Cubing a uniform value keeps most faint stars dim. Brightness runs from 40 to 240, with a
    // median of 40 + 200 x 0.125 = 65.
    const double brightness = 40 + 200 * std::pow(random.Uniform(), 3);
    PaintStar(image, x, y, random.Range(0.5, 0.9), brightness, StarColor(random));
  }
  for (int i = 0; i < 60; ++i) {
    const double x = random.Range(0, Width), y = random.Range(0, Height);
    const TColor color = StarColor(random);
    // Each bright star gets a sharp core and a wide, faint glow, both in one colour at one spot.
    PaintStar(image, x, y, random.Range(1.0, 1.6), random.Range(220, 420), color);
    PaintStar(image, x, y, random.Range(4, 7), random.Range(10, 22), color);
  }
}

// A waxing crescent: the lit disc less a shifted shadow disc, with the
// earth-lit remainder faintly visible and a halo around it.
void PaintMoon(TImageBuffer& image) {
  const double cx = 930, cy = 420, r = 60;
  // The shadow disc sits 30 pixels left and 12 up and is 2% larger, so only a thin lit edge
  // remains on the right and lower side.
  const double sx = cx - 30, sy = cy - 12;
  const TColor moonlight{1.0, 0.97, 0.88};
  // The halo reaches six radii in each direction and is added on top of the stars.
  for (int y = int(cy - 6 * r); y <= int(cy + 6 * r); ++y)
    for (int x = int(cx - 6 * r); x <= int(cx + 6 * r); ++x)
      image.Add(x, y, moonlight, 60 * std::exp(-std::pow(std::hypot(x + 0.5 - cx, y + 0.5 - cy) / (2.2 * r), 2)));
  for (int y = int(cy - r - 1); y <= int(cy + r + 1); ++y)
    for (int x = int(cx - r - 1); x <= int(cx + r + 1); ++x) {
      const double px = x + 0.5, py = y + 0.5;
      const double d = std::hypot(px - cx, py - cy);
      // Gives a one-pixel antialiased edge: 1 up to r - 0.5, 0 from r + 0.5, linear in between.
      const double inDisc = std::clamp(r - d + 0.5, 0.0, 1.0);
      if (inDisc <= 0 || x < 0 || y < 0 || x >= Width || y >= Height) continue;
      const double inShadow = std::clamp(r * 1.02 - std::hypot(px - sx, py - sy) + 0.5, 0.0, 1.0);
      // Dims the lit face from 1 at the centre to 0.8 at the rim.
      const double limb = 0.8 + 0.2 * std::sqrt(std::max(0.0, 1 - (d / r) * (d / r)));
      // The disc hides the stars behind it.
      // The dark part shows the halo in front of it and a little earthshine.
      const double halo = 60 * std::exp(-std::pow(d / (2.2 * r), 2));
      // The halo goes into level because the blend below replaces the pixel, halo included. The
      // shadowed part keeps only the halo and a faint earthshine of 12.
      const double level = (1 - inShadow) * 240 * limb + halo + inShadow * 12;
      const TColor behind{14 * inShadow, 18 * inShadow, 34 * inShadow};
      TColor& p = image.At(x, y);
      p.R = p.R * (1 - inDisc) + (behind.R + moonlight.R * level) * inDisc;
      p.G = p.G * (1 - inDisc) + (behind.G + moonlight.G * level) * inDisc;
      p.B = p.B * (1 - inDisc) + (behind.B + moonlight.B * level) * inDisc;
    }
}

// Rounds to the nearest integer and clamps to 0..255, since added glows can go past 255.
std::uint8_t ToByte(double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

}  // namespace

void WriteNightSky(const std::string& outFile, unsigned seed) {
  TRandom random(seed);
  // The noise seed is the sky seed multiplied by 2654435761 modulo 2^32.
  const TNoise noise(seed * 2654435761u);
  const TBand band;
  TImageBuffer image;
  PaintSkyAndBand(image, noise, band);
  PaintStars(image, random, band);
  PaintMoon(image);

  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, Width, Height), cairo_surface_destroy);
  unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (int y = 0; y < Height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + std::ptrdiff_t(y) * stride);
    for (int x = 0; x < Width; ++x) {
      const TColor& c = image.At(x, y);
      // RGB24 keeps red, green and blue in the low 24 bits of each native 32-bit word. The top
      // byte is set to 0xFF, which cairo does not use.
      row[x] = 0xFF000000u | (std::uint32_t(ToByte(c.R)) << 16) | (std::uint32_t(ToByte(c.G)) << 8) | ToByte(c.B);
    }
  }
  // Required after writing the pixel data directly and before cairo reads the surface.
  cairo_surface_mark_dirty(surface.get());
  SavePng(surface.get(), outFile);
}

}  // namespace artwork
