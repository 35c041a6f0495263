// Replacement of instances by instances of other references: each new
// instance takes the old one's owner, position and name, and the old one is
// removed from its owner. Only product instances are replaced by
// references; a replacement that cannot be made pushes an error for its
// code on the process's error stack (QORError::QORGetLastError).
#pragma once

#include <vector>

#include "QORBaseUnknown.h"
#include "QORError.h"
#include "QORIReplaceable.h"
#include "QORPLMExport.h"
#include "QORString.h"

class QOR_PLM_API QORAuthGenericReplaceHelper {
 public:
  // Whether the replaceable object has an owner reference.
  static bool HasFather(QORIReplaceable* replaceable);

  // editableCount: how many of instances may be edited (they and their
  // owners). errors receives one error per instance that may not. S_OK;
  // E_INVALIDARG for an empty list.
  static HRESULT IsThereEditableInstances(const std::vector<QORBaseUnknown_var>& instances,
                                          std::vector<QORError_var>& errors, int& editableCount);
  // The instances that may be edited and their 1-based positions in
  // instances. S_OK; E_INVALIDARG for an empty list.
  static HRESULT BuildListOfEditableInstances(const std::vector<QORBaseUnknown_var>& instances,
                                              std::vector<QORBaseUnknown_var>& editable,
                                              std::vector<int>& positions);

  // Replaces instances[i] by an instance of references[i], for every i.
  // newInstances gets the new instances made, failures the code of each
  // replacement that failed. output is a short account of what was done.
  // S_OK when every one was replaced; the last failure's code otherwise;
  // E_INVALIDARG when the lists differ in length or are empty.
  static HRESULT DoGenericReplace(const std::vector<QORBaseUnknown_var>& instances,
                                  const std::vector<QORBaseUnknown_var>& references,
                                  std::vector<QORBaseUnknown_var>& newInstances, QORUnicodeString& output,
                                  std::vector<HRESULT>& failures);
  // Replaces one instance by an instance of reference. S_OK and newInstance
  // (reference for the caller); E_INVALIDARG for a null argument, an object
  // that is no product instance or a reference of another kind or
  // repository, or one that would contain itself; E_FAIL when the instance
  // or its owner may not be edited or was removed.
  static HRESULT DoGenericReplace(const QORBaseUnknown_var& instance, const QORBaseUnknown_var& reference,
                                  QORBaseUnknown_var& newInstance, QORUnicodeString& output);

 private:
  QORAuthGenericReplaceHelper() = delete;
};
