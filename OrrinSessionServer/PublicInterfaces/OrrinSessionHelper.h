// Entry to the per-session server manager for every command library.
#pragma once

#include "OrrinSessionServerExport.h"
#include "QORTypes.h"

class OrrinISessionServerManager;

class ORRIN_SESSION_API OrrinSessionHelper {
 public:
  // The manager of the current session, created at the first request. On
  // success manager carries a reference for the caller (who releases it).
  // E_FAIL when there is no current session; otherwise the code of the
  // session's query. manager is null on every failure.
  static HRESULT GetOrrinISessionServerManager(OrrinISessionServerManager*& manager);

 private:
  OrrinSessionHelper() = delete;
  ~OrrinSessionHelper() = delete;
};
