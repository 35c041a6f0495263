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
  int32_t delta = 0;
  if (moov && mdat) {
    uint64_t dataOffset = 0;
    for (auto& box : contents) {
      if (box.get() == mdat) break;
      dataOffset += box->Size();
    }
    dataOffset += mdat->headerSize;
    delta = static_cast<int32_t>(static_cast<int64_t>(dataOffset) - static_cast<int64_t>(mdatDataOffset));
  }
  return VisMP4ContainerBox::Save(input, output, delta);
}
