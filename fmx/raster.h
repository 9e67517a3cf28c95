#pragma once
// Drawing into pixels held in memory, with the canvas of whatever drawing
// backend the program is built with (cairo on Linux). The headless windows
// of the tests paint through it, so that they draw exactly as the real
// windows of the same build do.

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "fmx/canvas.h"
#include "fmx/types.h"

namespace fmx {

class IRasterDevice {
public:
  virtual ~IRasterDevice() = default;

  // For each rectangle of dirty (logical units), clears that part of pixels
  // (premultiplied ARGB, device pixels at scale) to transparent and hands
  // paint a canvas clipped to it, in logical units; defaultFamily is the
  // family of fonts that name none.
  virtual void Paint(TBitmapData& pixels, float scale, const std::vector<TRectF>& dirty,
                     const std::string& defaultFamily,
                     const std::function<void(TCanvas& canvas, const TRectF& rect)>& paint) = 0;
  // Decodes a PNG; nullptr when the data is not a readable PNG.
  virtual std::shared_ptr<TBitmapData> DecodePng(std::span<const unsigned char> bytes) = 0;
  // Writes pixels to a PNG file; throws rtl::Exception on failure.
  virtual void SavePng(const TBitmapData& pixels, const std::string& path) = 0;
};

// Made by the drawing backend linked into the program.
std::unique_ptr<IRasterDevice> CreateRasterDevice();

}  // namespace fmx
