// Collector of the client-facing errors that services record while a command
// runs; the operation bases write its entries as the diagnostic's "errorList".
#pragma once

#include <utility>
#include <vector>

#include "OrrinSessionServerExport.h"
#include "QORString.h"
#include "QORTypes.h"

class QORError;

class ORRIN_SESSION_API OrrinSessionErrorMgr {
 public:
  OrrinSessionErrorMgr();
  virtual ~OrrinSessionErrorMgr();
  OrrinSessionErrorMgr(const OrrinSessionErrorMgr&) = delete;
  OrrinSessionErrorMgr& operator=(const OrrinSessionErrorMgr&) = delete;

  // Appends one entry; always S_OK. Any text may be empty.
  HRESULT AddError(int severity, const QORString& msgCatalog, const QORString& msgId,
                   const QORUnicodeString& msgNLS, const QORUnicodeString& additionalData);
  // Appends one entry built from a platform error (level 3 gives severity 1,
  // level 4 severity 2, any other level 0). E_FAIL and nothing added when
  // error is null.
  HRESULT AddError(const QORError* error, const QORUnicodeString& additionalData);

  bool HasErrors() const { return !entries_.empty(); }

  // Calls f(severity, msgCatalog, msgId, msgNLS, additionalData) once per
  // entry, in the order the entries were added.
  template <class F>
  void IterateAllErrors(F&& f) const {
    for (const Entry& e : entries_) f(e.severity, e.msgCatalog, e.msgId, e.msgNLS, e.additionalData);
  }

 private:
  struct Entry {
    int severity;
    QORString msgCatalog;
    QORString msgId;
    QORUnicodeString msgNLS;
    QORUnicodeString additionalData;
  };
  std::vector<Entry> entries_;
};
