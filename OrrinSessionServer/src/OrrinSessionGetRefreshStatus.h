// Tells, per occurrence, how the objects behind the client's selections
// stand against the database ("refreshStatus" with the occurrences'
// selection objects "objectsToRefresh"), and which objects exist only in the
// database ("physicalIDExistinDBNotInSession").
#pragma once

#include <memory>
#include <vector>

#include "OrrinReadOnlyOperation.h"
#include "QORPathElement.h"

class OrrinSessionGetRefreshStatus : public OrrinReadOnlyOperation {
 public:
  static constexpr const char kName[] = "OrrinSessionGetRefreshStatus";
  explicit OrrinSessionGetRefreshStatus(Ovn::Node& node);

  // As OrrinSessionRefresh's.
  HRESULT ProcessInput(const Ovn::Parameters& in) override;
  // OrrinSessionRefreshServices::GetRefreshStatus's code ("AnswerTooLarge"
  // in the diagnostic when it refused the answer's size).
  HRESULT DoExecute() override;
  // {"status_get_refresh_status": bool}, then the string array
  // "refreshStatus", the typed array "objectsToRefresh" (only while the
  // client's scene exists, and only when every occurrence could be written,
  // so that it stays parallel to "refreshStatus"), and the string array
  // "physicalIDExistinDBNotInSession", each when not empty. Returns the
  // first failing write's or conversion's code, else S_OK.
  HRESULT ProcessOutput(Ovn::Parameters& out) override;

 private:
  // Writes "objectsToRefresh" in the scene's view tree; the first failure.
  HRESULT WriteObjectsToRefresh(Ovn::Parameters& out);

  std::vector<QORPathElement_var> paths_;
  bool bExpandAll_ = false;
  std::vector<QORUnicodeString> refreshStatus_;
  std::vector<QORPathElement_var> objectsToRefresh_;  // parallel to refreshStatus_
  std::vector<QORUnicodeString> physicalIds_;
  // Handed to the service; reported when it recorded an answer too large.
  std::unique_ptr<OrrinSessionErrorMgr> serviceErrors_;
};
