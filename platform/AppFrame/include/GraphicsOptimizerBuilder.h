// Builders of the graphics optimizer: they tune a set of graphics parameters
// to the hardware tier of the machine. The base walks the parameters; a
// builder decides which ones it considers and what they become.
#pragma once

#include <vector>

#include "QORAppFrameExport.h"
#include "QORBaseUnknown.h"
#include "QORObjectAllocator.h"
#include "QORString.h"

struct GraphicsOptimizableParameter {
  QORString name;
  int value = 0;
};

class QOR_APPFRAME_API GraphicsOptimizerBuilder : public QORBaseUnknown {
  QOR_DECLARE_ALLOCATION
 public:
  GraphicsOptimizerBuilder() = default;
  // Gives each parameter the builder considers its optimized value; the
  // others keep theirs. E_INVALIDARG for a tier below 0.
  HRESULT Build(int tier, std::vector<GraphicsOptimizableParameter>& parameters);

 protected:
  ~GraphicsOptimizerBuilder() override;
  // True when the builder optimizes parameter; value is then its new value.
  virtual bool DoConsiderOptimizableParameter(const GraphicsOptimizableParameter& parameter, int tier,
                                              int& value) = 0;
};

// The optimizer builder of the visualization: caps anti-aliasing, shadow
// map size, texture size and ambient occlusion to what the tier can afford
// (tiers above the highest count as the highest).
class QOR_APPFRAME_API QORVisuK7GraphicsOptimizerBuilder : public GraphicsOptimizerBuilder {
 public:
  QORVisuK7GraphicsOptimizerBuilder() = default;

 protected:
  ~QORVisuK7GraphicsOptimizerBuilder() override;
  bool DoConsiderOptimizableParameter(const GraphicsOptimizableParameter& parameter, int tier,
                                      int& value) override;
};
