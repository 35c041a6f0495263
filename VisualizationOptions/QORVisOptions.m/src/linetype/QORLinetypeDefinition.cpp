#include "linetype/QORLinetypeDefinition.h"

#include <memory>

#include "QORLinetypeTable.h"
#include "QORVizDisplayContext.h"

HRESULT QORLinetypeDefinition::Read(QORVizDisplayContext* context, uint16_t index, bool withSegments) {
  QORLinetypeDefinition read;
  RETURN_IF_FAILED(context ? context->GetLinetype(index, read.mask, read.factor, read.kind)
                           : QORGetLinetype(index, read.mask, read.factor, read.kind));
  if (withSegments) {
    uint16_t count = 0;
    if (context) {
      const float* values = nullptr;
      RETURN_IF_FAILED(context->GetLinetypeSegments(index, count, values));
      if (values) read.segments.assign(values, values + count);
    } else {
      float* values = nullptr;
      RETURN_IF_FAILED(QORGetLinetypeSegments(index, count, values));
      const std::unique_ptr<float[]> owned(values);  // the global form hands out a copy
      if (values) read.segments.assign(values, values + count);
    }
  } else {
    read.segments = segments;
  }
  *this = std::move(read);
  return S_OK;
}

HRESULT QORLinetypeDefinition::Write(QORVizDisplayContext* context, uint16_t index, bool withSegments) const {
  RETURN_IF_FAILED(context ? context->SetLinetype(index, mask, factor, kind)
                           : QORSetLinetype(index, mask, factor, kind));
  return withSegments ? WriteSegments(context, index, segments) : S_OK;
}

HRESULT QORLinetypeDefinition::WriteSegments(QORVizDisplayContext* context, uint16_t index,
                                             const std::vector<float>& segments) {
  const auto count = static_cast<uint16_t>(segments.size());
  return context ? context->SetLinetypeSegments(index, count, segments.data())
                 : QORSetLinetypeSegments(index, count, segments.data());
}
