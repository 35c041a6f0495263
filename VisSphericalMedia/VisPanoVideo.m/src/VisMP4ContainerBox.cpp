#include "VisMP4ContainerBox.h"

#include <cstring>

#include "VisMP4LeafBox.h"
#include "VisMP4Names.h"
#include "VisMP4Stream.h"

VisMP4ContainerBox::~VisMP4ContainerBox() = default;

HRESULT VisMP4ContainerBox::LoadContents(uint32_t file, uint64_t start, uint64_t end) {
  for (uint64_t at = start; at < end;) {
    if (end - at < 8) return E_FAIL;
    uint32_t size32 = 0;
    char raw[4];
    RETURN_IF_FAILED(VisMP4Stream::Seek(file, at));
    RETURN_IF_FAILED(VisMP4Stream::ReadU32(file, size32));
    RETURN_IF_FAILED(VisMP4Stream::Read(file, raw, sizeof raw));
    const std::string childName(raw, sizeof raw);
    // A 12-byte "mp4a" is the QuickTime atom inside "wave", not a description.
    std::unique_ptr<VisMP4Box> child;
    if (!VisMP4Names::IsContainer(childName) || (childName == "mp4a" && size32 == 12)) {
      child = std::make_unique<VisMP4LeafBox>();
    } else {
      if (nesting >= kMaxNesting) return VIS_E_MP4_NESTING;
      auto container = std::make_unique<VisMP4ContainerBox>();
      container->nesting = nesting + 1;
      child = std::move(container);
    }
    RETURN_IF_FAILED(child->Load(file, at, end));
    at += child->Size();  // at least 8: Load refuses smaller boxes
    contents.push_back(std::move(child));
  }
  return S_OK;
}

HRESULT VisMP4ContainerBox::Load(uint32_t file, uint64_t at, uint64_t end) {
  RETURN_IF_FAILED(VisMP4Box::Load(file, at, end));
  prefixSize = 0;
  if (name == "stsd") {
    prefixSize = 8;  // version, flags and entry count
  } else if (VisMP4Names::IsSoundDescription(name)) {
    if (contentSize < 10) return E_FAIL;
    uint16_t version = 0;
    RETURN_IF_FAILED(VisMP4Stream::Seek(file, ContentStart() + 8));
    RETURN_IF_FAILED(VisMP4Stream::ReadU16(file, version));
    if (version == 0) prefixSize = 28;
    if (version == 1) prefixSize = 44;
    if (version == 2) prefixSize = 64;
  }
  if (prefixSize > contentSize) return E_FAIL;
  return LoadContents(file, ContentStart() + prefixSize, ContentStart() + contentSize);
}

HRESULT VisMP4ContainerBox::Save(uint32_t input, uint32_t output, const VisMP4Relocation& relocation) {
  RETURN_IF_FAILED(SaveHeader(output));
  if (prefixSize != 0) {
    RETURN_IF_FAILED(VisMP4Stream::Seek(input, ContentStart()));
    RETURN_IF_FAILED(VisMP4Stream::Copy(input, output, prefixSize));
  }
  for (auto& child : contents) RETURN_IF_FAILED(child->Save(input, output, relocation));
  return S_OK;
}

void VisMP4ContainerBox::Relocate(uint64_t outputPosition, VisMP4Relocation& relocation) const {
  if (loaded) relocation.Add(position, uint64_t{headerSize} + prefixSize, outputPosition);
  uint64_t at = outputPosition + headerSize + prefixSize;
  for (const auto& child : contents) {
    child->Relocate(at, relocation);
    at += child->Size();
  }
}

void VisMP4ContainerBox::Resize() {
  uint64_t size = prefixSize;
  for (auto& child : contents) {
    child->Resize();
    size += child->Size();
  }
  contentSize = size;
}

void VisMP4ContainerBox::Remove(const std::string& boxName) {
  // A sound description of a version whose fixed fields are unknown was
  // read as boxes from its first byte on, its own version field included:
  // taking any of them out would change how it reads the next time, or make
  // it unreadable. It is written back as it was read.
  if (IsOpaqueSoundDescription()) return;
  VisMP4BoxList kept;
  for (auto& child : contents)
    if (child && child->name != boxName) kept.push_back(std::move(child));
  contents = std::move(kept);  // destroys the removed children
  uint64_t size = 0;
  for (auto& child : contents) {
    child->Remove(boxName);
    size += child->Size();
  }
  contentSize = size;
}

bool VisMP4ContainerBox::IsOpaqueSoundDescription() const {
  return prefixSize == 0 && VisMP4Names::IsSoundDescription(name);
}

bool VisMP4ContainerBox::Add(std::unique_ptr<VisMP4Box> box) {
  if (!box) return false;
  for (auto& child : contents)
    if (child->name == box->name) return child->Merge(std::move(box));
  contents.push_back(std::move(box));
  return true;
}

bool VisMP4ContainerBox::Merge(std::unique_ptr<VisMP4Box> box) {
  if (!box || box->name != name) return false;
  VisMP4BoxList* children = box->GetContents();
  if (!children) return true;
  for (auto& child : *children)
    if (!Add(std::move(child))) return false;
  return true;
}
