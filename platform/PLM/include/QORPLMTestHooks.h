// TEST HOOKS of the PLM access: records of what it received. Off unless a
// test turns recording on; not for production code.
//
// Fault injection goes through the store's seam (QORPLMStoreTestHooks.h):
// every connection, open, query and save reaches the store through it.
#pragma once

#include <vector>

#include "QORPLMConnectionServices.h"
#include "QORPLMExport.h"
#include "QORPLMPhysicalId.h"
#include "QORString.h"

// One call of QORPLMConnectionServices::ConnectToProvider, as received.
struct QORPLMConnectionRecord {
  QORString provider;
  bool withParameters = false;            // the parameter form
  QORPLMConnectionParameters parameters;  // in the order received
  QORString user;                         // the credentials form
  QORString password;
  QORString repository;
  QORString securityContext;
};

// One reference opened by QORPLMProtectedOpener::CompleteAndOpen, with the
// loading rule and completion it was opened with.
struct QORPLMOpenRecord {
  QORPLMPhysicalId root;
  int predefinedLoadMode = 0;
  bool authoringMode = false;
};

class QOR_PLM_API QORPLMTestHooks {
 public:
  static void SetRecording(bool on);
  static bool IsRecording();
  static std::vector<QORPLMConnectionRecord> GetConnectionRecord();
  static std::vector<QORPLMOpenRecord> GetOpenRecord();
  static void ClearRecords();

 private:
  QORPLMTestHooks() = delete;
};
