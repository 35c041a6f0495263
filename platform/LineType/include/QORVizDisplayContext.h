// A display context of the visualization kernel: its own line-type table
// (definitions, segments, visibility) and its own line-type font file, used
// in place of the global table when an editor is given one.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "QORLineTypeExport.h"
#include "QORTypes.h"

class QOR_LINETYPE_API QORVizDisplayContext {
 public:
  QORVizDisplayContext() = default;
  QORVizDisplayContext(const QORVizDisplayContext&) = delete;
  QORVizDisplayContext& operator=(const QORVizDisplayContext&) = delete;

  // The same contracts as the global table (QORLinetypeTable.h): bad index
  // E_INVALIDARG, defaults for a line type never written. The segments
  // handed out belong to the context and stay valid until the next write.
  HRESULT GetLinetype(uint16_t index, uint16_t& mask, uint16_t& factor, uint16_t& kind) const;
  HRESULT SetLinetype(uint16_t index, uint16_t mask, uint16_t factor, uint16_t kind);
  HRESULT GetLinetypeSegments(uint16_t index, uint16_t& count, const float*& segments) const;
  HRESULT SetLinetypeSegments(uint16_t index, uint16_t count, const float* segments);

  // Line types are visible until switched off.
  bool GetLineTypeVisibility(uint16_t index) const;
  void SetLineTypeVisibility(uint16_t index, bool visible);

  // The context's line-type font: its file name and the folder holding it.
  void GetLineTypeFontName(std::string& fileName, std::string& folder) const {
    fileName = fontFile_;
    folder = fontFolder_;
  }
  void SetLineTypeFontName(const std::string& fileName, const std::string& folder) {
    fontFile_ = fileName;
    fontFolder_ = folder;
  }

  // Name of the line-type font the kernel currently draws line types with.
  static std::string currentLineTypeFont;

 private:
  struct Definition {
    uint16_t mask = 0xFFFF, factor = 1, kind = 1;
    std::vector<float> segments;
    bool visible = true;
  };
  std::map<uint16_t, Definition> definitions_;
  std::string fontFile_, fontFolder_;
};
