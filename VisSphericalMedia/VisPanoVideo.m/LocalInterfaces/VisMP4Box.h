// Base of the boxes of an MP4 or QuickTime file: name, header and where the
// box stood in the input file. A box read from a file holds only its header;
// its content stays in the input until Save copies it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QORTypes.h"
#include "VisMP4Relocation.h"

// Load's answer for a file whose container boxes nest deeper than
// VisMP4ContainerBox::kMaxNesting.
constexpr HRESULT VIS_E_MP4_NESTING = static_cast<HRESULT>(0x80040201);

class VisMP4Box;
using VisMP4BoxList = std::vector<std::unique_ptr<VisMP4Box>>;

class VisMP4Box {
 public:
  VisMP4Box() = default;
  virtual ~VisMP4Box();
  VisMP4Box(const VisMP4Box&) = delete;
  VisMP4Box& operator=(const VisMP4Box&) = delete;

  // Reads the box at position, which must lie whole before end (the end of
  // the enclosing range). E_FAIL for a header that cannot be read, a size
  // field of 0, a size below the header, or a box that runs past end.
  virtual HRESULT Load(uint32_t file, uint64_t position, uint64_t end);
  // Writes the box to output, unchanged content taken from input; chunk
  // offsets follow the bytes they address through relocation. E_FAIL at the
  // first failed read or write (what was written stays), or for a 32-bit
  // chunk offset moved past 4 GiB.
  virtual HRESULT Save(uint32_t input, uint32_t output, const VisMP4Relocation& relocation);
  // Adds to relocation where the input bytes of this box (and of its
  // children) stand once the box is written at outputPosition. Boxes not read
  // from the input add nothing.
  virtual void Relocate(uint64_t outputPosition, VisMP4Relocation& relocation) const;
  // Recomputes the content sizes of a container tree from its children.
  virtual void Resize() {}
  // Removes and destroys the children of that name, at every depth.
  virtual void Remove(const std::string& name) { (void)name; }
  // The bytes that replace the input's content, or null.
  virtual const uint8_t* GetPayload() const { return nullptr; }
  // The children, owned by the box; null for a leaf.
  virtual VisMP4BoxList* GetContents() { return nullptr; }
  // Takes box as a child (or merges it into the child of the same name);
  // false when box is null or cannot be merged. box is consumed either way.
  virtual bool Add(std::unique_ptr<VisMP4Box> box);
  // Adds every child of box; false when box is null, is named otherwise or
  // a child cannot be added. box is consumed either way.
  virtual bool Merge(std::unique_ptr<VisMP4Box> box);

  uint64_t Size() const { return headerSize + contentSize; }
  uint64_t ContentStart() const { return position + headerSize; }

  std::string name;         // the four type bytes as they stand, zero bytes included
  uint32_t headerSize = 0;  // 8, 16, or 0 for the file root
  uint64_t contentSize = 0;
  uint64_t position = 0;  // of the box's first byte in the input file
  bool loaded = false;    // read from the input file (not made by the caller)

 protected:
  // Writes a header of headerSize bytes; nothing for any other header size.
  // E_FAIL when the size does not fit a header of 8 bytes.
  HRESULT SaveHeader(uint32_t output) const;
};
