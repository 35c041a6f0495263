// Modelling sessions. A session is a component of late type "QORSession":
// data extensions declared on that type (such as per-session managers) are
// created at the first query and destroyed with the session.
#pragma once

#include "QORBaseUnknown.h"
#include "QORString.h"

class QOR_SYSTEM_API QORSession : public QORBaseUnknown {
 public:
  // The current session, or null when none was created. No reference added.
  static QORSession* GetPtrSession();

  // Creates a session with that name and makes it current. Fails with
  // E_FAIL when a session is already current, E_INVALIDARG for an empty
  // name; session is null on failure. The session is owned by the runtime
  // until DeleteSession.
  static HRESULT CreateSession(const char* name, QORSession*& session);
  // Deletes the current session if it has that name (releasing it and its
  // extensions); E_FAIL when no such session.
  static HRESULT DeleteSession(const char* name);

  const QORString& GetName() const { return name_; }
  const char* GetLateType() const override { return "QORSession"; }

 protected:
  explicit QORSession(const char* name);
  ~QORSession() override;

 private:
  QORString name_;
};
