// Writes an XMP record into a JPEG file: the packet goes into an APP1
// segment after the file's leading JFIF/EXIF segments, in place of any XMP
// packet the file had. The file is replaced whole or not at all.
#pragma once

#include <string>

#include "QORMMMetadataXMP.h"

class QOR_VISU_API QORMMMetadataXMPStreaming {
 public:
  QORMMMetadataXMPStreaming() = default;
  QORMMMetadataXMPStreaming(const QORMMMetadataXMPStreaming&) = delete;
  QORMMMetadataXMPStreaming& operator=(const QORMMMetadataXMPStreaming&) = delete;

  // Opens an existing JPEG file, for update when forUpdate is true; no file
  // is created. E_INVALIDARG for an empty path, E_FAIL when the file cannot
  // be read or is not a JPEG file.
  HRESULT OpenFile(const char* path, bool forUpdate);
  // E_UNEXPECTED when no file is open for update, E_INVALIDARG for a null
  // record or a packet too large for one segment, E_FAIL when the file
  // cannot be rewritten (it is then unchanged).
  HRESULT WriteXMP(const QORMMMetadataXMP* record);

 private:
  std::string path_;
  bool forUpdate_ = false;
};
