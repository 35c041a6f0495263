#include "VisMP4LeafBox.h"

#include <cstdint>

#include "VisMP4Stream.h"

VisMP4LeafBox::VisMP4LeafBox(std::string boxName, uint32_t boxHeaderSize, uint64_t boxPosition,
                             uint64_t boxContentSize, const uint8_t* boxPayload)
    : payload(boxPayload) {
  name = std::move(boxName);
  headerSize = boxHeaderSize;
  position = boxPosition;
  contentSize = boxContentSize;
}

VisMP4LeafBox::~VisMP4LeafBox() = default;

uint32_t VisMP4LeafBox::ChunkOffsetWidth() const {
  if (name == "stco") return 4;
  if (name == "co64") return 8;
  return 0;
}

HRESULT VisMP4LeafBox::Load(uint32_t file, uint64_t at, uint64_t end) {
  RETURN_IF_FAILED(VisMP4Box::Load(file, at, end));
  const uint32_t width = ChunkOffsetWidth();
  if (width == 0) return S_OK;
  // The entry count comes from the file: the table must fit its box, or the
  // copy would run into the boxes that follow.
  uint32_t versionAndFlags = 0, count = 0;
  if (contentSize < 8) return E_FAIL;
  RETURN_IF_FAILED(VisMP4Stream::Seek(file, ContentStart()));
  RETURN_IF_FAILED(VisMP4Stream::ReadU32(file, versionAndFlags));
  RETURN_IF_FAILED(VisMP4Stream::ReadU32(file, count));
  if (uint64_t{count} * width > contentSize - 8) return E_FAIL;
  return S_OK;
}

template <class Header, class Entries>
HRESULT VisMP4LeafBox::WalkChunkOffsets(uint32_t file, Header header, Entries entries) const {
  const uint32_t width = ChunkOffsetWidth();
  uint32_t versionAndFlags = 0, count = 0;
  RETURN_IF_FAILED(VisMP4Stream::Seek(file, ContentStart()));
  RETURN_IF_FAILED(VisMP4Stream::ReadU32(file, versionAndFlags));
  RETURN_IF_FAILED(VisMP4Stream::ReadU32(file, count));
  if (width == 0 || 8 + uint64_t{count} * width > contentSize) return E_FAIL;
  RETURN_IF_FAILED(header(versionAndFlags, count));
  // The entries go a block at a time: one file call per entry would cost
  // more than the copy of the media data, and the count, read from the
  // file, never decides an allocation.
  constexpr uint32_t kBlockEntries = 4096;
  uint8_t block[kBlockEntries * 8];
  uint64_t offsets[kBlockEntries];
  for (uint32_t done = 0; done < count;) {
    const uint32_t n = count - done < kBlockEntries ? count - done : kBlockEntries;
    RETURN_IF_FAILED(VisMP4Stream::Read(file, block, n * width));
    for (uint32_t i = 0; i < n; ++i) {
      uint64_t offset = 0;
      for (uint32_t k = 0; k < width; ++k) offset = offset << 8 | block[size_t{i} * width + k];
      offsets[i] = offset;
    }
    RETURN_IF_FAILED(entries(offsets, n));
    done += n;
  }
  return S_OK;
}

HRESULT VisMP4LeafBox::ReadChunkOffsets(uint32_t file, std::vector<uint64_t>& offsets) const {
  offsets.clear();
  return WalkChunkOffsets(
      file, [](uint32_t, uint32_t) { return S_OK; },
      [&](const uint64_t* block, uint32_t n) {
        offsets.insert(offsets.end(), block, block + n);
        return S_OK;
      });
}

HRESULT VisMP4LeafBox::SaveChunkOffsets(uint32_t input, uint32_t output, const VisMP4Relocation& relocation,
                                        uint32_t width) const {
  uint64_t tableSize = 8;
  RETURN_IF_FAILED(WalkChunkOffsets(
      input,
      [&](uint32_t versionAndFlags, uint32_t count) {
        tableSize += uint64_t{count} * width;
        RETURN_IF_FAILED(VisMP4Stream::WriteU32(output, versionAndFlags));
        return VisMP4Stream::WriteU32(output, count);
      },
      [&](uint64_t* block, uint32_t n) {
        uint8_t bytes[4096 * 8];
        for (uint32_t i = 0; i < n; ++i) {
          // Each offset follows the bytes it addresses: media data after the
          // movie box move by its growth, media data before it stay.
          const uint64_t offset = relocation.Map(block[i]);
          // A 4-byte entry that wrapped would address other bytes.
          if (width == 4 && offset > UINT32_MAX) return E_FAIL;
          for (uint32_t k = 0; k < width; ++k)
            bytes[size_t{i} * width + k] = static_cast<uint8_t>(offset >> (8 * (width - 1 - k)));
        }
        return VisMP4Stream::Write(output, bytes, n * width);
      }));
  // Bytes after the table keep the box as long as its header says.
  return VisMP4Stream::Copy(input, output, contentSize - tableSize);
}

HRESULT VisMP4LeafBox::Save(uint32_t input, uint32_t output, const VisMP4Relocation& relocation) {
  RETURN_IF_FAILED(SaveHeader(output));
  if (const uint32_t width = ChunkOffsetWidth()) return SaveChunkOffsets(input, output, relocation, width);
  if (payload) {
    for (uint64_t done = 0; done < contentSize;) {
      const uint64_t n = contentSize - done < 0x40000000u ? contentSize - done : 0x40000000u;
      RETURN_IF_FAILED(VisMP4Stream::Write(output, payload + done, static_cast<uint32_t>(n)));
      done += n;
    }
    return S_OK;
  }
  RETURN_IF_FAILED(VisMP4Stream::Seek(input, ContentStart()));
  return VisMP4Stream::Copy(input, output, contentSize);
}
