/*
 * Checks the arguments, builds the optional XMP segment in memory, then compresses the pixels
 * through libjpeg into the stream that WriteWholeFile supplies. Refused arguments return before
 * any file is touched, and a libjpeg error makes Compress return false, which becomes E_FAIL.
 */
#include "QORVisuJpegWriter.h"

#include <csetjmp>
#include <cstdio>
#include <string>

#include "QORVisuFile.h"
#include "jpeglib.h"

namespace {

// The quality of pictures written as JPEG.
constexpr int kJpegQuality = 92;

// libjpeg ends the process on an error unless its error handler jumps out.
struct JpegError {
  // Must stay the first member: OnJpegError casts libjpeg's pointer to it back to the whole
  // JpegError.
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

void OnJpegError(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

// Only plain data lives in this frame, so that leaving it by longjmp skips
// no destructor.
bool Compress(FILE* out, const uint8_t* pixels, uint32_t width, uint32_t height, int bytesPerPixel,
              const std::string* app1) {
  jpeg_compress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.base);
  error.base.error_exit = OnJpegError;
  // Set before the first libjpeg call that may fail. setjmp returns 0 at first and 1 after an
  // error, when the compressor's memory is freed here.
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, out);
  info.image_width = width;
  info.image_height = height;
  info.input_components = bytesPerPixel;
  // With JCS_EXT_RGBX libjpeg-turbo skips the fourth byte, so alpha needs no copying out.
  info.in_color_space = bytesPerPixel == 4 ? JCS_EXT_RGBX : bytesPerPixel == 3 ? JCS_RGB : JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, kJpegQuality, TRUE);
  jpeg_start_compress(&info, TRUE);
  // libjpeg accepts extra markers only after the start call and before the first scanline.
  if (app1)
    jpeg_write_marker(&info, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(app1->data()),
                      static_cast<unsigned>(app1->size()));
  while (info.next_scanline < info.image_height) {
    // The size_t cast keeps the offset from overflowing 32 bits, as 50000 x 50000 pixels of 3
    // bytes would. libjpeg advances next_scanline itself.
    JSAMPROW row = const_cast<JSAMPROW>(pixels + size_t(info.next_scanline) * width * bytesPerPixel);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

HRESULT QORVisuWriteJPEG(const char* path, const uint8_t* pixels, uint32_t width, uint32_t height,
                         int bytesPerPixel) {
  return QORVisuWriteJPEG(path, pixels, width, height, bytesPerPixel, nullptr);
}

HRESULT QORVisuWriteJPEG(const char* path, const uint8_t* pixels, uint32_t width, uint32_t height,
                         int bytesPerPixel, const QORMMMetadataXMP* metadata) {
  if (!path || !*path || !pixels || width == 0 || height == 0) return E_INVALIDARG;
  if (bytesPerPixel != 1 && bytesPerPixel != 3 && bytesPerPixel != 4) return E_INVALIDARG;
  std::string app1;
  if (metadata) {
    // The XMP segment: the namespace name with its zero byte, then the packet.
    static const char kXmpSignature[] = "http://ns.adobe.com/xap/1.0/";
    // sizeof counts the zero byte, giving 29 bytes.
    app1.assign(kXmpSignature, sizeof kXmpSignature);
    app1 += metadata->Serialize();
    // The segment's two-byte length field counts itself, leaving 65533 bytes: 29 for the name and
    // at most 65504 for the packet.
    if (app1.size() > 65535 - 2) return E_INVALIDARG;
  }
  const bool written = qorvisu::WriteWholeFile(path, [&](FILE* out) {
    return Compress(out, pixels, width, height, bytesPerPixel, metadata ? &app1 : nullptr);
  });
  return written ? S_OK : E_FAIL;
}
