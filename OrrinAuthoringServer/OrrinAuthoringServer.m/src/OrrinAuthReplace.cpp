/*
 * Gathers replacees, replacers or ids to load, and the replace-all flag, then passes them to the
 * replace service. Errors gather in a collector apart from the base's; the diagnostic step merges
 * the two, so it has to follow execution.
 */
#include "OrrinAuthReplace.h"

#include "JSONStreams.h"
#include "OrrinAuthCommandInput.h"
#include "OrrinAuthReplaceServices.h"
#include "OrrinOperationServices.h"

OrrinAuthReplace::OrrinAuthReplace(Ovn::Node& node) : OrrinBasicOperation(kName, node) {}

OrrinAuthReplace::~OrrinAuthReplace() = default;

HRESULT OrrinAuthReplace::ProcessInput(const Ovn::Parameters& in) {
  const OrrinAuthSelectionRead replacees =
      OrrinAuthCommandInput::ReadSelectionPaths(in, "replacees", replacees_);
  if (replacees.withoutPath > 0) return E_FAIL;
  // A failed read that delivered nothing is let through with an empty replacee list.
  if (FAILED(replacees.hr) && replacees.delivered > 0) return replacees.hr;

  const OrrinAuthSelectionRead replacers =
      OrrinAuthCommandInput::ReadSelectionPaths(in, "replacers", replacers_);
  // The test counts objects, not paths: a single replacer without a path still keeps the ids from
  // being read.
  if (replacers.delivered == 0) RETURN_IF_FAILED(in.ReadStringArray("loadReplacers", idsToLoad_));

  const HRESULT hr = in.ReadBool("replaceAllOption", replaceAll_);
  if (FAILED(hr)) {
    replaceAll_ = false;
    return S_OK;
  }
  return hr;
}

HRESULT OrrinAuthReplace::DoExecute() {
  replaceErrors_ = std::make_unique<OrrinSessionErrorMgr>();
  const std::vector<QORUnicodeString> ids = idsToLoad_;
  _status = OrrinAuthReplaceServices::Replace(OrrinAuthCommandInput::Raw(replacees_),
                                              OrrinAuthCommandInput::Raw(replacers_), ids,
                                              replaceErrors_.get(), replaceAll_);
  return _status;
}

HRESULT OrrinAuthReplace::ProcessOutput(Ovn::Parameters& out) {
  replacees_.clear();
  replacers_.clear();
  JSON::JOStream result;
  // Stricter than a success test: S_FALSE is written as false.
  result.Add("status_replace", _status == S_OK);
  // Serialized before the diagnostic step adds the errors to the same object, so this output
  // carries the status alone.
  const HRESULT hr = Serialize(result.Stringify(), out);
  if (SUCCEEDED(ProcessDiagnostic(result, out))) out.WriteString("diagnostic", result.Stringify());
  return hr;
}

HRESULT OrrinAuthReplace::ProcessDiagnostic(JSON::JOStream& diagnostic, Ovn::Parameters& /*out*/) {
  // What the cycle reported itself (the occurrence limit met after the
  // service) joins the replace errors: one list reaches the client.
  if (_errorMgr && _errorMgr->HasErrors()) {
    // Without a prior DoExecute there is no collector yet to merge into.
    if (!replaceErrors_) replaceErrors_ = std::make_unique<OrrinSessionErrorMgr>();
    _errorMgr->IterateAllErrors([this](int severity, const QORString& catalog, const QORString& id,
                                       const QORUnicodeString& text, const QORUnicodeString& data) {
      replaceErrors_->AddError(severity, catalog, id, text, data);
    });
    // Dropped once merged, so a second call does not add the same errors again.
    _errorMgr.reset();
  }
  OrrinOperationServices::WriteJsonDiagnostic(replaceErrors_.get(), diagnostic);
  return S_OK;
}
