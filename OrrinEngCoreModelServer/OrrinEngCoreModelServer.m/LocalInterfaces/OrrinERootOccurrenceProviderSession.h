// The root references whose root occurrences this library made, and those
// root occurrences in the same order: one object per session (a data
// extension of "QORSession"), found through GetInstance.
#pragma once

#include "OrrinIRootOccurrenceProviderSession.h"
#include "QORListValQORBaseUnknown_var.h"

class OrrinERootOccurrenceProviderSession : public OrrinIRootOccurrenceProviderSession {
 public:
  // Ends the process when another instance exists.
  OrrinERootOccurrenceProviderSession();

  // The current session's instance, created on first request; null without
  // a session.
  static OrrinERootOccurrenceProviderSession* GetInstance();

  // Replace the out lists by copies of the members. S_OK; E_OUTOFMEMORY
  // (lists untouched).
  HRESULT GetLists(QORListValQORBaseUnknown_var& rootReferences,
                   QORListValQORBaseUnknown_var& rootOccurrences);
  // The members become copies of the lists, holding their objects. S_OK;
  // E_OUTOFMEMORY (members untouched).
  HRESULT SetLists(const QORListValQORBaseUnknown_var& rootReferences,
                   const QORListValQORBaseUnknown_var& rootOccurrences);

 protected:
  ~OrrinERootOccurrenceProviderSession() override;
  void* QueryOwnInterface(const IID& iid) override;

 private:
  static OrrinERootOccurrenceProviderSession* _singleton;
  QORListValQORBaseUnknown_var _rootReferences;
  QORListValQORBaseUnknown_var _rootOccurrences;
};
