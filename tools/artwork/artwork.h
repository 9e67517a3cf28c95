#pragma once
// Programs that draw the window's images. Each is seeded or fixed, so that
// running it again gives the same files; none runs during a build.

#include <cairo.h>

#include <string>

namespace artwork {

// The four row icons, white on transparent, at 48, 72, 96, 144 and 192
// pixels, from the Material Design Icons font: outDir/NAME@SCALEx.png.
void WriteRowIcons(const std::string& fontFile, const std::string& outDir);

// The night-sky photograph, 1600 x 1494.
void WriteNightSky(const std::string& outFile, unsigned seed);

// The program's icon, a crescent moon and a star on a dark tile, at 16, 24,
// 32, 48 and 256 pixels: outDir/veloria-SIZE.png.
void WriteAppIcon(const std::string& outDir);

// A part of an opaque image shrunk to width x height exactly as the program
// shrinks it when drawing, so that it can take the place of that work: the
// pixels [Left, Right) x [Top, Bottom) of the shrunk image, written as
// fmx/fitted_pixels.h lays them out.
struct TArea {
  int Left, Top, Right, Bottom;
};
void WriteFittedCopy(const std::string& inFile, int width, int height, TArea area, const std::string& outFile);

// Raises std::runtime_error with the cairo status when a PNG cannot be written.
void SavePng(cairo_surface_t* surface, const std::string& file);

}  // namespace artwork
