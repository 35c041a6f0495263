/*
 * Runs a read-only command as one cycle of input, work and output hooks, then reports the outcome
 * in the "diagnostic" parameter. Unlike the result, which comes from the cycle alone, the
 * diagnostic passes through an overridable hook that by default adds the collected errors.
 */
#include "OrrinReadOnlyOperation.h"

#include "OrrinExecuteCycle.h"
#include "OrrinOperationServices.h"

OrrinReadOnlyOperation::OrrinReadOnlyOperation(const QORUnicodeString& name, Ovn::Node& node)
    : BrelReadOnlyOperation(name, node) {}

OrrinReadOnlyOperation::~OrrinReadOnlyOperation() = default;

HRESULT OrrinReadOnlyOperation::Execute(const Ovn::Parameters& in, Ovn::Parameters& out) {
  try {
    JSON::JOStream diagnostic;
    const HRESULT r = OrrinRunCycleSteps([&] { return ProcessInput(in); }, [&] { return DoExecute(); },
                                         [&] { return ProcessOutput(out); }, diagnostic);
    // This has to precede ProcessDiagnostic: that hook lists what the collector holds, so an error
    // added later would be missing from the answer.
    OrrinReportOccurrenceLimit(r, _errorMgr);
    diagnostic.Add("status_operation", FAILED(r) ? "failure" : "success");
    // A failing ProcessDiagnostic only suppresses the diagnostic text; the command still returns
    // the cycle's result.
    if (SUCCEEDED(ProcessDiagnostic(diagnostic, out))) out.WriteString("diagnostic", diagnostic.Stringify());
    return r;
  } catch (...) {
    // Only the reporting can get here (out of memory, a throwing diagnostic
    // override): no exception leaves the command, and it cannot count as done.
    return OrrinCycleGuardCode();
  }
}

// The work has no default, so a derived class must override this; the input and output hooks may
// stay as they are.
HRESULT OrrinReadOnlyOperation::DoExecute() { return E_NOTIMPL; }

HRESULT OrrinReadOnlyOperation::ProcessInput(const Ovn::Parameters&) { return S_OK; }

HRESULT OrrinReadOnlyOperation::ProcessOutput(Ovn::Parameters&) { return S_OK; }

HRESULT OrrinReadOnlyOperation::ProcessDiagnostic(JSON::JOStream& diagnostic, Ovn::Parameters&) {
  OrrinOperationServices::WriteJsonDiagnostic(_errorMgr.get(), diagnostic);
  return S_OK;
}

HRESULT OrrinReadOnlyOperation::Deserialize(const Ovn::Parameters& in, QORUnicodeString& text) {
  return FAILED(in.ReadString("param_input", text)) ? S_FALSE : S_OK;
}

HRESULT OrrinReadOnlyOperation::Serialize(const QORUnicodeString& text, Ovn::Parameters& out) {
  if (text.IsEmpty()) return S_FALSE;
  return out.WriteString("result_output", text);
}
