#include "VisMP4File.h"

#include <algorithm>
#include <cstring>

#include "VisMP4Stream.h"

VisMP4File::~VisMP4File() = default;

HRESULT VisMP4File::Load(uint32_t file, uint64_t at, uint64_t end) {
  name.clear();
  headerSize = 0;
  prefixSize = 0;
  position = at;
  moov = nullptr;
  mdat = nullptr;
  mdatDataOffset = 0;
  const HRESULT hr = LoadContents(file, at, end);
  contentSize = 0;
  for (auto& box : contents) {
    contentSize += box->Size();
    if (box->name == "moov") moov = box.get();
    if (box->name == "mdat" && !mdat) mdat = box.get();
  }
  if (moov && mdat) mdatDataOffset = mdat->ContentStart();
  return hr;
}

bool VisMP4File::Merge(std::unique_ptr<VisMP4Box> box) {
  (void)box;
  return false;
}

bool VisMP4File::IsVideoTrack(uint32_t input, VisMP4Box& trak) const {
  VisMP4BoxList* trakContents = trak.GetContents();
  if (!trakContents) return false;
  for (auto& mdia : *trakContents) {
    VisMP4BoxList* mdiaContents = mdia->name == "mdia" ? mdia->GetContents() : nullptr;
    if (!mdiaContents) continue;
    for (auto& hdlr : *mdiaContents) {
      // The handler type follows version, flags and the component type; a
      // box too short to hold it is no video handler.
      if (hdlr->name != "hdlr" || hdlr->contentSize < 12 || hdlr->GetPayload()) continue;
      char type[4];
      if (FAILED(VisMP4Stream::Seek(input, hdlr->ContentStart() + 8)) ||
          FAILED(VisMP4Stream::Read(input, type, sizeof type)))
        continue;
      if (std::memcmp(type, "vide", 4) == 0) return true;
    }
  }
  return false;
}

bool VisMP4File::InjectSphericalBox(uint32_t input, const VisMP4LeafBox& box) {
  VisMP4BoxList* tracks = moov ? moov->GetContents() : nullptr;
  if (!tracks) return false;
  for (auto& trak : *tracks) {
    if (trak->name != "trak") continue;
    trak->Remove("uuid");
    if (!IsVideoTrack(input, *trak)) continue;
    // Each track owns its own box, so the tree destroys every box once.
    auto copy =
        std::make_unique<VisMP4LeafBox>(box.name, box.headerSize, box.position, box.contentSize, box.payload);
    if (!trak->Add(std::move(copy))) return false;
  }
  Resize();
  return true;
}

HRESULT VisMP4File::Save(uint32_t input, uint32_t output) {
  Resize();
  VisMP4Relocation relocation;
  Relocate(0, relocation);
  relocation.Finish();
  return VisMP4ContainerBox::Save(input, output, relocation);
}

template <class Visit>
void VisMP4File::ForEachBox(Visit visit) const {
  // Depth-first with an explicit stack: the file decides the depth.
  std::vector<std::pair<const VisMP4BoxList*, size_t>> stack{{&contents, 0}};
  while (!stack.empty()) {
    auto& [list, next] = stack.back();
    if (next == list->size()) {
      stack.pop_back();
      continue;
    }
    VisMP4Box& box = *(*list)[next++];
    visit(box);
    if (const VisMP4BoxList* children = box.GetContents()) stack.emplace_back(children, 0);
  }
}

std::vector<const VisMP4LeafBox*> VisMP4File::OffsetTables() const {
  std::vector<const VisMP4LeafBox*> tables;
  ForEachBox([&](VisMP4Box& box) {
    if (auto* leaf = dynamic_cast<const VisMP4LeafBox*>(&box); leaf && leaf->HoldsOffsets())
      tables.push_back(leaf);
  });
  return tables;
}

