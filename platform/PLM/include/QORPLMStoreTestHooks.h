// TEST HOOKS of the PLM store: fault injection and a record of operations.
//
// Off unless a test installs them. Every store operation (and every row of a
// save) first calls one process-wide seam; when a seam is installed and
// returns a failure code, the operation fails with that code as SQLite would
// have failed it (a save rolls back, nothing is written).
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "QORPLMExport.h"
#include "QORPLMPhysicalId.h"
#include "QORTypes.h"

// Names of the operations that reach the seam.
namespace QORPLMStoreOperation {
inline constexpr std::string_view kOpen = "Open";
inline constexpr std::string_view kCreateSchema = "CreateSchema";
inline constexpr std::string_view kReadComponent = "ReadComponent";
inline constexpr std::string_view kReadSubtree = "ReadSubtree";
inline constexpr std::string_view kReadAttributes = "ReadAttributes";
inline constexpr std::string_view kReadSubtreeAttributes = "ReadSubtreeAttributes";
inline constexpr std::string_view kDefineKnowledgeType = "DefineKnowledgeType";
inline constexpr std::string_view kReadKnowledgeType = "ReadKnowledgeType";
inline constexpr std::string_view kDefineEnumeration = "DefineEnumeration";
inline constexpr std::string_view kReadEnumeration = "ReadEnumeration";
inline constexpr std::string_view kSaveBegin = "Save.Begin";
inline constexpr std::string_view kSaveCreate = "Save.Create";
inline constexpr std::string_view kSaveModify = "Save.Modify";
inline constexpr std::string_view kSaveRemove = "Save.Remove";
inline constexpr std::string_view kSaveSetAttribute = "Save.SetAttribute";
inline constexpr std::string_view kSaveRemoveAttribute = "Save.RemoveAttribute";
inline constexpr std::string_view kSaveCheckUse = "Save.CheckUse";
// Once per owner and kind of the instances a save writes: their siblings' orders read.
inline constexpr std::string_view kSaveSiblingOrders = "Save.SiblingOrders";
inline constexpr std::string_view kSaveCommit = "Save.Commit";
inline constexpr std::string_view kLock = "Lock";
inline constexpr std::string_view kUnlock = "Unlock";
inline constexpr std::string_view kSetEditability = "SetEditability";
inline constexpr std::string_view kSetLoadMode = "SetLoadMode";
inline constexpr std::string_view kAddAccount = "AddAccount";
inline constexpr std::string_view kCheckPassword = "CheckPassword";
inline constexpr std::string_view kAddLoginTicket = "AddLoginTicket";
inline constexpr std::string_view kCheckLoginTicket = "CheckLoginTicket";
inline constexpr std::string_view kPutLocalSave = "PutLocalSave";
inline constexpr std::string_view kGetLocalSave = "GetLocalSave";
}  // namespace QORPLMStoreOperation

// One call of the seam: the operation and, for per-object steps, the object.
struct QORPLMStoreCall {
  std::string_view operation;
  const QORPLMPhysicalId* physicalId = nullptr;  // null when the step has no object
};

// The seam: S_OK lets the operation run; a failure code fails it.
using QORPLMStoreSeam = HRESULT (*)(void* context, const QORPLMStoreCall& call);

class QOR_PLM_API QORPLMStoreTestHooks {
 public:
  // TEST HOOK. Installs the seam (null removes it). Not for production code.
  static void InstallSeam(QORPLMStoreSeam seam, void* context);
  static void RemoveSeam() { InstallSeam(nullptr, nullptr); }

  // Called by the store before each operation: S_OK when no seam is installed.
  static HRESULT Call(std::string_view operation, const QORPLMPhysicalId* physicalId);

 private:
  QORPLMStoreTestHooks() = delete;
};

// TEST HOOK: a seam that records every call and fails those its rules name.
// Install it with Install(); it removes itself when destroyed.
class QOR_PLM_API QORPLMStoreFaultInjector {
 public:
  struct Record {
    std::string operation;
    std::string physicalId;  // empty when the call had no object
  };

  QORPLMStoreFaultInjector() = default;
  QORPLMStoreFaultInjector(const QORPLMStoreFaultInjector&) = delete;
  QORPLMStoreFaultInjector& operator=(const QORPLMStoreFaultInjector&) = delete;
  ~QORPLMStoreFaultInjector();

  void Install();
  void Remove();

  // Fails the nth call (1-based, counted from Install or ClearRecord) of any operation.
  void FailNthCall(uint64_t nth, HRESULT code);
  // Fails the nth call of that operation (1-based).
  void FailOperation(std::string_view operation, uint64_t nth, HRESULT code);
  // Fails every call about that object (of that operation only, when one is named).
  void FailObject(const QORPLMPhysicalId& id, HRESULT code, std::string_view operation = {});
  void ClearRules();

  std::vector<Record> GetRecord() const;
  uint64_t GetCallCount() const;
  // Number of calls that were failed.
  uint64_t GetFailureCount() const;
  void ClearRecord();

 private:
  struct Rule {
    std::string operation;    // empty: any operation
    uint64_t nth = 0;         // 0: every call that matches
    QORPLMPhysicalId object;  // null: any object
    HRESULT code = E_FAIL;
  };
  static HRESULT Seam(void* context, const QORPLMStoreCall& call);
  HRESULT OnCall(const QORPLMStoreCall& call);

  mutable std::mutex mutex_;
  std::vector<Rule> rules_;
  std::vector<Record> record_;
  std::vector<std::pair<std::string, uint64_t>> perOperation_;
  uint64_t calls_ = 0;
  uint64_t failures_ = 0;
  bool installed_ = false;
};
