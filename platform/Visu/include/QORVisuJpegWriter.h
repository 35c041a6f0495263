// Writes pixels as a JPEG file through libjpeg-turbo, for the pixel images of
// the visualization kernel.
#pragma once

#include <cstdint>

#include "QORMMMetadataXMP.h"
#include "QORTypes.h"
#include "QORVisuExport.h"

// Writes width x height pixels, top row first, of bytesPerPixel bytes (1:
// grey, 3: RGB, 4: RGB and an alpha byte, which is dropped) to path. The
// file is replaced whole or not at all, as QORFileUpdate.h says (a link
// written through, a read-only file refused); a character device is written
// in place, a pipe or a folder refused. E_INVALIDARG for null pixels or
// path, an empty path, a size of zero or another pixel size; E_FAIL when the
// file cannot be written or the size is beyond JPEG's.
QOR_VISU_API HRESULT QORVisuWriteJPEG(const char* path, const uint8_t* pixels, uint32_t width,
                                      uint32_t height, int bytesPerPixel);
// As above, with the XMP packet of metadata (may be null: none) in an APP1
// segment right after the JFIF header, written as the picture is, so the
// file is never read back. E_INVALIDARG also for a packet too large for one
// segment.
QOR_VISU_API HRESULT QORVisuWriteJPEG(const char* path, const uint8_t* pixels, uint32_t width,
                                      uint32_t height, int bytesPerPixel, const QORMMMetadataXMP* metadata);