namespace {

// The boundaries of the references of a segment index, which count from the
// first byte after the index.
HRESULT SegmentIndexReferences(uint32_t file, const VisMP4Box& sidx, std::vector<uint64_t>& addresses) {
  uint32_t versionAndFlags = 0, skipped = 0;
  if (sidx.contentSize < 8) return E_FAIL;
  RETURN_IF_FAILED(VisMP4Stream::Seek(file, sidx.ContentStart()));
  RETURN_IF_FAILED(VisMP4Stream::ReadU32(file, versionAndFlags));
  const uint32_t version = versionAndFlags >> 24;
  const uint64_t fixed = version == 0 ? 24 : 32;
  if (version > 1 || sidx.contentSize < fixed) return E_FAIL;
  RETURN_IF_FAILED(VisMP4Stream::ReadU32(file, skipped));  // reference id
  RETURN_IF_FAILED(VisMP4Stream::ReadU32(file, skipped));  // time scale
  uint64_t firstOffset = 0;
  if (version == 0) {
    uint32_t offset = 0;
    RETURN_IF_FAILED(VisMP4Stream::ReadU32(file, skipped));  // earliest presentation time
    RETURN_IF_FAILED(VisMP4Stream::ReadU32(file, offset));
    firstOffset = offset;
  } else {
    RETURN_IF_FAILED(VisMP4Stream::ReadU64(file, firstOffset));  // earliest presentation time
    RETURN_IF_FAILED(VisMP4Stream::ReadU64(file, firstOffset));
  }
  uint16_t reserved = 0, count = 0;
  RETURN_IF_FAILED(VisMP4Stream::ReadU16(file, reserved));
  RETURN_IF_FAILED(VisMP4Stream::ReadU16(file, count));
  if (uint64_t{count} * 12 > sidx.contentSize - fixed) return E_FAIL;
  uint64_t at = sidx.position + sidx.Size() + firstOffset;
  addresses.push_back(at);
  for (uint16_t i = 0; i < count; ++i) {
    uint32_t size = 0;
    RETURN_IF_FAILED(VisMP4Stream::ReadU32(file, size));
    RETURN_IF_FAILED(VisMP4Stream::ReadU32(file, skipped));  // duration
    RETURN_IF_FAILED(VisMP4Stream::ReadU32(file, skipped));  // stream access point
    // The top bit tells an index from media.
    at += size & 0x7fffffffu;
    addresses.push_back(at);
  }
  return S_OK;
}

// The media data of the runs of each track fragment of moof whose base is
// known: an explicit one, or the fragment's first byte. A later track
// fragment with neither starts where the data of the one before ends, which
// takes its sample sizes to find; it is left out.
HRESULT TrackRunReferences(uint32_t file, VisMP4Box& moof, std::vector<uint64_t>& addresses) {
  VisMP4BoxList* fragments = moof.GetContents();
  if (!fragments) return S_OK;
  bool first = true;
  for (auto& traf : *fragments) {
    VisMP4BoxList* boxes = traf->name == "traf" ? traf->GetContents() : nullptr;
    if (!boxes) continue;
    const bool firstFragment = first;
    first = false;
    auto tfhd = std::find_if(boxes->begin(), boxes->end(), [](const auto& b) { return b->name == "tfhd"; });
    if (tfhd == boxes->end()) continue;
    uint32_t flags = 0;
    RETURN_IF_FAILED(VisMP4Stream::Seek(file, (*tfhd)->ContentStart()));  // 8 bytes at least, as loaded
    RETURN_IF_FAILED(VisMP4Stream::ReadU32(file, flags));
    uint64_t base = moof.position;
    if (flags & 1) {
      RETURN_IF_FAILED(VisMP4Stream::Seek(file, (*tfhd)->ContentStart() + 8));
      RETURN_IF_FAILED(VisMP4Stream::ReadU64(file, base));
    } else if (!(flags & 0x020000) && !firstFragment) {
      continue;
    }
    for (auto& trun : *boxes) {
      if (trun->name != "trun" || trun->contentSize < 12) continue;
      uint32_t runFlags = 0, offset = 0;
      RETURN_IF_FAILED(VisMP4Stream::Seek(file, trun->ContentStart()));
      RETURN_IF_FAILED(VisMP4Stream::ReadU32(file, runFlags));
      // Without a data offset a run follows the one before.
      if (!(runFlags & 1)) continue;
      RETURN_IF_FAILED(VisMP4Stream::ReadU32(file, offset));  // sample count
      RETURN_IF_FAILED(VisMP4Stream::ReadU32(file, offset));
      // A signed offset from the base.
      addresses.push_back(base + static_cast<uint64_t>(int64_t{static_cast<int32_t>(offset)}));
    }
  }
  return S_OK;
}

// True when the boxes in meta (after a version word in the ISO form, none
// in the QuickTime form) include an item location box, or cannot be read.
bool HoldsItemLocations(uint32_t file, const VisMP4Box& meta) {
  if (meta.contentSize < 8) return false;
  uint32_t word = 0;
  if (FAILED(VisMP4Stream::Seek(file, meta.ContentStart())) || FAILED(VisMP4Stream::ReadU32(file, word)))
    return true;
  const uint64_t end = meta.ContentStart() + meta.contentSize;
  for (uint64_t at = meta.ContentStart() + (word == 0 ? 4 : 0); end - at >= 8;) {
    uint32_t size32 = 0;
    char type[4];
    if (FAILED(VisMP4Stream::Seek(file, at)) || FAILED(VisMP4Stream::ReadU32(file, size32)) ||
        FAILED(VisMP4Stream::Read(file, type, sizeof type)))
      return true;
    if (std::memcmp(type, "iloc", 4) == 0) return true;
    uint64_t size = size32;
    if (size32 == 1 && (end - at < 16 || FAILED(VisMP4Stream::ReadU64(file, size)))) return true;
    // Boxes that do not fit are no boxes a reader finds.
    if (size < 8 || size > end - at) return false;
    at += size;
  }
  return false;
}

}  // namespace

HRESULT VisMP4File::RelativeReferences(uint32_t file, std::vector<uint64_t>& addresses) const {
  addresses.clear();
  for (const auto& box : contents) {
    if (box->name == "sidx") RETURN_IF_FAILED(SegmentIndexReferences(file, *box, addresses));
    if (box->name == "moof") RETURN_IF_FAILED(TrackRunReferences(file, *box, addresses));
  }
  return S_OK;
}

bool VisMP4File::HoldsOffsetsItCannotMove(uint32_t file) const {
  bool holds = false;
  ForEachBox([&](VisMP4Box& box) {
    if (box.name == "saio" || (box.name == "meta" && !box.GetContents() && HoldsItemLocations(file, box)))
      holds = true;
  });
  return holds;
}
