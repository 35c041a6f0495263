// The session's occurrence services: they bring an occurrence structure up
// to date after its references were edited.
#pragma once

#include "QORBaseUnknown.h"
#include "QORIPLMNavOccurrence.h"
#include "QORPLMExport.h"

QOR_PLM_API extern const IID IID_QORIOccurrenceServices;

class QOR_PLM_API QORIOccurrenceServices : public QORBaseUnknown {
 public:
  // Brings the occurrences below occurrence up to date with their
  // references' live instances and representation instances, down the whole
  // tree: occurrences of objects still there are kept, new ones are made,
  // those of removed objects are dropped. mode is accepted for the callers'
  // sake (they pass 0) and not consulted. S_OK; E_INVALIDARG for null;
  // E_FAIL for an occurrence that is not of this access or no longer hangs
  // under its root; E_OUTOFMEMORY.
  virtual HRESULT SynchronizeOccurrence(const QORIPLMNavOccurrence_var& occurrence, int mode) = 0;

 protected:
  ~QORIOccurrenceServices() override = default;
};

QOR_DECLARE_VAR(QORIOccurrenceServices);

// The current session's occurrence services, with a reference for the
// caller. E_FAIL and null without a session.
QOR_PLM_API HRESULT QORGetOccurrenceServices(QORIOccurrenceServices*& services);
