// The root occurrence of the session's engineering model (made and
// registered with the session's root-occurrence providers when it does not
// exist yet), occurrences of paths and paths of occurrences, and the
// synchronisation of the occurrence structure after an edit.
//
// Callers make a local object and call its members. Objects handed out carry
// a reference for the caller, who releases them. A call that fails leaves its
// out-parameter as it was, unless said otherwise; none of them throws.
#pragma once

#include "OrrinEngCoreModelServerExport.h"
#include "QORTypes.h"

class QORIPLMNavOccurrence;
class QORIPLMNavReference;
class QORPathElement;

class ORRIN_ENG_API OrrinEngCoreModelHelper {
 public:
  OrrinEngCoreModelHelper();
  virtual ~OrrinEngCoreModelHelper();

  // The root occurrence of the session's single root. The manager lookup's
  // code when there is no manager; with no root or several roots, that code
  // too (a success) and rootOccurrence left unset: test it.
  HRESULT GetRootOccurrence(QORIPLMNavOccurrence*& rootOccurrence);
  // The first existing root occurrence of reference, or a new one, unfolded
  // and registered with the session's private root-occurrence provider
  // (whose code is then the result; the occurrence is handed out either
  // way). E_FAIL for a null reference or when the root occurrences cannot be
  // listed; the creation's code when it fails (nothing registered).
  HRESULT GetRootOccurrence(QORIPLMNavReference* reference, QORIPLMNavOccurrence*& rootOccurrence);
  // The root occurrence above the path's nearest occurrence to the leaf.
  // E_FAIL for a null path or when there is none.
  HRESULT GetRootOccurrence(QORPathElement* path, QORIPLMNavOccurrence*& rootOccurrence);
  // The occurrence that path's leaf designates: the query's code, occurrence
  // null on failure (a leaf that is no product occurrence gives
  // E_NOINTERFACE). The session's root occurrence for a null path.
  HRESULT GetContextOccurrence(QORPathElement* path, QORIPLMNavOccurrence*& occurrence);
  // The path of occurrence (from its root). E_FAIL for null or for an
  // occurrence that no longer hangs under its root.
  HRESULT GetContextPath(QORIPLMNavOccurrence* occurrence, QORPathElement*& path);
  // The path of the session's root occurrence. E_FAIL when there is none.
  HRESULT GetRootPath(QORPathElement*& path);

  // Brings the occurrence structure up to date after an edit: the
  // synchronisation's code (S_OK when there is nothing to synchronise with).
  HRESULT Synchronize(QORIPLMNavOccurrence* occurrence);
  // Synchronises from the root occurrence of the path's nearest occurrence.
  // E_FAIL for a null path or when there is no such root.
  HRESULT Synchronize(QORPathElement* path);
};
