// Changes of the product structure of the session's model: new engineering
// items (a product reference, or a 3D part with its 3D shape) as the
// session's root or instantiated under an owner, new instances of existing
// items, new shape representations, and removals of instances and
// representation instances. What is made or removed is written by the next
// save of the session.
//
// Codes: E_INVALIDARG for unusable arguments, E_FAIL for other failures,
// S_FALSE when a failure was recorded in the given error collector. Paths
// handed out carry a reference for the caller, who releases them; paths
// passed in are not released. A service that fails may leave part of its
// edit made (those before a failed insertion, a removal before a failed
// one); the commands take every edit out again when they answer a failure
// (their edit record), so that the session and the next save are as before.
#pragma once

#include <vector>

#include "OrrinEngCoreModelServerExport.h"
#include "QORBaseUnknown.h"
#include "QORICkeObject.h"
#include "QORString.h"

class OrrinSessionErrorMgr;
class QORPathElement;

class ORRIN_ENG_API OrrinEngEngItemServices {
 public:
  // A new item named by names' "engItemVersionName": a 3D part with its
  // shape when options' "create3DPart" is true, else a reference (with a
  // shape representation when "createRepresentation" is true). Without
  // ownerPath it becomes the session's root (E_FAIL when the session holds
  // one already) and itemPath stays unset; with it, it is instantiated under
  // the path's occurrence, at options' "position" (twelve numbers), and
  // itemPath is set to the new occurrence's path when it is found.
  // physicalId receives the item's id. designRange names the scale (0: none).
  // A creation that the PLM access refuses: S_FALSE with its message in
  // errors, E_FAIL without collector. Options that are not a JSON object, or
  // a position of neither none nor twelve numbers, give E_INVALIDARG before
  // anything is made; a failed shape representation gives E_FAIL and leaves
  // the item made. An instance whose occurrences the owner's tree cannot
  // hold is taken out again: QOR_E_PLM_TOO_MANY_OCCURRENCES; as is one whose
  // synchronisation fails otherwise (its code).
  static HRESULT CreateEngItem(const QORUnicodeString& names, const QORUnicodeString& options,
                               QORPathElement* ownerPath, QORPathElement*& itemPath,
                               QORUnicodeString& physicalId, OrrinSessionErrorMgr* errors, int designRange);

  // options' "nbInstances" (default 1) new instances, under the owner
  // path's occurrence, of the item of itemVersionId (opened with options'
  // "openOptions" when it is not loaded) or of the selection path's
  // reference: exactly one of the two is given. Each at its entry of
  // options' "position" (an array of {"value": twelve numbers}, one entry per
  // instance). When every insertion worked, the paths of the new
  // occurrences are appended to newPaths. An insertion that fails is
  // recorded in errors (S_FALSE; the next ones are still tried) or ends the
  // call with E_FAIL without collector; one that runs out of memory ends the
  // call with E_OUTOFMEMORY. E_INVALIDARG for a missing owner,
  // both or neither item given, options that are not a JSON object, or a
  // position entry missing or not of twelve numbers (nothing made); E_FAIL
  // for fewer than one instance and for an embedded component
  // ("ECInsertNotSupported" recorded). When no instance was made, an item
  // opened by the call leaves the session again and the representations it
  // shares with the open model get back the load modes they had. When the
  // owner's occurrences cannot be brought up to date with the new instances
  // (QOR_E_PLM_TOO_MANY_OCCURRENCES, E_OUTOFMEMORY), the instances are
  // taken out again and that code returned. An answer that would name the new instances with
  // more path elements than the host may hold occurrences is refused before
  // anything is made: E_OUTOFMEMORY, "AnswerTooLarge" recorded.
  static HRESULT CreateEngInstance(QORPathElement* ownerPath, const QORUnicodeString& options,
                                   const QORUnicodeString& itemVersionId, QORPathElement* selectionPath,
                                   std::vector<QORPathElement*>& newPaths, OrrinSessionErrorMgr* errors);

  // A shape representation of the path's occurrence's reference, named name
  // when not empty. E_INVALIDARG for a path without occurrence; E_FAIL for a
  // 3D part (it has its shape) or a failed creation; the code of a failed
  // synchronisation (QOR_E_PLM_TOO_MANY_OCCURRENCES when the occurrences
  // cannot hold its representation occurrences), the representation made.
  static HRESULT CreateRepresentation(QORPathElement* path, int designRange, QORUnicodeString name);

  // Removes the instance of each path's occurrence (representation instance
  // of each path's representation occurrence), in order, stopping at the
  // first failure (those before stay removed), then synchronises from the
  // first path. E_INVALIDARG for no path; E_FAIL for a path without such an
  // element or father, or an object that cannot be edited (also one that a
  // path before removed already); else the or of the removals' codes, or
  // the code of a synchronisation that failed.
  static HRESULT DeleteEngInstance(std::vector<QORPathElement*> paths);
  static HRESULT DeleteRepresentations(std::vector<QORPathElement*> paths);

  // Whether object may be edited. E_FAIL for null; otherwise S_OK.
  static HRESULT IsEditable(QORBaseUnknown* object, bool& editable);

 private:
  static HRESULT CreateShapeRepresentation(const QORICkeObject_var& reference, int designRange,
                                           const QORUnicodeString& name);
  static bool ReadBooleanOption(const QORUnicodeString& options, const char* key);
  static bool IsOptionAbsent(const QORUnicodeString& options, const char* key);
  static HRESULT SetInstancePosition(const QORICkeObject_var& instance, const std::vector<double>& position);
  static HRESULT DeleteOccurrences(std::vector<QORPathElement*>& paths, const IID& elementIid);
  static HRESULT RemoveInstance(QORBaseUnknown* element, QORBaseUnknown* fatherReference);
  static HRESULT RemoveRepInstance(QORBaseUnknown* element, QORBaseUnknown* fatherReference);

  OrrinEngEngItemServices() = delete;
  ~OrrinEngEngItemServices() = delete;
};
