#include "OrrinBasicOperation.h"

#include <memory>
#include <new>

#include "OrrinExecuteCycle.h"
#include "OrrinOperationServices.h"
#include "OvnAnswerHold.h"
#include "QORPLMEditRecord.h"
#include "QORRootOccurrenceMgr.h"

OrrinBasicOperation::OrrinBasicOperation(const QORUnicodeString& name, Ovn::Node& node)
    : BrelBasicOperation(name, node) {}

OrrinBasicOperation::~OrrinBasicOperation() = default;

namespace {

// A command's edit record, kept until the host has written the command's
// answer: destroying it keeps the edits.
struct HeldRecord final : Ovn::HeldEdit {
  QORPLMEditRecord record;
  void Undo() noexcept override { record.Undo(); }
};

}  // namespace

HRESULT OrrinBasicOperation::Execute(const Ovn::Parameters& in, Ovn::Parameters& out) {
  // What the command makes and removes, taken out again when it fails: the
  // session, and the next save, are then as before it. On success the host
  // holds it until the answer is written, and takes the edits out when it
  // cannot be.
  std::unique_ptr<Ovn::HeldEdit> held;
  QORPLMEditRecord* recording = nullptr;
  try {
    auto made = std::make_unique<HeldRecord>();
    recording = &made->record;
    held = std::move(made);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;  // nothing done
  }
  QORPLMEditRecord& record = *recording;
  try {
    JSON::JOStream diagnostic;
    const HRESULT r =
        OrrinRunCycleSteps([&] { return ProcessInput(in); },
                           [&] {
                             HRESULT hr = DoExecute();
                             // While the command's paths hold the trees: every place an edited
                             // reference is shown must fit under the occurrence limit.
                             if (SUCCEEDED(hr) && record.HasEdits()) {
                               if (const HRESULT shown = QORPLMEditRecord::SynchronizeShown(); FAILED(shown))
                                 hr = shown;
                             }
                             return hr;
                           },
                           [&] { return ProcessOutput(out); }, diagnostic);
    if (FAILED(r)) record.Undo();
    OrrinReportOccurrenceLimit(r, _errorMgr);
    diagnostic.Add("status_operation", FAILED(r) ? "failure" : "success");
    diagnostic.Add("bSkipVMUpdate", _bSkipVMUpdate);
    if (SUCCEEDED(ProcessDiagnostic(diagnostic, out))) out.WriteString("diagnostic", diagnostic.Stringify());
    // Without a host holding it (a caller of its own), the edits stay here.
    if (SUCCEEDED(r)) Ovn::AnswerHold::Take(held);
    return r;
  } catch (...) {
    // Only the reporting can get here (out of memory, a throwing diagnostic
    // override): no exception leaves the command, and it cannot count as done.
    record.Undo();
    return OrrinCycleGuardCode();
  }
}

HRESULT OrrinReportOccurrenceLimit(HRESULT r, std::unique_ptr<OrrinSessionErrorMgr>& errors) {
  if (r != QOR_E_PLM_TOO_MANY_OCCURRENCES) return r;
  bool reported = false;
  if (errors) {
    errors->IterateAllErrors(
        [&reported](int, const QORString&, const QORString& msgId, const QORUnicodeString&,
                    const QORUnicodeString&) { reported = reported || msgId.str() == "TooManyOccurrences"; });
  }
  if (reported) return r;
  if (!errors) errors = std::make_unique<OrrinSessionErrorMgr>();
  errors->AddError(0, QORString(), "TooManyOccurrences",
                   "The model has more occurrences than the session can show", QORUnicodeString());
  return r;
}

HRESULT OrrinBasicOperation::ReportOccurrenceLimit(HRESULT hr) {
  return OrrinReportOccurrenceLimit(hr, _errorMgr);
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
