// Base of three-phase commands. Begin, Do and End each run the cycle of their
// phase (input, work, output step, stopping at the first negative code) and
// always write a "diagnostic" with "status_begin", "status_do" or
// "status_end". Every exception of the steps is caught and turned into E_FAIL.
#pragma once

#include "BrelOperations.h"
#include "OrrinSessionServerExport.h"

class ORRIN_SESSION_API OrrinIterativeOperation : public BrelIterativeOperation {
 public:
  // name is the command's class name.
  OrrinIterativeOperation(const QORUnicodeString& name, Ovn::Node& node);
  ~OrrinIterativeOperation() override;

  int GetViewOptions(const int& options) override;  // 2, whatever options

  // Each returns the first negative step code of its phase, E_FAIL after an
  // exception, else the output step's code. Never throws.
  HRESULT Begin(const Ovn::Parameters& in, Ovn::Parameters& out) override;
  HRESULT Do(const Ovn::Parameters& in, Ovn::Parameters& out) override;
  HRESULT End(const Ovn::Parameters& in, Ovn::Parameters& out) override;

  // The command's steps. Defaults: DoBegin, DoEnd, DoExecute E_NOTIMPL; the
  // input and output steps S_OK.
  virtual HRESULT DoBegin();
  virtual HRESULT DoEnd();
  virtual HRESULT DoExecute();
  virtual HRESULT ProcessInputBegin(const Ovn::Parameters& in);
  virtual HRESULT ProcessOutputBegin(Ovn::Parameters& out);
  virtual HRESULT ProcessInputEnd(const Ovn::Parameters& in);
  virtual HRESULT ProcessOutputEnd(Ovn::Parameters& out);
  virtual HRESULT ProcessInputExecute(const Ovn::Parameters& in);
  virtual HRESULT ProcessOutputExecute(Ovn::Parameters& out);

 protected:
  // Reads "param_input" into text: 0 when read, 1 when absent.
  HRESULT Deserialize(const Ovn::Parameters& in, QORUnicodeString& text);
  // Writes text as "result_output" and returns the write's code; an empty text
  // writes nothing and returns S_FALSE.
  HRESULT Serialize(const QORUnicodeString& text, Ovn::Parameters& out);

  // Free for the command, one per phase; by convention the work step's result.
  HRESULT _statusBegin = E_UNEXPECTED;
  HRESULT _statusDo = E_UNEXPECTED;
  HRESULT _statusEnd = E_UNEXPECTED;
};
