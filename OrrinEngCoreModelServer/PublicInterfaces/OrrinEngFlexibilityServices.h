// Flexibility of sub-assemblies through the platform's repositionability
// management: whether a sub-assembly is flexible with the occurrences below
// it that can be repositioned, and the change between flexible and rigid.
//
// Repositionable values: 1 when the occurrence can be repositioned, 0 when
// it cannot, -1 when it could not be translated into the occurrence model;
// values computed by the platform come unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "OrrinEngCoreModelServerExport.h"
#include "QORBaseUnknown.h"

class OrrinSessionErrorMgr;
class QORIPLMNavOccurrence;
class QORPathElement;

class ORRIN_ENG_API OrrinEngFlexibilityServices {
 public:
  virtual ~OrrinEngFlexibilityServices();

  // Whether the sub-assembly of inContext's occurrence is flexible, and the
  // occurrences below it that can be repositioned: their paths (appended,
  // each with a reference for the caller) and values (appended, same order).
  // S_OK: whatever cannot be found gives flexible false and nothing
  // appended. Each occurrence is named by its whole path, so that a deep or
  // shared structure makes occurrences times depth path elements: the paths
  // hold at most as many elements as the host may hold occurrences
  // (QORPLMMaxOccurrences()). Past that, counted before any path is built:
  // E_OUTOFMEMORY, "AnswerTooLarge" recorded in errors (when given). When
  // memory runs out: E_OUTOFMEMORY. On failure nothing is appended.
  static HRESULT GetFlexible(QORPathElement* inContext, std::vector<QORPathElement*>& repositionables,
                             std::vector<int32_t>& values, bool& flexible,
                             OrrinSessionErrorMgr* errors = nullptr);

  // Makes the sub-assembly of each path flexible or rigid: one directly under
  // the structure's root through its instance, a deeper one through its
  // occurrence. A target that must change is checked (editable, then locked
  // for the user) first; all paths are processed. When something changed and
  // context is given, the structure of its occurrence is synchronised and
  // that code is the result; otherwise the code of the last path that had a
  // target (S_OK when none had, when it needed no change, and when the
  // management is missing): E_FAIL for a refused target, else the setter's.
  static HRESULT SetFlexible(const std::vector<QORPathElement*>& paths, QORPathElement* context,
                             bool flexible);

 private:
  OrrinEngFlexibilityServices();

  // A new path from the root occurrence down to the given occurrence (one
  // reference for the caller); null for null or an object that is no
  // occurrence.
  static QORPathElement* BuildPathElement(const QORBaseUnknown_var& component);
  // The path elements that the paths of the occurrences would hold, counted
  // until they pass most (the count is then above most).
  static size_t CountPathElements(const std::vector<QORBaseUnknown_var>& occurrences, size_t most);
  // Whether the occurrence sits directly under the root of its structure.
  static bool IsFirstLevelOcc(QORIPLMNavOccurrence* occurrence);
  // Whether the instance behind object (itself, or an occurrence's) is
  // editable and could be locked for the user, in valid. S_OK; E_FAIL
  // (valid untouched) when there is no instance.
  static HRESULT IsValidSelectionForSetFlexible(QORBaseUnknown* object, bool& valid);
};
