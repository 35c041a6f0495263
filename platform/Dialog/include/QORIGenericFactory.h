// A factory that the options dialog finds among the extensions of the late
// type "QOREditorManager2": it tells whether it serves an editor name and
// creates that editor.
#pragma once

#include "QORBaseUnknown.h"
#include "QORDialog.h"
#include "QORString.h"

QOR_DIALOG_API extern const IID IID_QORIGenericFactory;

class QOR_DIALOG_API QORIGenericFactory : public QORBaseUnknown {
 public:
  virtual bool Support(const QORUnicodeString& name) = 0;
  // The new object's interface named interfaceName, with its own reference;
  // null when the object cannot be made or does not answer that interface.
  virtual QORBaseUnknown* Create(const QORUnicodeString& interfaceName) = 0;

 protected:
  ~QORIGenericFactory() override;
};
QOR_DECLARE_VAR(QORIGenericFactory);

// The late type whose extensions are the editor factories.
inline constexpr const char* kQOREditorManagerLateType = "QOREditorManager2";
