// Writers of the command diagnostic: caught exceptions and collected errors.
#pragma once

#include "JSONStreams.h"
#include "OrrinSessionServerExport.h"
#include "QORString.h"

class OrrinSessionErrorMgr;

class ORRIN_SESSION_API OrrinOperationServices {
 public:
  // Adds "exception" = message and "stack_trace" = the caller's call stack,
  // one frame a line (empty when the stack cannot be read).
  static void HandleException(const QORUnicodeString& message, JSON::JOStream& diagnostic);

  // Adds "errorList" with one object per collected entry, in order: "severity"
  // always, then "msgCatalog", "msgId", "msgNLS", "additionalData" each only
  // when not empty. Adds nothing when errors is null or holds no entry.
  static void WriteJsonDiagnostic(const OrrinSessionErrorMgr* errors, JSON::JOStream& diagnostic);

 private:
  OrrinOperationServices() = delete;
  ~OrrinOperationServices() = delete;
};
