// A box whose content is a prefix, copied unchanged, followed by child
// boxes, which it owns.
//
// Every operation on the tree recurses once per level, so a file decides the
// depth of the call stack: containers nest at most kMaxNesting levels below
// the file root, and Load refuses a deeper file with VIS_E_MP4_NESTING. Real
// movies nest about ten levels ("moov", "trak", "mdia", "minf", "stbl",
// "stsd", a sound description, "wave", ...).
#pragma once

#include "VisMP4Box.h"

class VisMP4ContainerBox : public VisMP4Box {
 public:
  VisMP4ContainerBox() = default;
  ~VisMP4ContainerBox() override;

  static constexpr uint32_t kMaxNesting = 32;

  // As the base, then the prefix and the children; E_FAIL when the prefix
  // or a child does not fit the box, VIS_E_MP4_NESTING when a child
  // container would stand deeper than kMaxNesting.
  HRESULT Load(uint32_t file, uint64_t position, uint64_t end) override;
  HRESULT Save(uint32_t input, uint32_t output, const VisMP4Relocation& relocation) override;
  // The header and prefix as read, then each child where it is written.
  void Relocate(uint64_t outputPosition, VisMP4Relocation& relocation) const override;
  void Resize() override;
  // Removes the children of that name at every depth, except inside a sound
  // description of a version it does not know, which stays as it was read.
  void Remove(const std::string& name) override;
  VisMP4BoxList* GetContents() override { return &contents; }
  bool Add(std::unique_ptr<VisMP4Box> box) override;
  bool Merge(std::unique_ptr<VisMP4Box> box) override;

  uint32_t prefixSize = 0;  // bytes between the header and the first child
  VisMP4BoxList contents;
  uint32_t nesting = 0;  // levels below the file root: 1 for a top-level box

 protected:
  // A sound description with no known prefix: a version other than 0, 1
  // and 2.
  bool IsOpaqueSoundDescription() const;
  // Reads the boxes between start and end into contents.
  HRESULT LoadContents(uint32_t file, uint64_t start, uint64_t end);
};
