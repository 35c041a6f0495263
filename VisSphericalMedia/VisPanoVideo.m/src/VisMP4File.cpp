#include "VisMP4File.h"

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

std::vector<const VisMP4LeafBox*> VisMP4File::ChunkOffsetTables() const {
  std::vector<const VisMP4LeafBox*> tables;
  // Depth-first with an explicit stack: the file decides the depth.
  std::vector<std::pair<const VisMP4BoxList*, size_t>> stack{{&contents, 0}};
  while (!stack.empty()) {
    auto& [list, next] = stack.back();
    if (next == list->size()) {
      stack.pop_back();
      continue;
    }
    VisMP4Box* box = (*list)[next++].get();
    if (const VisMP4BoxList* children = box->GetContents()) {
      stack.emplace_back(children, 0);
    } else if (auto* leaf = dynamic_cast<const VisMP4LeafBox*>(box); leaf && leaf->ChunkOffsetWidth()) {
      tables.push_back(leaf);
    }
  }
  return tables;
}
