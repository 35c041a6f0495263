/*
 * Puts failure details into an operation's JSON diagnostic: either an exception's message with the
 * call stack, or the list of collected session errors. Both methods only add keys to the stream
 * they are given; the caller writes it out.
 */
#include "OrrinOperationServices.h"

#include <vector>

#include "OrrinCallStack.h"
#include "OrrinSessionErrorMgr.h"

__attribute__((noinline)) void OrrinOperationServices::HandleException(const QORUnicodeString& message,
                                                                       JSON::JOStream& diagnostic) {
  diagnostic.Add("exception", message.ConvertToChar());
  diagnostic.Add("stack_trace", OrrinCallStackText());
}

void OrrinOperationServices::WriteJsonDiagnostic(const OrrinSessionErrorMgr* errors,
                                                 JSON::JOStream& diagnostic) {
  // No collector or an empty one: no "errorList" at all, so clients of the
  // first version never see the key.
  if (!errors || !errors->HasErrors()) return;
  std::vector<JSON::JOStream> list;
  errors->IterateAllErrors([&list](const int& severity, const QORString& msgCatalog, const QORString& msgId,
                                   const QORUnicodeString& msgNLS, const QORUnicodeString& additionalData) {
    // Severity is written for every error, the other fields only when they hold text. An error
    // without catalog or additional data thus gives just severity, msgId and msgNLS.
    JSON::JOStream entry;
    entry.Add("severity", severity);
    if (!msgCatalog.IsEmpty()) entry.Add("msgCatalog", msgCatalog.CastToCharPtr());
    if (!msgId.IsEmpty()) entry.Add("msgId", msgId.CastToCharPtr());
    if (!msgNLS.IsEmpty()) entry.Add("msgNLS", msgNLS);
    if (!additionalData.IsEmpty()) entry.Add("additionalData", additionalData);
    list.push_back(std::move(entry));
  });
  diagnostic.Add("errorList", list);
}
