// The standard linetype editor factory: found by the standards editor on the
// late type "QORStd_LinetypeEditor", it builds the Linetype frame in its
// standard-editor mode for one line-type value of a standard and loads the
// standard's line types into the frame's viewer.
#pragma once

#include "QORIStandardUserEditorFactory.h"

class QORStdLinetypeEditorFactory : public QORIStandardUserEditorFactory {
 public:
  QORStdLinetypeEditorFactory() = default;

  // Builds the frame "LinetypeEditor" (mode 1, style 0xC0001) under parent
  // into *frame, owned by the dialog tree, and S_OK, also when object gives
  // no standard line types to load. E_FAIL and *frame untouched for a null
  // frame or parent, or when the frame cannot be built.
  HRESULT CreateUserFrame(QORIStandardUIObject* object, QORDlgObject* parent, QORDlgFrame** frame) override;

 protected:
  ~QORStdLinetypeEditorFactory() override = default;
  void* QueryOwnInterface(const IID& iid) override;
};
