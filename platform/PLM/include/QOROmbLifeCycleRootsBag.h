// A bag of session roots: it keeps each root it holds alive with one
// reference of its own, and releases them when emptied or destroyed.
#pragma once

#include <vector>

#include "QORBaseUnknown.h"
#include "QORPLMExport.h"
#include "QORTypes.h"

class QOR_PLM_API QOROmbLifeCycleRootsBag {
 public:
  QOROmbLifeCycleRootsBag();
  ~QOROmbLifeCycleRootsBag();  // releases the roots still held
  QOROmbLifeCycleRootsBag(const QOROmbLifeCycleRootsBag&) = delete;
  QOROmbLifeCycleRootsBag& operator=(const QOROmbLifeCycleRootsBag&) = delete;

  // Taking a root out (Remove, EmptyAll) unloads from the session what only
  // that root held (no root of any bag still reaches it), even when others
  // still hold references to it.
  // Adds root with a reference of the bag. E_INVALIDARG for null; S_FALSE
  // (nothing added) when the root is already held.
  HRESULT Insert(QORBaseUnknown* root);
  // Takes root out and releases the bag's reference. E_FAIL when not held.
  HRESULT Remove(QORBaseUnknown* root);
  bool Contains(QORBaseUnknown* root) const;
  // The roots in the order they were inserted, each with a reference for the
  // caller (held by the handles).
  std::vector<QORBaseUnknown_var> List() const;
  int Size() const { return static_cast<int>(roots_.size()); }
  bool IsEmpty() const { return roots_.empty(); }
  // Releases every root, in the order they were inserted.
  void EmptyAll();

 private:
  void UnloadTakenOut(const std::vector<QORBaseUnknown*>& taken) const;
  // The roots of every other bag and the remaining roots of this one.
  std::vector<QORBaseUnknown*> KeptRoots() const;

  std::vector<QORBaseUnknown*> roots_;  // each carries the bag's reference
};
