#include "VisMP4Box.h"

#include <cstring>
#include <limits>

#include "VisMP4Stream.h"

VisMP4Box::~VisMP4Box() = default;

HRESULT VisMP4Box::Load(uint32_t file, uint64_t at, uint64_t end) {
  if (at > end || end - at < 8) return E_FAIL;
  RETURN_IF_FAILED(VisMP4Stream::Seek(file, at));
  position = at;
  loaded = true;
  uint32_t size32 = 0;
  char raw[4];
  RETURN_IF_FAILED(VisMP4Stream::ReadU32(file, size32));
  RETURN_IF_FAILED(VisMP4Stream::Read(file, raw, sizeof raw));
  // Every type keeps its four bytes: one cut at a zero byte would be written
  // back as another type.
  name.assign(raw, sizeof raw);
  uint64_t size = size32;
  if (size32 == 1) {
    if (end - at < 16) return E_FAIL;
    RETURN_IF_FAILED(VisMP4Stream::ReadU64(file, size));
    headerSize = 16;
  } else {
    headerSize = 8;
  }
  // A size of 0 (to the end of the file) is refused with the other sizes that
  // cannot hold their own header: the tree keeps every box's true size.
  if (size < headerSize || size > end - at) return E_FAIL;
  contentSize = size - headerSize;
  return S_OK;
}

HRESULT VisMP4Box::SaveHeader(uint32_t output) const {
  char raw[4] = {0, 0, 0, 0};
  std::memcpy(raw, name.data(), name.size() < 4 ? name.size() : 4);
  if (headerSize == 16) {
    RETURN_IF_FAILED(VisMP4Stream::WriteU32(output, 1));
    RETURN_IF_FAILED(VisMP4Stream::Write(output, raw, sizeof raw));
    return VisMP4Stream::WriteU64(output, Size());
  }
  if (headerSize == 8) {
    // A box grown past 4 GiB would wrap its size field.
    if (Size() > std::numeric_limits<uint32_t>::max()) return E_FAIL;
    RETURN_IF_FAILED(VisMP4Stream::WriteU32(output, static_cast<uint32_t>(Size())));
    return VisMP4Stream::Write(output, raw, sizeof raw);
  }
  return S_OK;
}

HRESULT VisMP4Box::Save(uint32_t input, uint32_t output, const VisMP4Relocation& relocation) {
  (void)input;
  (void)relocation;
  return SaveHeader(output);
}

void VisMP4Box::Relocate(uint64_t outputPosition, VisMP4Relocation& relocation) const {
  if (loaded) relocation.Add(position, Size(), outputPosition);
}

bool VisMP4Box::Add(std::unique_ptr<VisMP4Box> box) {
  (void)box;
  return false;
}

bool VisMP4Box::Merge(std::unique_ptr<VisMP4Box> box) {
  (void)box;
  return false;
}
