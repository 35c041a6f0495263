// Test hooks of the view-model stand-in: faults to inject into the scene
// builder and the view-model factory, and a record of what the builder did.
// All are off (and the record empty) until a test turns them on.
#pragma once

#include <cstddef>
#include <vector>

#include "QORTypes.h"

#ifndef QOR_OVN_API
#define QOR_OVN_API __attribute__((visibility("default")))
#endif

class QOR_OVN_API OvnTestHooks {
 public:
  enum class SceneBuilderStep { GetBuilder, Create, Delete };

  // The step returns code instead of doing its work (a success code too:
  // then nothing is handed out, built or deleted). S_OK turns it off.
  static void FailSceneBuilder(SceneBuilderStep step, HRESULT code);
  // The view-model factory's conversion returns code and appends nothing.
  // S_OK turns it off.
  static void FailViewModelConversion(HRESULT code);
  // The conversion appends count objects: count - 1 default selection
  // objects, then the one of the path. Below 2: off.
  static void SetViewModelConversionCount(int count);

  // The static selection conversion (OvnSelectionObject::
  // CreateOvnSelectionObjectsFromPathElement, which the view-model factory's
  // conversion goes through too): a failure code makes it return that code
  // and append nothing; a success code makes it do its work and return that
  // code instead of S_OK. S_OK turns it off.
  static void SetSelectionConversionResult(HRESULT code);
  // The static conversion appends count objects: the path's own first, then
  // count - 1 default selection objects. Below 2: off.
  static void SetSelectionConversionCount(int count);
  // How many times the static conversion was called since the last Reset.
  static int GetSelectionConversionCalls();

  struct SceneBuilderCall {
    SceneBuilderStep step;
    HRESULT result;
    bool withSpecTree;         // creations only
    bool withRepresentations;  // creations only
  };
  // Every creation and deletion asked of a builder, in order.
  static std::vector<SceneBuilderCall> GetSceneBuilderCalls();

  // The most bytes that the texts of one answer may hold
  // (Ovn::MaxAnswerBytes), so that a test reaches it with small values; 0
  // gives back Ovn::kMaxWireBytes.
  static void SetMaxAnswerBytes(size_t most);

  // Every hook off, the record emptied.
  static void Reset();

 private:
  OvnTestHooks() = delete;
};
