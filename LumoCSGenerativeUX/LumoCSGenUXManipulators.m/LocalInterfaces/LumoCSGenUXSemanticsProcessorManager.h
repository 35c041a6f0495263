// Creates, for one build, one processor per computable semantics object
// (by the class name made from the object's type) and keeps it, so that
// every value is computed once and shared by its consumers.
#pragma once

#include <map>
#include <unordered_set>

#include "LumoCSGenUXManipulatorsExport.h"
#include "QORIFeatureObject.h"

class LumoCSGenUXComputableSemanticsObject;
class LumoCSGenUXComputableSemanticsProcessor;

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXSemanticsProcessorManager {
 public:
  explicit LumoCSGenUXSemanticsProcessorManager(const QORISpecObject_var& feature);
  // Releases every processor.
  virtual ~LumoCSGenUXSemanticsProcessorManager();
  LumoCSGenUXSemanticsProcessorManager(const LumoCSGenUXSemanticsProcessorManager&) = delete;
  LumoCSGenUXSemanticsProcessorManager& operator=(const LumoCSGenUXSemanticsProcessorManager&) = delete;

  // The processor of object, created on first request. It is borrowed: valid
  // until the manager is destroyed. E_FAIL (processor untouched) for a null
  // object, one without a type, or a type without a processor class.
  HRESULT GetProcessor(LumoCSGenUXComputableSemanticsObject* object,
                       LumoCSGenUXComputableSemanticsProcessor*& processor);

  // Every processor notes here each body its cached getter hands out: true
  // the first time the build sees body. A body first seen at a processor
  // that neither read it from a feature input nor took it from another
  // processor was made by that processor, only to compute handles: it
  // leaves the factory when the processor goes, at the end of the build.
  bool NoteBody(const void* body);

 private:
  QORISpecObject_var feature_;
  std::map<LumoCSGenUXComputableSemanticsObject*, LumoCSGenUXComputableSemanticsProcessor*> processors_;
  std::unordered_set<const void*> bodies_;
};
