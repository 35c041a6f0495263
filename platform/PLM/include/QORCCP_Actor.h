// The copy-and-paste actor of the authoring editor: one object drives one
// pass of steps over a selection. Copy puts the selected instances on the
// session's clipboard, Paste makes new instances of what the clipboard holds
// under each target, Cut removes the selected instances (or representation
// instances) from their owners. Each step answers 1 when it is done and 0
// when it is not; a refusal of CanCut or CanPaste pushes an error for E_FAIL
// on the process's error stack (QORError::QORGetLastError(E_FAIL)).
//
// The selection and the targets are component handles: a selection path
// stands for its leaf object; any other component for itself.
#pragma once

#include "QORBaseUnknown.h"
#include "QORListValQORBaseUnknown_var.h"
#include "QORPLMExport.h"

QOR_PLM_API extern const IID IID_QORCCP_Actor;

class QOR_PLM_API QORCCP_Actor : public QORBaseUnknown {
 public:
  // clipboardType 0 is the default clipboard; editor is accepted for the
  // callers' sake (they pass null) and not consulted. Count 1 for the creator.
  QORCCP_Actor(int clipboardType, void* editor);

  // Keeps the objects to act on: 1 for a non-empty list without null
  // handles, else 0 (nothing kept).
  int setSelection(const QORListValQORBaseUnknown_var& selection);
  // Resolves the selection to its objects in the current session: 1 when
  // there is a session and every handle stands for an object.
  int Initialization();
  // 1 when every selected object is an instance (or the occurrence of one).
  int CanCopy();
  // Replaces the clipboard's content by the selected instances' references,
  // positions and names: 1.
  int Copy();
  // 1 when every selected object is an instance or a representation
  // instance (or the occurrence of one) that the connected user may remove
  // from its owner. mode is accepted for the callers' sake (they pass 0).
  int CanCut(int mode);
  // Removes each selected instance or representation instance from its
  // owner: 1 when every removal worked.
  int Cut();
  // 1 when the clipboard holds something and every selected object stands
  // for a reference that may be edited and would not come to contain itself.
  int CanPaste();
  // Under the reference of each of targets, in order, one new instance of
  // each clipboard entry at its position: 1 when every one was made.
  int Paste(const QORListValQORBaseUnknown_var& targets);

 protected:
  ~QORCCP_Actor() override;
  void* QueryOwnInterface(const IID& iid) override;

 private:
  int clipboardType_;
  QORListValQORBaseUnknown_var selection_;
  QORListValQORBaseUnknown_var objects_;  // the selection's objects, after Initialization
  bool initialized_ = false;
};

QOR_DECLARE_VAR(QORCCP_Actor);
