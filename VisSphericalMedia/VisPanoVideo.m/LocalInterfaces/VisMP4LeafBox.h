// A box whose content is copied as bytes: from the input file, or from a
// payload held by the caller. Boxes of absolute file offsets (chunk offset
// tables, track fragment headers, random access indexes) are rewritten entry
// by entry.
#pragma once

#include <vector>

#include "VisMP4Box.h"

class VisMP4LeafBox : public VisMP4Box {
 public:
  VisMP4LeafBox() = default;
  // A box whose content is the contentSize bytes at payload; payload is not
  // owned and must outlive every Save.
  VisMP4LeafBox(std::string name, uint32_t headerSize, uint64_t position, uint64_t contentSize,
                const uint8_t* payload);
  ~VisMP4LeafBox() override;

  // As the base, and E_FAIL for a box of offsets whose entries do not fit
  // it (or a "tfra" of a version whose entries are unknown).
  HRESULT Load(uint32_t file, uint64_t position, uint64_t end) override;
  HRESULT Save(uint32_t input, uint32_t output, const VisMP4Relocation& relocation) override;
  const uint8_t* GetPayload() const override { return payload; }
  bool HasPayload() const { return payload != nullptr; }
  // A box holding absolute file offsets, which Save moves with the bytes
  // they address: chunk offsets ("stco", "co64"), a track fragment's
  // explicit base data offset ("tfhd"), the fragment offsets of a random
  // access index ("tfra").
  bool HoldsOffsets() const;
  // The offsets of this box as file holds them at the box's position.
  // E_FAIL for a box that holds none, or a table that does not fit.
  HRESULT ReadOffsets(uint32_t file, std::vector<uint64_t>& offsets) const;

  const uint8_t* payload = nullptr;

 private:
  // Where the offsets stand in the content: after head bytes, count entries
  // of stride bytes, each holding one offset of width bytes at field.
  struct OffsetTable {
    uint32_t head = 0;
    uint32_t count = 0;
    uint32_t stride = 0;
    uint32_t field = 0;
    uint32_t width = 0;
  };
  // E_FAIL for another box, or a table that does not fit the content.
  HRESULT ReadOffsetTable(uint32_t file, OffsetTable& table) const;
  HRESULT SaveOffsets(uint32_t input, uint32_t output, const VisMP4Relocation& relocation) const;
  // Reads the table's head bytes, handed to head (table, bytes), then its
  // entries a block at a time, handed to entries (table, bytes, n); the
  // first failure of either ends the walk.
  template <class Head, class Entries>
  HRESULT WalkOffsets(uint32_t file, Head head, Entries entries) const;
};
