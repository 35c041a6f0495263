// Base of the commands that change the model. Execute runs one fixed cycle:
// ProcessInput, DoExecute, ProcessOutput (stopping at the first negative
// code), then always writes the JSON "diagnostic" into the output set. Every
// exception of the steps is caught there and turned into E_FAIL.
#pragma once

#include <memory>

#include "BrelOperations.h"
#include "JSONStreams.h"
#include "OrrinSessionErrorMgr.h"
#include "OrrinSessionServerExport.h"

class ORRIN_SESSION_API OrrinBasicOperation : public BrelBasicOperation {
 public:
  // name is the command's class name.
  OrrinBasicOperation(const QORUnicodeString& name, Ovn::Node& node);
  ~OrrinBasicOperation() override;

  // Returns the first negative step code, E_FAIL after an exception, else the
  // output step's code. Never throws.
  HRESULT Execute(const Ovn::Parameters& in, Ovn::Parameters& out) override;
  HRESULT Canceled(const Ovn::Parameters& in, Ovn::Parameters& out) override;  // E_NOTIMPL

  // The command's steps. Defaults: DoExecute E_NOTIMPL; the others S_OK.
  virtual HRESULT DoExecute();
  virtual HRESULT ProcessInput(const Ovn::Parameters& in);
  virtual HRESULT ProcessOutput(Ovn::Parameters& out);
  // Adds the collected errors ("errorList") when there is a collector; S_OK.
  // A negative code keeps "diagnostic" out of the output set.
  virtual HRESULT ProcessDiagnostic(JSON::JOStream& diagnostic, Ovn::Parameters& out);
  // Reads "param_input" into text: 0 when read, 1 when absent.
  virtual HRESULT Deserialize(const Ovn::Parameters& in, QORUnicodeString& text);
  // Writes text as "result_output" and returns the write's code; an empty text
  // writes nothing and returns S_FALSE.
  virtual HRESULT Serialize(const QORUnicodeString& text, Ovn::Parameters& out);

 protected:
  // When hr is the occurrence limit's code: the client learns why, through
  // "TooManyOccurrences" in the collector (made when the command has none).
  // Returns hr.
  HRESULT ReportOccurrenceLimit(HRESULT hr);

  // Free for the command; by convention DoExecute's result, read by ProcessOutput.
  HRESULT _status = E_UNEXPECTED;
  // Created by a command that reports client-facing errors; freed with the operation.
  std::unique_ptr<OrrinSessionErrorMgr> _errorMgr;
  // Copied into the diagnostic as "bSkipVMUpdate".
  bool _bSkipVMUpdate = false;
};
