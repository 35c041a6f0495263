// Where product occurrences stand in the session's assembly, and whether
// their position is frozen: reads, and changes that end with a
// synchronisation of the occurrence structure.
//
// Codes: E_INVALIDARG for unusable arguments, E_FAIL for other failures,
// otherwise the platform's codes. Paths passed in are not released.
#pragma once

#include <vector>

#include "OrrinEngCoreModelServerExport.h"
#include "QORMathTransformation.h"
#include "QORString.h"
#include "QORTypes.h"

class OrrinSessionErrorMgr;
class QORPathElement;

class ORRIN_ENG_API OrrinEngPositionServices {
 public:
  // The position of the selection's occurrence (its nearest occurrence to
  // the leaf): absolute without context, else in the frame of the context's
  // occurrence. E_INVALIDARG for a null selection or a path without
  // occurrence (the context's too); E_FAIL when an occurrence cannot be
  // moved or the position cannot be computed (position untouched).
  static HRESULT GetPosition(QORMathTransformation& position, QORPathElement* selection,
                             QORPathElement* context);

  // Places the selection's occurrence at position: from its root without
  // context, else in the frame of the context's occurrence. The change moves
  // the occurrence's instance, and the occurrence is synchronised (that
  // code is the result). E_INVALIDARG as for GetPosition; E_FAIL, before
  // any change, for a root occurrence, an instance that cannot be edited or
  // an occurrence that cannot be moved; otherwise the setter's code.
  static HRESULT SetPosition(QORPathElement* selection, const QORMathTransformation& position,
                             QORPathElement* context);

  // Appends the frozen state of each path's instance, in order. E_INVALIDARG
  // for no path; E_FAIL when a state could not be read (a path without
  // occurrence, instance or freeze state); what was read stays appended.
  static HRESULT GetFreezePosition(std::vector<bool>& states, std::vector<QORPathElement*> paths);

  // Gives each path's instance the wanted state of the same index. A state
  // that is already there counts as set and records "AlreadyFreezedOrUnFreezed"
  // in errors (when given). All or nothing: E_INVALIDARG for no path or fewer
  // wanted states than paths, and E_FAIL for a path whose state cannot be
  // read or changed, leave every instance as it was and synchronise nothing.
  // Otherwise the root occurrences of the paths are synchronised once each
  // and their codes, or-ed together, are the result.
  static HRESULT SetFreezePosition(std::vector<QORPathElement*> paths, std::vector<bool> wanted,
                                   OrrinSessionErrorMgr* errors);

  // Records an internal error of msgId and catalog in errors (the integer is
  // not used): AddError's code, E_FAIL for null errors.
  static HRESULT FreezeError(OrrinSessionErrorMgr* errors, int unused, const QORString& catalog,
                             const QORString& msgId);

 private:
  OrrinEngPositionServices() = delete;
};
