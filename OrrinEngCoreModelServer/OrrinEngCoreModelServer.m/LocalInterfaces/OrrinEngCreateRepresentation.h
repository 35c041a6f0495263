// Adds a shape representation to the reference of the "selection"
// occurrence; from version 2 "designRange" and "representationName" are read.
#pragma once

#include "OrrinBasicOperation.h"
#include "OrrinEngCoreModelServerExport.h"
#include "QORPathElement.h"
#include "QORString.h"

class OrrinEngCreateRepresentation : public OrrinBasicOperation {
 public:
  static constexpr const char kName[] = "OrrinEngCreateRepresentation";
  // Version of the command's interface.
  ORRIN_ENG_API static const int cmdVersion;

  OrrinEngCreateRepresentation(Ovn::Node& node, int version);
  ~OrrinEngCreateRepresentation() override;

  // Always S_OK; a selection without path leaves the path null.
  HRESULT ProcessInput(const Ovn::Parameters& in) override;
  // OrrinEngEngItemServices::CreateRepresentation's code; no collector.
  HRESULT DoExecute() override;
  // "result_output" {"status_create_representation": status not negative},
  // then written again as {"status": "success" or "failure"}; the first
  // write's code.
  HRESULT ProcessOutput(Ovn::Parameters& out) override;

 private:
  QORPathElement_var path_;
  int version_;
  int32_t designRange_ = 1;
  QORUnicodeString representationName_;
};
