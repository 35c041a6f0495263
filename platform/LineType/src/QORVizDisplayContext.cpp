#include "QORVizDisplayContext.h"

#include "QORLinetypeTable.h"

std::string QORVizDisplayContext::currentLineTypeFont = "LINE.font";

namespace {
bool ValidIndex(uint16_t index) { return index >= 1 && index <= QORLinetypeMaxIndex; }
}  // namespace

HRESULT QORVizDisplayContext::GetLinetype(uint16_t index, uint16_t& mask, uint16_t& factor,
                                          uint16_t& kind) const {
  if (!ValidIndex(index)) return E_INVALIDARG;
  const auto it = definitions_.find(index);
  const Definition d = it == definitions_.end() ? Definition{} : it->second;
  mask = d.mask;
  factor = d.factor;
  kind = d.kind;
  return S_OK;
}

HRESULT QORVizDisplayContext::SetLinetype(uint16_t index, uint16_t mask, uint16_t factor, uint16_t kind) {
  if (!ValidIndex(index)) return E_INVALIDARG;
  Definition& d = definitions_[index];
  d.mask = mask;
  d.factor = factor;
  d.kind = kind;
  return S_OK;
}

HRESULT QORVizDisplayContext::GetLinetypeSegments(uint16_t index, uint16_t& count,
                                                  const float*& segments) const {
  if (!ValidIndex(index)) return E_INVALIDARG;
  const auto it = definitions_.find(index);
  if (it == definitions_.end() || it->second.segments.empty()) {
    count = 0;
    segments = nullptr;
    return S_OK;
  }
  count = static_cast<uint16_t>(it->second.segments.size());
  segments = it->second.segments.data();
  return S_OK;
}

HRESULT QORVizDisplayContext::SetLinetypeSegments(uint16_t index, uint16_t count, const float* segments) {
  if (!ValidIndex(index) || (count > 0 && !segments)) return E_INVALIDARG;
  definitions_[index].segments.assign(segments, segments + count);
  return S_OK;
}

bool QORVizDisplayContext::GetLineTypeVisibility(uint16_t index) const {
  const auto it = definitions_.find(index);
  return it == definitions_.end() || it->second.visible;
}

void QORVizDisplayContext::SetLineTypeVisibility(uint16_t index, bool visible) {
  if (ValidIndex(index)) definitions_[index].visible = visible;
}
