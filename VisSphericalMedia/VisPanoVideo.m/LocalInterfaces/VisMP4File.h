// The root of a movie file's box tree: the top-level boxes, the "moov" box
// and the first "mdat" box. On Save every chunk offset, track fragment base
// and fragment index entry follows the bytes it addresses, wherever the
// boxes before them grew or shrank.
//
// The input file must stay open from Load to the end of Save, since
// unchanged content is copied from it.
#pragma once

#include "VisMP4ContainerBox.h"
#include "VisMP4LeafBox.h"

class VisMP4File : public VisMP4ContainerBox {
 public:
  VisMP4File() = default;
  ~VisMP4File() override;

  // Loads the top-level boxes between position and end (0 and the file
  // length). E_FAIL for any box that does not fit; the tree is then partial
  // and must not be saved.
  HRESULT Load(uint32_t file, uint64_t position, uint64_t end) override;
  // Writes the top-level boxes, each chunk offset moved by as much as the
  // input bytes it addresses move (media data in several "mdat" boxes, on
  // either side of "moov", included).
  HRESULT Save(uint32_t input, uint32_t output);
  using VisMP4ContainerBox::Save;
  // The boxes of absolute offsets ("stco", "co64", "tfhd", "tfra") of the
  // tree, in the order they are written.
  std::vector<const VisMP4LeafBox*> OffsetTables() const;
  // The file offsets that offsets relative to a box address, in tree order:
  // the media data of each track run whose track fragment's base is known
  // (an explicit base, or its fragment's first byte), and each reference
  // boundary of a segment index. E_FAIL for such a box that does not fit.
  HRESULT RelativeReferences(uint32_t file, std::vector<uint64_t>& addresses) const;
  // True when the tree holds absolute offsets that Save does not move:
  // auxiliary information offsets ("saio") or an item location box
  // ("iloc") in a "meta" box.
  bool HoldsOffsetsItCannotMove(uint32_t file) const;
  // Never merged into.
  bool Merge(std::unique_ptr<VisMP4Box> box) override;

  // Replaces the "uuid" boxes of every track by a copy of box in each video
  // track. false without "moov", or when a track refuses the copy.
  bool InjectSphericalBox(uint32_t input, const VisMP4LeafBox& box);

  VisMP4Box* moov = nullptr;    // the last top-level "moov", owned by contents
  VisMP4Box* mdat = nullptr;    // the first top-level "mdat", owned by contents
  uint64_t mdatDataOffset = 0;  // input offset of mdat's content, when both exist

 private:
  bool IsVideoTrack(uint32_t input, VisMP4Box& trak) const;
  // Calls visit (box) for every box of the tree, depth first.
  template <class Visit>
  void ForEachBox(Visit visit) const;
};
