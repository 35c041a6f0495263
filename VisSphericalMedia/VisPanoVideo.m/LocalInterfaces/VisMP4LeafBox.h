// A box whose content is copied as bytes: from the input file, or from a
// payload held by the caller. Chunk offset tables ("stco", "co64") are
// rewritten entry by entry.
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

  // As the base, and E_FAIL for a chunk offset table whose entries do not
  // fit the box.
  HRESULT Load(uint32_t file, uint64_t position, uint64_t end) override;
  HRESULT Save(uint32_t input, uint32_t output, const VisMP4Relocation& relocation) override;
  const uint8_t* GetPayload() const override { return payload; }
  bool HasPayload() const { return payload != nullptr; }
  // 4 for "stco", 8 for "co64", 0 for a box that holds no chunk offsets.
  uint32_t ChunkOffsetWidth() const;
  // The entries of this chunk offset table as file holds it at the box's
  // position. E_FAIL for another box, or a table that does not fit.
  HRESULT ReadChunkOffsets(uint32_t file, std::vector<uint64_t>& offsets) const;

  const uint8_t* payload = nullptr;

 private:
  HRESULT SaveChunkOffsets(uint32_t input, uint32_t output, const VisMP4Relocation& relocation,
                           uint32_t width) const;
  // Reads the table's header, handed to header (version and flags, count),
  // then its entries a block at a time, handed to entries (offsets, n); the
  // first failure of either ends the walk.
  template <class Header, class Entries>
  HRESULT WalkChunkOffsets(uint32_t file, Header header, Entries entries) const;
};
