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

  // Going in service without a recorded instance first makes the session's
  // instance, so that the providers find one; then the base's change, whose
  // code is returned.
  HRESULT ChangeComponentState(int newState) override;

 protected:
  ~OrrinERootOccurrenceProviderSession() override;
  void* QueryOwnInterface(const IID& iid) override;

 private:
  // Asks the current session for its instance, which records itself.
  static void CreateSessionInstance();

  static OrrinERootOccurrenceProviderSession* _singleton;
  QORListValQORBaseUnknown_var _rootReferences;
  QORListValQORBaseUnknown_var _rootOccurrences;
};
