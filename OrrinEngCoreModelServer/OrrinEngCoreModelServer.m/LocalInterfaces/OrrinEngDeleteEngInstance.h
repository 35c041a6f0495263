// Removes the instances of the occurrences of the "selections" array.
#pragma once

#include <vector>

#include "OrrinBasicOperation.h"
#include "OrrinEngCoreModelServerExport.h"
#include "QORPathElement.h"

class OrrinEngDeleteEngInstance : public OrrinBasicOperation {
 public:
  static constexpr const char kName[] = "OrrinEngDeleteEngInstance";
  // Version of the command's interface.
  ORRIN_ENG_API static const int cmdVersion;

  explicit OrrinEngDeleteEngInstance(Ovn::Node& node);
  ~OrrinEngDeleteEngInstance() override;

  // The array read's code; E_FAIL when an object designates no path (the
  // others are still taken).
  HRESULT ProcessInput(const Ovn::Parameters& in) override;
  // OrrinEngEngItemServices::DeleteEngInstance's code.
  HRESULT DoExecute() override;
  // "result_output" {"status_delete_eng_instance": status not negative}.
  HRESULT ProcessOutput(Ovn::Parameters& out) override;

 private:
  std::vector<QORPathElement_var> paths_;
};
