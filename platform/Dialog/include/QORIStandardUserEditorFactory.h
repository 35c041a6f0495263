// The factory a standards editor finds on the late type "QORStd_<kind>Editor"
// to build the editor frame of one kind of standard value.
#pragma once

#include "QORBaseUnknown.h"
#include "QORDialog.h"
#include "QORIStandardUIObject.h"

QOR_DIALOG_API extern const IID IID_QORIStandardUserEditorFactory;

class QOR_DIALOG_API QORIStandardUserEditorFactory : public QORBaseUnknown {
 public:
  // Builds the editor frame of object's value as a child of parent (owned by
  // the dialog tree) into *frame. A failure code and *frame untouched when
  // frame is null or the frame cannot be built.
  virtual HRESULT CreateUserFrame(QORIStandardUIObject* object, QORDlgObject* parent,
                                  QORDlgFrame** frame) = 0;

 protected:
  ~QORIStandardUserEditorFactory() override;
};
QOR_DECLARE_VAR(QORIStandardUserEditorFactory);
