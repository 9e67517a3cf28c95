/*
 * Decodes PNG bytes into a framework bitmap through WIC. The size in the PNG header must be
 * positive before WIC sees the bytes. WIC then reads frame 0 from a memory stream, a format
 * converter turns it into 32-bit premultiplied BGRA, and the pixels are copied straight into the
 * bitmap's buffer. Any failed step, or any std::exception thrown on the way, gives nullptr.
 */
#include "backends/windows/direct2d/wic_png.h"

#include "backends/windows/com/com_ptr.h"
#include "backends/windows/direct2d/d2d_factories.h"
#include "fmx/bitmap_scaling.h"

using wincom::TComPtr;

namespace win_d2d {

namespace {
// A larger image is more likely a hostile file than artwork.
constexpr UINT MaxSide = 16384;
}

std::shared_ptr<fmx::TBitmapData> DecodePng(std::span<const unsigned char> bytes) {
  // The header check keeps WIC from guessing another format from the bytes.
  const fmx::TPixelSize size = fmx::PngSize(bytes);
  // The byte count must fit the DWORD that InitializeFromMemory takes.
  if (size.Width <= 0 || size.Height <= 0 || bytes.size() > 0xFFFFFFFFu) return nullptr;
  try {
    IWICImagingFactory& wic = WicFactory();
    TComPtr<IWICStream> stream;
    TComPtr<IWICBitmapDecoder> decoder;
    TComPtr<IWICBitmapFrameDecode> frame;
    TComPtr<IWICFormatConverter> converter;
    if (FAILED(wic.CreateStream(stream.Put())) ||
        FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()))) ||
        FAILED(wic.CreateDecoder(GUID_ContainerFormatPng, nullptr, decoder.Put())) ||
        FAILED(decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand)) ||
        FAILED(decoder->GetFrame(0, frame.Put())))
      return nullptr;
    UINT w = 0, h = 0;
    // WIC's own frame size is checked too: each side must be from 1 to 16384.
    if (FAILED(frame->GetSize(&w, &h)) || w == 0 || h == 0 || w > MaxSide || h > MaxSide) return nullptr;
    if (FAILED(wic.CreateFormatConverter(converter.Put())) ||
        FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0,
                                     WICBitmapPaletteTypeCustom)))
      return nullptr;
    auto bitmap = std::make_shared<fmx::TBitmapData>(static_cast<int>(w), static_cast<int>(h));
    // Premultiplied BGRA bytes are premultiplied 0xAARRGGBB words on x86.
    if (FAILED(converter->CopyPixels(nullptr, w * 4, w * h * 4, reinterpret_cast<BYTE*>(bitmap->Pixels()))))
      return nullptr;
    return bitmap;
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace win_d2d
