// Base of the factories that create the options dialog's editors.
#pragma once

#include "QORBaseUnknown.h"
#include "QORDialog.h"
#include "QORString.h"

class QOR_DIALOG_API QOREditorFactory : public QORBaseUnknown {
 public:
  QOREditorFactory();
  virtual bool Support(const QORUnicodeString& name) = 0;
  // The new editor's interface named interfaceName with its own reference,
  // or null (the editor is then gone).
  virtual QORBaseUnknown* Create(const QORUnicodeString& interfaceName) = 0;

 protected:
  ~QOREditorFactory() override;
};

// Asks object for the interface registered under name; null when the name is
// unknown or the object does not answer it. The result has its own reference.
QOR_DIALOG_API QORBaseUnknown* QORQueryInterfaceByName(QORBaseUnknown* object, const QORUnicodeString& name);
