// Reads the position of the "selection" occurrence: absolute, or in the
// frame of the "context" occurrence when one is given.
#pragma once

#include "OrrinEngCoreModelServerExport.h"
#include "OrrinReadOnlyOperation.h"
#include "QORMathTransformation.h"
#include "QORPathElement.h"

class OrrinEngGetPosition : public OrrinReadOnlyOperation {
 public:
  static constexpr const char kName[] = "OrrinEngGetPosition";
  // Version of the command's interface.
  ORRIN_ENG_API static const int cmdVersion;

  explicit OrrinEngGetPosition(Ovn::Node& node);
  ~OrrinEngGetPosition() override;

  // E_FAIL without a "selection" object, or when "selection" or a given
  // "context" designates no path.
  HRESULT ProcessInput(const Ovn::Parameters& in) override;
  // Keeps OrrinEngPositionServices::GetPosition's code as the status, which
  // the output reports; S_OK.
  HRESULT DoExecute() override;
  // "position" (the identity when the read failed), then "result_output"
  // {"status_get_position": status not negative}; a failed "position" write
  // ends the step with its code.
  HRESULT ProcessOutput(Ovn::Parameters& out) override;

 private:
  QORPathElement_var selectionPath_;
  QORPathElement_var contextPath_;
  QORMathTransformation position_;
};
