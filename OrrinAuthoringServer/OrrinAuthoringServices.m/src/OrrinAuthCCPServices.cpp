#include "OrrinAuthCCPServices.h"

#include <algorithm>
#include <new>

#include "OrrinAuthoringHelper.h"
#include "OrrinSessionErrorMgr.h"
#include "QORCCP_Actor.h"
#include "QORError.h"
#include "QORIPLMNavOccurrence.h"
#include "QORListValQORBaseUnknown_var.h"
#include "QORPLMNavHelpers.h"
#include "QORPathElement.h"
#include "QORRootOccurrenceMgr.h"

namespace {

constexpr int kDone = 1;

// One handle per path element, in order.
QORListValQORBaseUnknown_var Handles(const std::vector<QORPathElement*>& paths) {
  QORListValQORBaseUnknown_var handles;
  handles.reserve(paths.size());
  for (QORPathElement* path : paths) handles.emplace_back(path);
  return handles;
}

QORCCP_Actor_var NewActor() {
  QORCCP_Actor_var actor;
  actor.attach(new (std::nothrow) QORCCP_Actor(0, nullptr));
  return actor;
}

// The actor refused: its error for E_FAIL, when there is one, is recorded;
// the refusal is no failure of the call.
HRESULT RecordRefusal(OrrinSessionErrorMgr* errors) {
  QORError_var error;
  error.attach(QORError::QORGetLastError(E_FAIL));
  if (errors && error) errors->AddError(error.get(), QORUnicodeString());
  return S_OK;
}

// Setting the selection and initialising: whether both were done.
bool Prepare(QORCCP_Actor* actor, const QORListValQORBaseUnknown_var& handles) {
  return actor && actor->setSelection(handles) == kDone && actor->Initialization() == kDone;
}

QORIPLMNavOccurrence_var RootOfOccurrenceElement(QORPathElement* path) {
  if (!path) return nullptr;
  const QORIPLMNavOccurrence_var occurrence(path->FindElement(IID_QORIPLMNavOccurrence).get());
  return QORPLMNavHelpers::GetRootOccurrence(occurrence.get());
}

// Synchronises each root once. S_OK, or the first failure (the occurrence
// limit's code when a tree cannot hold the edit, E_OUTOFMEMORY): the command
// then takes the edit out.
HRESULT SynchronizeRoots(const std::vector<QORIPLMNavOccurrence_var>& roots) {
  HRESULT result = S_OK;
  std::vector<QORBaseUnknown*> done;
  for (const QORIPLMNavOccurrence_var& root : roots) {
    if (!root) continue;
    QORBaseUnknown* impl = root->GetImpl();
    if (std::find(done.begin(), done.end(), impl) != done.end()) continue;
    done.push_back(impl);
    OrrinAuthoringHelper helper;
    if (const HRESULT hr = helper.Synchronize(root.get()); FAILED(hr) && SUCCEEDED(result)) result = hr;
  }
  return result;
}

// The roots after a paste: one per target, from the selection path at the
// same position, when that path starts at an occurrence. A path that starts
// elsewhere stands for no occurrence structure of the session.
HRESULT SynchronizeAfterPaste(const std::vector<QORPathElement*>& selections,
                              const std::vector<QORPathElement*>& targets) {
  std::vector<QORIPLMNavOccurrence_var> roots;
  for (size_t i = 0; i < targets.size() && i < selections.size(); ++i) {
    QORPathElement* path = selections[i];
    if (!path) continue;
    const QORPathElement_var walk = path->Clone();
    if (!walk) continue;
    walk->InitToTopElement();
    const QORBaseUnknown_var top = walk->NextChildElement();
    if (!QORIPLMNavOccurrence_var(top.get()) && !QORIPLMNavRepOccurrence_var(top.get())) continue;
    roots.push_back(RootOfOccurrenceElement(path));
  }
  return SynchronizeRoots(roots);
}

}  // namespace

HRESULT OrrinAuthCCPServices::CopyPaste(const std::vector<QORPathElement*>& selections,
                                        const std::vector<QORPathElement*>& targets,
                                        OrrinSessionErrorMgr* errors, bool /*flag*/) {
  try {
    const QORListValQORBaseUnknown_var selectionHandles = Handles(selections);
    const QORListValQORBaseUnknown_var targetHandles = Handles(targets);

    const QORCCP_Actor_var copier = NewActor();
    const bool copied =
        Prepare(copier.get(), selectionHandles) && copier->CanCopy() == kDone && copier->Copy() == kDone;
    const QORCCP_Actor_var paster = NewActor();
    if (!copied || !Prepare(paster.get(), targetHandles)) return E_INVALIDARG;
    const int canPaste = paster->CanPaste();
    if (canPaste == 0) return RecordRefusal(errors);
    if (canPaste != kDone || paster->Paste(targetHandles) != kDone) return E_INVALIDARG;
    return SynchronizeAfterPaste(selections, targets);
  } catch (const std::bad_alloc&) {
    return E_INVALIDARG;
  }
}

HRESULT OrrinAuthCCPServices::CutPaste(const std::vector<QORPathElement*>& selections,
                                       const std::vector<QORPathElement*>& targets,
                                       OrrinSessionErrorMgr* errors, bool /*flag*/) {
  try {
    const QORListValQORBaseUnknown_var selectionHandles = Handles(selections);
    const QORListValQORBaseUnknown_var targetHandles = Handles(targets);

    const QORCCP_Actor_var copier = NewActor();
    if (!Prepare(copier.get(), selectionHandles) || copier->CanCopy() != kDone) return E_INVALIDARG;
    const int canCut = copier->CanCut(0);
    if (canCut == 0) return RecordRefusal(errors);
    if (canCut != kDone || copier->Copy() != kDone) return E_INVALIDARG;

    const QORCCP_Actor_var paster = NewActor();
    if (!Prepare(paster.get(), targetHandles)) return E_INVALIDARG;
    const int canPaste = paster->CanPaste();
    if (canPaste == 0) return RecordRefusal(errors);
    if (canPaste != kDone || paster->Paste(targetHandles) != kDone) return E_INVALIDARG;

    // The paste is done; a refusal of the cut now leaves the copy in place.
    const QORCCP_Actor_var cutter = NewActor();
    if (!Prepare(cutter.get(), selectionHandles) || cutter->CanCut(0) != kDone || cutter->Cut() != kDone)
      return E_INVALIDARG;
    return SynchronizeAfterPaste(selections, targets);
  } catch (const std::bad_alloc&) {
    return E_INVALIDARG;
  }
}

HRESULT OrrinAuthCCPServices::Delete(const std::vector<QORPathElement*>& selections,
                                     OrrinSessionErrorMgr* errors, bool /*flag*/) {
  try {
    const QORCCP_Actor_var cutter = NewActor();
    if (!Prepare(cutter.get(), Handles(selections))) return E_INVALIDARG;
    const int canCut = cutter->CanCut(0);
    if (canCut == 0) return RecordRefusal(errors);
    if (canCut != kDone || cutter->Cut() != kDone) return E_INVALIDARG;
    std::vector<QORIPLMNavOccurrence_var> roots;
    for (QORPathElement* path : selections) roots.push_back(RootOfOccurrenceElement(path));
    return SynchronizeRoots(roots);
  } catch (const std::bad_alloc&) {
    return E_INVALIDARG;
  }
}
