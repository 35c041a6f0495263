// Errors of the platform: a severity level, the message catalog and key the
// text comes from, and the text itself. Failing services push an error on the
// process's error stack with the code they return; callers read the last
// error for that code, report it and clean the stack.
#pragma once

#include "QORBaseUnknown.h"
#include "QORString.h"

QOR_SYSTEM_API extern const IID IID_QORError;

class QOR_SYSTEM_API QORError : public QORBaseUnknown {
 public:
  // Reference count starts at 1, owned by the creator.
  QORError(int level, const QORString& msgCatalog, const QORString& msgId,
           const QORUnicodeString& nlsMessage);

  int GetLevel() const { return level_; }
  const QORString& GetMsgCatalog() const { return msgCatalog_; }
  const QORString& GetMsgId() const { return msgId_; }
  const QORUnicodeString& GetNLSMessage() const { return nlsMessage_; }

  // The error stack of the process (no lock: the host calls on one thread).
  //
  // Pushes error for code, optionally tied to the component it was raised
  // for; the stack adds its own reference. E_POINTER when error is null.
  static HRESULT PushError(HRESULT code, QORError* error, QORBaseUnknown* component = nullptr);
  // The most recent error pushed with code and component, with a reference
  // added for the caller (who releases it); null when there is none.
  static QORError* QORGetLastError(HRESULT code, QORBaseUnknown* component = nullptr);
  static int GetErrorCount();
  // Error at index (0 = oldest) with an added reference; null out of range.
  static QORError* GetError(int index);
  // Releases every error of the stack.
  static void CleanErrors();

 protected:
  ~QORError() override;
  void* QueryOwnInterface(const IID& iid) override;

 private:
  int level_;
  QORString msgCatalog_;
  QORString msgId_;
  QORUnicodeString nlsMessage_;
};

QOR_DECLARE_VAR(QORError);
