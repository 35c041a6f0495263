// Replacement of product instances of the session's structure by instances
// of other references: pairwise, all by one replacer, or with the
// replace-all option every instance of the replacee's reference under the
// session's root. Replacers come from selections or, when none is
// selected, from physical ids found in the session or loaded into it for
// editing. Every problem for the client is recorded in the collector: a
// replace error (message id "LP_ERR_<n>" of the catalog "QORAuthErrorPopup")
// or an error of the platform's replacement.
#pragma once

#include <vector>

#include "OrrinAuthoringServerExport.h"
#include "QORIPLMComponent.h"
#include "QORListValQORBaseUnknown_var.h"
#include "QORString.h"

class OrrinSessionErrorMgr;
class QORError;
class QORIPLMNavReference;
class QORPathElement;

class ORRIN_AUTHORING_API OrrinAuthReplaceServices {
 public:
  // Replaces the instances behind the replacee paths by instances of the
  // references behind the replacer paths (or of idsToLoad when those give
  // none), then synchronises from the top occurrence of the first replacee
  // path. S_FALSE whenever an error was recorded in errors; otherwise
  // S_OK, or the replacement's or synchronisation's failure code. The paths
  // are read, not changed and not released. Short of S_OK, the replacers
  // loaded from idsToLoad that took no replacee's place leave the session
  // again, and when none took one, the representations they share with the
  // open model get back the load modes they had.
  static HRESULT Replace(const std::vector<QORPathElement*>& replacees,
                         const std::vector<QORPathElement*>& replacers,
                         std::vector<QORUnicodeString> idsToLoad, OrrinSessionErrorMgr* errors,
                         bool replaceAll);

 private:
  static HRESULT Replace(const QORListValQORBaseUnknown_var& instances,
                         const QORListValQORBaseUnknown_var& references, OrrinSessionErrorMgr* errors,
                         bool replaceAll);
  static bool IsValidSelection(const QORListValQORBaseUnknown_var& instances,
                               const QORListValQORBaseUnknown_var& references, OrrinSessionErrorMgr* errors);
  static bool BuildListOfDetectedInstances(const QORBaseUnknown_var& instance,
                                           QORListValQORBaseUnknown_var& detected);
  static HRESULT GetRootReference(QORIPLMNavReference*& root);
  static bool IsReference(const QORIPLMComponent_var& component);
  // Replace error number into error (reference for the caller); -1 makes
  // none: S_OK when error holds one already, E_FAIL otherwise.
  static HRESULT CreateError(int number, QORError*& error);

  OrrinAuthReplaceServices() = delete;
  ~OrrinAuthReplaceServices() = delete;
};
