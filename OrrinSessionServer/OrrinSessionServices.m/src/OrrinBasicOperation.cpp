#include "OrrinBasicOperation.h"

#include "OrrinExecuteCycle.h"
#include "OrrinOperationServices.h"
#include "QORRootOccurrenceMgr.h"

OrrinBasicOperation::OrrinBasicOperation(const QORUnicodeString& name, Ovn::Node& node)
    : BrelBasicOperation(name, node) {}

OrrinBasicOperation::~OrrinBasicOperation() = default;

HRESULT OrrinBasicOperation::Execute(const Ovn::Parameters& in, Ovn::Parameters& out) {
  try {
    JSON::JOStream diagnostic;
    const HRESULT r = OrrinRunCycleSteps([&] { return ProcessInput(in); }, [&] { return DoExecute(); },
                                         [&] { return ProcessOutput(out); }, diagnostic);
    diagnostic.Add("status_operation", FAILED(r) ? "failure" : "success");
    diagnostic.Add("bSkipVMUpdate", _bSkipVMUpdate);
    if (SUCCEEDED(ProcessDiagnostic(diagnostic, out))) out.WriteString("diagnostic", diagnostic.Stringify());
    return r;
  } catch (...) {
    // Only the reporting can get here (out of memory, a throwing diagnostic
    // override): no exception leaves the command, and it cannot count as done.
    return OrrinCycleGuardCode();
  }
}

HRESULT OrrinBasicOperation::ReportOccurrenceLimit(HRESULT hr) {
  if (hr != QOR_E_PLM_TOO_MANY_OCCURRENCES) return hr;
  if (!_errorMgr) _errorMgr = std::make_unique<OrrinSessionErrorMgr>();
  _errorMgr->AddError(0, QORString(), "TooManyOccurrences",
                      "The model has more occurrences than the session can show", QORUnicodeString());
  return hr;
}

HRESULT OrrinBasicOperation::Canceled(const Ovn::Parameters&, Ovn::Parameters&) { return E_NOTIMPL; }

HRESULT OrrinBasicOperation::DoExecute() { return E_NOTIMPL; }

HRESULT OrrinBasicOperation::ProcessInput(const Ovn::Parameters&) { return S_OK; }

HRESULT OrrinBasicOperation::ProcessOutput(Ovn::Parameters&) { return S_OK; }

HRESULT OrrinBasicOperation::ProcessDiagnostic(JSON::JOStream& diagnostic, Ovn::Parameters&) {
  OrrinOperationServices::WriteJsonDiagnostic(_errorMgr.get(), diagnostic);
  return S_OK;
}

HRESULT OrrinBasicOperation::Deserialize(const Ovn::Parameters& in, QORUnicodeString& text) {
  return FAILED(in.ReadString("param_input", text)) ? S_FALSE : S_OK;
}

HRESULT OrrinBasicOperation::Serialize(const QORUnicodeString& text, Ovn::Parameters& out) {
  if (text.IsEmpty()) return S_FALSE;
  return out.WriteString("result_output", text);
}
