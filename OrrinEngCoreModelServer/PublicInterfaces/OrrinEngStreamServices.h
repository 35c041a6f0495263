// Load modes of the representations of the session's model, and walks of
// product structures (child references and representation references).
//
// Mode names: 0 "PLMMode", 1 "VisuMode", 2 "LinkableMode", 3 "EditMode",
// 4 "DMUMode", 5 "UVMode"; any other number reads as "unknownMode"; an
// element whose representation was not found reads as "inputError". A
// target name that is none of the six switches to "EditMode".
//
// A switch that starts from an occurrence or a reference obeys the flags
// read when the library loaded: "OrrinEngForceVisuMode" (target the
// visualization mode) and "OrrinEngNoVisuModeFallback" (no visualization
// fall-back after a failed change). Lists hold a reference on what they get.
#pragma once

#include <vector>

#include "OrrinEngCoreModelServerExport.h"
#include "QORBaseUnknown.h"
#include "QORIPLMNavOccurrence.h"
#include "QORIPLMNavReference.h"
#include "QORListPtrQORIPLMComponent.h"
#include "QORString.h"

class QORPathElement;

class ORRIN_ENG_API OrrinEngStreamServices {
 public:
  // Appends the direct child references of reference (one per instance, in
  // order) to references, and the representation references of their whole
  // subtrees, then reference's own, to repReferences (duplicates kept).
  // E_FAIL for a null reference; otherwise the code of the last listing.
  static HRESULT GetAllChildrenReferencesAndRepReferences(const QORIPLMNavReference_var& reference,
                                                          QORListPtrQORIPLMComponent& references,
                                                          QORListPtrQORIPLMComponent& repReferences);

  // Appends each representation reference that
  // GetAllChildrenReferencesAndRepReferences lists, once, in the order it
  // first appears there, without going down a shared reference once per
  // path. lastIndex: the position (from 1) in repReferences of that
  // listing's last entry, 0 when it is empty. E_FAIL for a null reference;
  // otherwise the code of the listing of reference's own representations.
  static HRESULT GetDistinctRepReferences(const QORIPLMNavReference_var& reference,
                                          QORListPtrQORIPLMComponent& repReferences, int& lastIndex);

  // Appends one mode text per path, then per component id. E_FAIL when an
  // element could not be answered (a null path, a failed read): modes is
  // then shorter than the request. S_OK otherwise, "inputError" included.
  static HRESULT GetLoadMode(const std::vector<QORPathElement*>& paths,
                             const std::vector<QORUnicodeString>& componentIds,
                             std::vector<QORUnicodeString>& modes);
  // The mode of the loaded representation reference of that physical id.
  // S_FALSE and "inputError" when none is loaded; otherwise as the object form.
  static HRESULT GetLoadMode(const QORUnicodeString& componentId, QORUnicodeString& mode);
  // The mode of a representation occurrence or reference. mode is
  // "inputError" first; E_FAIL for null or an object without load mode;
  // otherwise the read's code.
  static HRESULT GetLoadMode(QORBaseUnknown* object, QORUnicodeString& mode);
  // The mode of the path's representation occurrence nearest the leaf.
  // S_FALSE and "inputError" when the path has none; E_FAIL for a null path.
  static HRESULT GetLoadMode(QORPathElement* path, QORUnicodeString& mode);

  // Switches what the path's leaf designates (without path or leaf: the
  // loaded representation reference, else reference, of componentId), then
  // raises "representation_switched" on the session's lifecycle source,
  // whether the switch worked or not, and synchronises the occurrence
  // structure when the path starts at an occurrence. The switch's code
  // (E_FAIL when nothing was found), or the synchronisation's failure.
  static HRESULT SwitchToTargetMode(QORPathElement* path, const QORUnicodeString& componentId,
                                    const QORUnicodeString& targetMode);
  // Switches an occurrence or a reference (every representation below it),
  // or one representation occurrence or reference: S_FALSE when it is in
  // that mode already, else the change's code. E_FAIL for null or anything
  // else.
  static HRESULT SwitchToTargetMode(QORBaseUnknown* object, const QORUnicodeString& targetMode);
  // Switches the representations of the occurrence and of every occurrence
  // below it, each once. A representation whose change fails is put in the
  // visualization mode instead (unless the fall-back is off); the result
  // then stays a failure, and the other representations are still switched.
  // E_FAIL for an object that is no occurrence.
  static HRESULT SwitchToTargetModeFromOccurrence(QORBaseUnknown* object, const QORUnicodeString& targetMode);
  // The same over the representation references of the reference's whole
  // subtree, with the results of visiting them once per instance (a
  // representation reached again is visited again) but without going down
  // a shared reference once per path. E_FAIL for an object that is no
  // reference.
  static HRESULT SwitchToTargetModeFromReference(QORBaseUnknown* object, const QORUnicodeString& targetMode);

 private:
  // Appends every occurrence below occurrence, depth first, each before its
  // children. E_FAIL for null; otherwise the or of the listings' codes.
  static HRESULT GetAllChildrenOccurrences(const QORIPLMNavOccurrence_var& occurrence,
                                           std::vector<QORIPLMNavOccurrence_var>& occurrences);
  // Appends the representation references of reference's subtree: the
  // children's first, then its own. E_FAIL for null; otherwise the code of
  // the listing of its own representations.
  static HRESULT GetAllChildrenRepReferences(const QORIPLMNavReference_var& reference,
                                             QORListPtrQORIPLMComponent& repReferences);
  static void LoadModeFromName(const QORUnicodeString& name, int& mode);

  OrrinEngStreamServices() = delete;
  ~OrrinEngStreamServices() = delete;
};
