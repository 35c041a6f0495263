// Places the "selection" occurrence at "position": from its root, or in the
// frame of the "context" occurrence when one is given.
#pragma once

#include <memory>

#include "OrrinBasicOperation.h"
#include "OrrinEngCoreModelServerExport.h"
#include "QORMathTransformation.h"
#include "QORPathElement.h"

class OrrinEngSetPosition : public OrrinBasicOperation {
 public:
  static constexpr const char kName[] = "OrrinEngSetPosition";
  // Version of the command's interface.
  ORRIN_ENG_API static const int cmdVersion;

  explicit OrrinEngSetPosition(Ovn::Node& node);
  ~OrrinEngSetPosition() override;

  // E_FAIL as OrrinEngGetPosition's input, and whenever no "position" could
  // be read (an entry that gives no transformation is published).
  HRESULT ProcessInput(const Ovn::Parameters& in) override;
  // Keeps OrrinEngPositionServices::SetPosition's code as the status (E_FAIL
  // without a position), which the output reports; S_OK.
  HRESULT DoExecute() override;
  // Without a position: E_FAIL, nothing written. Otherwise "position" (the
  // position asked for), then "result_output" {"status_set_position": status
  // not negative}; a failed "position" write ends the step with its code.
  HRESULT ProcessOutput(Ovn::Parameters& out) override;

 private:
  QORPathElement_var selectionPath_;
  QORPathElement_var contextPath_;
  std::unique_ptr<QORMathTransformation> position_;
};
