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

bool VisMP4LeafBox::HoldsOffsets() const {
  return name == "stco" || name == "co64" || name == "tfhd" || name == "tfra";
}

HRESULT VisMP4LeafBox::ReadOffsetTable(uint32_t file, OffsetTable& table) const {
  if (!HoldsOffsets() || contentSize < 8) return E_FAIL;
  uint32_t versionAndFlags = 0, second = 0;
  RETURN_IF_FAILED(VisMP4Stream::Seek(file, ContentStart()));
  RETURN_IF_FAILED(VisMP4Stream::ReadU32(file, versionAndFlags));
  RETURN_IF_FAILED(VisMP4Stream::ReadU32(file, second));
  OffsetTable t;
  if (name == "stco" || name == "co64") {
    t.head = 8;
    t.count = second;
    t.stride = t.width = name == "stco" ? 4 : 8;
  } else if (name == "tfhd") {
    // Flag 1: a 64-bit base data offset follows the track id. Without it
    // the fragment's data is addressed from the fragment itself.
    t.head = 8;
    t.count = versionAndFlags & 1;
    t.stride = t.width = 8;
  } else {
    // "tfra": track id, the sizes of three numbers of each entry, the entry
    // count; each entry a time, the fragment's offset and the three numbers.
    const uint32_t version = versionAndFlags >> 24;
    if (version > 1 || contentSize < 16) return E_FAIL;
    uint32_t sizes = 0;
    RETURN_IF_FAILED(VisMP4Stream::ReadU32(file, sizes));
    RETURN_IF_FAILED(VisMP4Stream::ReadU32(file, t.count));
    t.head = 16;
    t.width = version == 1 ? 8 : 4;
    t.field = t.width;
    t.stride = 2 * t.width + ((sizes >> 4) & 3) + ((sizes >> 2) & 3) + (sizes & 3) + 3;
  }
  // The entry count comes from the file: the table must fit its box, or the
  // copy would run into the boxes that follow.
  if (uint64_t{t.count} * t.stride > contentSize - t.head) return E_FAIL;
  table = t;
  return S_OK;
}

HRESULT VisMP4LeafBox::Load(uint32_t file, uint64_t at, uint64_t end) {
  RETURN_IF_FAILED(VisMP4Box::Load(file, at, end));
  OffsetTable table;
  return HoldsOffsets() ? ReadOffsetTable(file, table) : S_OK;
}

namespace {

uint64_t GetField(const uint8_t* bytes, uint32_t width) {
  uint64_t value = 0;
  for (uint32_t k = 0; k < width; ++k) value = value << 8 | bytes[k];
  return value;
}

}  // namespace

template <class Head, class Entries>
HRESULT VisMP4LeafBox::WalkOffsets(uint32_t file, Head head, Entries entries) const {
  OffsetTable table;
  RETURN_IF_FAILED(ReadOffsetTable(file, table));
  uint8_t headBytes[16];
  RETURN_IF_FAILED(VisMP4Stream::Seek(file, ContentStart()));
  RETURN_IF_FAILED(VisMP4Stream::Read(file, headBytes, table.head));
  RETURN_IF_FAILED(head(table, headBytes));
  // The entries go a block at a time: one file call per entry would cost
  // more than the copy of the media data, and the count, read from the
  // file, never decides an allocation.
  constexpr uint32_t kBlockBytes = 32768;
  uint8_t block[kBlockBytes];
  const uint32_t perBlock = kBlockBytes / table.stride;
  for (uint32_t done = 0; done < table.count;) {
    const uint32_t n = table.count - done < perBlock ? table.count - done : perBlock;
    RETURN_IF_FAILED(VisMP4Stream::Read(file, block, n * table.stride));
    RETURN_IF_FAILED(entries(table, block, n));
    done += n;
  }
  return S_OK;
}

HRESULT VisMP4LeafBox::ReadOffsets(uint32_t file, std::vector<uint64_t>& offsets) const {
  offsets.clear();
  return WalkOffsets(
      file, [](const OffsetTable&, const uint8_t*) { return S_OK; },
      [&](const OffsetTable& table, const uint8_t* block, uint32_t n) {
        for (uint32_t i = 0; i < n; ++i)
          offsets.push_back(GetField(block + size_t{i} * table.stride + table.field, table.width));
        return S_OK;
      });
}

HRESULT VisMP4LeafBox::SaveOffsets(uint32_t input, uint32_t output,
                                   const VisMP4Relocation& relocation) const {
  uint64_t tableSize = 0;
  RETURN_IF_FAILED(WalkOffsets(
      input,
      [&](const OffsetTable& table, const uint8_t* head) {
        tableSize = table.head + uint64_t{table.count} * table.stride;
        return VisMP4Stream::Write(output, head, table.head);
      },
      [&](const OffsetTable& table, uint8_t* block, uint32_t n) {
        for (uint32_t i = 0; i < n; ++i) {
          uint8_t* field = block + size_t{i} * table.stride + table.field;
          // Each offset follows the bytes it addresses: media data after the
          // movie box move by its growth, media data before it stay.
          const uint64_t offset = relocation.Map(GetField(field, table.width));
          // A 4-byte entry that wrapped would address other bytes.
          if (table.width == 4 && offset > UINT32_MAX) return E_FAIL;
          for (uint32_t k = 0; k < table.width; ++k)
            field[k] = static_cast<uint8_t>(offset >> (8 * (table.width - 1 - k)));
        }
        return VisMP4Stream::Write(output, block, n * table.stride);
      }));
  // Bytes after the table keep the box as long as its header says.
  return VisMP4Stream::Copy(input, output, contentSize - tableSize);
}

HRESULT VisMP4LeafBox::Save(uint32_t input, uint32_t output, const VisMP4Relocation& relocation) {
  RETURN_IF_FAILED(SaveHeader(output));
  if (HoldsOffsets()) return SaveOffsets(input, output, relocation);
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
