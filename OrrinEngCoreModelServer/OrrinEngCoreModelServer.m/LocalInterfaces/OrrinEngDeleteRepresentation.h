// Removes the representation instances of the representation occurrences
// of the "selections" array.
#pragma once

#include <vector>

#include "OrrinBasicOperation.h"
#include "OrrinEngCoreModelServerExport.h"
#include "QORPathElement.h"

class OrrinEngDeleteRepresentation : public OrrinBasicOperation {
 public:
  static constexpr const char kName[] = "OrrinEngDeleteRepresentation";
  // Version of the command's interface.
  ORRIN_ENG_API static const int cmdVersion;

  explicit OrrinEngDeleteRepresentation(Ovn::Node& node);
  ~OrrinEngDeleteRepresentation() override;

  // The array read's code; E_FAIL when an object designates no path (the
  // others are still taken).
  HRESULT ProcessInput(const Ovn::Parameters& in) override;
  // OrrinEngEngItemServices::DeleteRepresentations' code.
  HRESULT DoExecute() override;
  // "result_output" {"status_delete_representation": status not negative},
  // then written again as {"status": "success" or "failure"}; the first
  // write's code.
  HRESULT ProcessOutput(Ovn::Parameters& out) override;

 private:
  std::vector<QORPathElement_var> paths_;
};
