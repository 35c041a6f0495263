// Reads and writes a line type's definition in a display context when there
// is one, else in the kernel's global line-type table.
#pragma once

#include <cstdint>
#include <vector>

#include "QORTypes.h"

class QORVizDisplayContext;

struct QORLinetypeDefinition {
  uint16_t mask = 0xFFFF, factor = 1, kind = 1;
  std::vector<float> segments;

  // E_INVALIDARG for a bad index (this unchanged).
  HRESULT Read(QORVizDisplayContext* context, uint16_t index, bool withSegments = true);
  HRESULT Write(QORVizDisplayContext* context, uint16_t index, bool withSegments = true) const;
  static HRESULT WriteSegments(QORVizDisplayContext* context, uint16_t index,
                               const std::vector<float>& segments);
};
