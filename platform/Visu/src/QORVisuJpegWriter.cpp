#include "QORVisuJpegWriter.h"

#include <csetjmp>
#include <cstdio>

#include "QORVisuFile.h"
#include "jpeglib.h"

namespace {

// The quality of pictures written as JPEG.
constexpr int kJpegQuality = 92;

// libjpeg ends the process on an error unless its error handler jumps out.
struct JpegError {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

void OnJpegError(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

// Only plain data lives in this frame, so that leaving it by longjmp skips
// no destructor.
bool Compress(FILE* out, const uint8_t* pixels, uint32_t width, uint32_t height, int bytesPerPixel) {
  jpeg_compress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.base);
  error.base.error_exit = OnJpegError;
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, out);
  info.image_width = width;
  info.image_height = height;
  info.input_components = bytesPerPixel;
  info.in_color_space = bytesPerPixel == 4 ? JCS_EXT_RGBX : bytesPerPixel == 3 ? JCS_RGB : JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, kJpegQuality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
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
  if (!path || !*path || !pixels || width == 0 || height == 0) return E_INVALIDARG;
  if (bytesPerPixel != 1 && bytesPerPixel != 3 && bytesPerPixel != 4) return E_INVALIDARG;
  qorvisu::ReplacementFile file(path);
  if (!file.stream()) return E_FAIL;
  if (!Compress(file.stream(), pixels, width, height, bytesPerPixel)) return E_FAIL;
  return file.Commit() ? S_OK : E_FAIL;
}
