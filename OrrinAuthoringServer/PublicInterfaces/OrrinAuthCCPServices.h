// Copy and paste, cut and paste, and delete of the selected objects of the
// session's product structure, through the platform's copy-and-paste actor.
// Afterwards the root occurrences concerned are synchronised.
//
// Codes: S_OK when the edit was done, and also when the actor refused one of
// its checks (the refusal is then recorded in errors, when given);
// E_INVALIDARG when the steps stopped for any other reason; the code of a
// synchronisation that failed afterwards. An edit answered with a failure
// is taken out again by the command that asked for it (the command's edit
// record), so that neither the session nor the next save keeps it. The
// paths are read, not changed and not released.
#pragma once

#include <vector>

#include "OrrinAuthoringServerExport.h"
#include "QORTypes.h"

class OrrinSessionErrorMgr;
class QORPathElement;

class ORRIN_AUTHORING_API OrrinAuthCCPServices {
 public:
  // Copies the selections and pastes them under each target. A refused
  // paste is recorded. QOR_E_PLM_TOO_MANY_OCCURRENCES when a target's
  // occurrence tree cannot hold what was pasted (here and in CutPaste the
  // paste is made until the command takes it out; the command answers the
  // limit with "TooManyOccurrences").
  static HRESULT CopyPaste(const std::vector<QORPathElement*>& selections,
                           const std::vector<QORPathElement*>& targets, OrrinSessionErrorMgr* errors,
                           bool flag);
  // Copies the selections, pastes them under each target, then cuts the
  // selections. A refused cut before the copy, or a refused paste, is
  // recorded; a refused final cut is not (the pasted copy stays).
  static HRESULT CutPaste(const std::vector<QORPathElement*>& selections,
                          const std::vector<QORPathElement*>& targets, OrrinSessionErrorMgr* errors,
                          bool flag);
  // Cuts the selections. A refused cut is recorded and nothing is removed.
  static HRESULT Delete(const std::vector<QORPathElement*>& selections, OrrinSessionErrorMgr* errors,
                        bool flag);

 private:
  OrrinAuthCCPServices() = delete;
  ~OrrinAuthCCPServices() = delete;
};
