/*
 * Writes a bitmap to a PNG file through WIC. The pixels are wrapped as a WIC bitmap in
 * premultiplied BGRA and converted to straight BGRA. The converted source is then written as the
 * single frame of a PNG encoder over a file stream. Each failing step throws: HRESULTs go through
 * Check with the step's name, and a file that cannot be opened for writing gives an rtl::Exception
 * naming the path.
 */
#include "backends/windows/direct2d/wic_png_writer.h"

#include "backends/windows/com/com_ptr.h"
#include "backends/windows/direct2d/d2d_factories.h"
#include "rtl/exception.h"

using wincom::TComPtr;

namespace win_d2d {

void SavePng(const fmx::TBitmapData& pixels, const std::string& path) {
  // A bitmap with a zero or negative side is rejected before any WIC call.
  if (pixels.Width() <= 0 || pixels.Height() <= 0) throw rtl::EInvalidOperation("l'image n'a aucun pixel");
  IWICImagingFactory& wic = WicFactory();
  const UINT w = UINT(pixels.Width()), h = UINT(pixels.Height());
  TComPtr<IWICBitmap> source;
  // The pointer is cast off const only because WIC takes a non-const buffer; stride and size are w
  // * 4 and w * h * 4 bytes.
  Check(wic.CreateBitmapFromMemory(w, h, GUID_WICPixelFormat32bppPBGRA, w * 4, w * h * 4,
                                   reinterpret_cast<BYTE*>(const_cast<std::uint32_t*>(pixels.Pixels())),
                                   source.Put()),
        "WIC (CreateBitmapFromMemory)");
  TComPtr<IWICFormatConverter> straight;
  Check(wic.CreateFormatConverter(straight.Put()), "WIC (CreateFormatConverter)");
  Check(straight->Initialize(source.Get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0,
                             WICBitmapPaletteTypeCustom),
        "WIC (conversion en alpha droit)");

  TComPtr<IWICStream> stream;
  Check(wic.CreateStream(stream.Put()), "WIC (CreateStream)");
  if (FAILED(stream->InitializeFromFilename(Widen(path).c_str(), GENERIC_WRITE)))
    throw rtl::Exception("impossible d'écrire " + path);
  TComPtr<IWICBitmapEncoder> encoder;
  TComPtr<IWICBitmapFrameEncode> frame;
  Check(wic.CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Put()), "WIC (encodeur PNG)");
  Check(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache), "WIC (encodeur PNG)");
  Check(encoder->CreateNewFrame(frame.Put(), nullptr), "WIC (image PNG)");
  // No encoder options for the frame.
  Check(frame->Initialize(nullptr), "WIC (image PNG)");
  Check(frame->SetSize(w, h), "WIC (taille PNG)");
  // SetPixelFormat may write back the nearest format the encoder supports, so it is given a local
  // variable.
  WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
  Check(frame->SetPixelFormat(&format), "WIC (format PNG)");
  Check(frame->WriteSource(straight.Get(), nullptr), "WIC (écriture PNG)");
  // The frame is committed before the encoder; committing the encoder ends the file.
  Check(frame->Commit(), "WIC (écriture PNG)");
  Check(encoder->Commit(), "WIC (fin du PNG)");
}

}  // namespace win_d2d
