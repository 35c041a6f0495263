/*
 * Writes the unsaved changes of a set of components to the store as one batch, then brings the
 * in-memory objects in line with what was written. Save gathers the objects reachable from the
 * given components, sorts the changed ones by state into created, modified and removed entries,
 * and hands these to the store of the repository they share. Objects are altered only after the
 * store reports success; a refusal or error goes to the monitor and its code to the caller. After
 * a success, new sibling orders are applied first, then each object is marked saved, and removed
 * ones are let go last.
 */
#include "QORPLMProtectedSaver.h"

#include <new>
#include <unordered_map>
#include <unordered_set>

#include "QORPLMComponentImpl.h"
#include "QORPLMErrors.h"

namespace {

// Every object that a save of the given components covers: each component,
// and below a reference what it aggregates (removed instances included) and
// what its instances instantiate.
HRESULT Collect(const QORListPtrQORIPLMComponent& components, std::vector<QORPLMComponentCore*>& out) {
  // An explicit stack replaces recursion, so a deep structure cannot exhaust the call stack. The
  // pointers are borrowed: no reference is taken here.
  std::unordered_set<QORPLMComponentCore*> seen;
  std::vector<QORPLMComponentCore*> pending;
  // This list counts from 1, hence the inclusive upper bound.
  for (int i = 1; i <= components.Size(); ++i) {
    QORPLMComponentCore* core = QORPLMCoreOf(components[i]);
    if (!core) return E_INVALIDARG;
    pending.push_back(core);
  }
  while (!pending.empty()) {
    QORPLMComponentCore* core = pending.back();
    pending.pop_back();
    // Duplicates are dropped when popped, not when pushed. If two instances instantiate the same
    // reference, it is pushed twice but enters out once, so the batch gets one row for it. The
    // same test ends the walk if a structure leads back to itself.
    if (!seen.insert(core).second) continue;
    out.push_back(core);
    if (auto* reference = dynamic_cast<QORPLMReferenceImpl*>(core)) {
      for (const auto& rep : reference->RepReferences()) pending.push_back(rep.get());
      for (const auto& rep : reference->RepInstances()) pending.push_back(rep.get());
      for (const auto& instance : reference->Instances()) pending.push_back(instance.get());
    } else if (auto* instance = dynamic_cast<QORPLMInstanceImpl*>(core)) {
      // The walk goes down to the target and not up to the owner: saving a lone instance does not
      // bring in its owner's changes.
      if (instance->Target()) pending.push_back(instance->Target());
    } else if (auto* repInstance = dynamic_cast<QORPLMRepInstanceImpl*>(core)) {
      if (repInstance->Target()) pending.push_back(repInstance->Target());
    }
  }
  return S_OK;
}

// With all set, every attribute goes into the batch, as a new object needs; otherwise just those
// whose names are in ChangedAttributes.
void AddAttributes(const QORPLMComponentCore& core, bool all, QORPLMSaveBatch& batch) {
  for (const auto& [name, value] : core.Attributes()) {
    if (all || core.ChangedAttributes().count(name)) batch.attributes.push_back({core.Id(), name, value});
  }
}

const char* RefusalId(QORPLMRefusalReason reason) {
  switch (reason) {
    case QORPLMRefusalReason::NotEditable:
      return "NotEditable";
    case QORPLMRefusalReason::LockedByOther:
      return "LockedByOther";
    case QORPLMRefusalReason::RevisionChanged:
      return "ModifiedInDatabase";
    case QORPLMRefusalReason::NotFound:
      return "NotFoundInDatabase";
    case QORPLMRefusalReason::AlreadyExists:
      return "AlreadyExists";
    case QORPLMRefusalReason::StillUsed:
      return "StillUsed";
  }
  // Reached for a reason outside the cases above. Without a default label, the compiler can warn
  // when a new reason is not handled.
  return "SaveRefused";
}

std::string RefusalText(const QORPLMRefusal& refusal, const std::string& name) {
  // The blocking object is named only when it is a different one. A refusal blocked by the object
  // itself, or by none, gives "X is still used." with nothing in brackets.
  const std::string because = refusal.blockedBy.IsNull() || refusal.blockedBy == refusal.physicalId
                                  ? std::string()
                                  : " (because of " + refusal.blockedBy.ToString() + ")";
  switch (refusal.reason) {
    case QORPLMRefusalReason::NotEditable:
      return name + " is not editable" + because + ".";
    case QORPLMRefusalReason::LockedByOther:
      return name + " is locked by " + refusal.lockHolder + because + ".";
    case QORPLMRefusalReason::RevisionChanged:
      return name + " was saved by someone else since it was loaded.";
    case QORPLMRefusalReason::NotFound:
      return name + " no longer exists in the database" + because + ".";
    case QORPLMRefusalReason::AlreadyExists:
      return name + " already exists in the database.";
    case QORPLMRefusalReason::StillUsed:
      return name + " is still used" + because + ".";
  }
  return name + " cannot be saved.";
}

}  // namespace

QORPLMProtectedSaver::QORPLMProtectedSaver(QORIAdpErrorMonitor* monitor) : monitor_(monitor) {}

QORPLMProtectedSaver::~QORPLMProtectedSaver() = default;

HRESULT QORPLMProtectedSaver::GetErrorMonitor(QORIAdpErrorMonitor*& monitor) {
  // The temporary's reference passes to the caller, who has to release it.
  monitor = QORIAdpErrorMonitor_var(monitor_).release();
  return monitor ? S_OK : E_FAIL;
}

HRESULT QORPLMProtectedSaver::Save(const QORListPtrQORIPLMComponent& components) {
  try {
    std::vector<QORPLMComponentCore*> covered;
    RETURN_IF_FAILED(Collect(components, covered));
    QORPLMSaveBatch batch;
    std::vector<QORPLMComponentCore*> saved;
    QORPLMRepository* repository = nullptr;
    for (QORPLMComponentCore* core : covered) {
      const QORPLMComponentState state = core->State();
      if (state == QORPLMComponentState::Unchanged) continue;
      // Made and removed again before any save: the store never knew it.
      if (state == QORPLMComponentState::Removed && core->Row().revision == 0) continue;
      // One batch goes to one store, so changed objects of two repositories are rejected before
      // anything is written. Unchanged objects were skipped above and do not count.
      if (repository && core->Repository().get() != repository) return E_INVALIDARG;
      repository = core->Repository().get();
      switch (state) {
        case QORPLMComponentState::New:
          batch.created.push_back(core->Row());
          AddAttributes(*core, true, batch);
          break;
        case QORPLMComponentState::Modified:
          batch.modified.push_back(core->Row());
          AddAttributes(*core, false, batch);
          break;
        case QORPLMComponentState::Removed:
          // A removed object sends its id and the revision it holds, without row or attributes.
          batch.removed.push_back({core->Id(), core->Row().revision});
          break;
        case QORPLMComponentState::Unchanged:
          break;
      }
      saved.push_back(core);
    }
    // Must precede the connection test: with nothing to save, repository is still null. Saving
    // unchanged objects therefore succeeds even when disconnected.
    if (saved.empty()) return S_OK;
    if (!repository->IsConnected()) {
      QORPLMReport(monitor_, "NotConnected",
                   "The provider " + repository->GetProvider() + " is not connected.", QORUnicodeString(),
                   QORPLMPhysicalId());
      return E_FAIL;
    }
    std::vector<QORPLMRefusal> refused;
    std::vector<QORPLMOrderChange> renumbered;
    QORPLMStore& store = repository->GetStore();
    const HRESULT hr = store.SaveBatch(batch, repository->GetUser(), refused, &renumbered);
    if (FAILED(hr)) {
      // A refusal that lists no objects is reported as a database error below, so the monitor
      // still gets a message.
      if (hr == QOR_PLM_E_SAVE_REFUSED && !refused.empty()) {
        std::unordered_map<QORPLMPhysicalId, const QORPLMComponentCore*> byId;
        for (const QORPLMComponentCore* core : saved) byId.emplace(core->Id(), core);
        for (const QORPLMRefusal& refusal : refused) {
          const auto it = byId.find(refusal.physicalId);
          // A refusal may name an object outside this batch; its id then stands in for the display
          // name.
          const std::string name =
              it != byId.end() ? it->second->Row().displayName : refusal.physicalId.ToString();
          QORPLMReport(monitor_, RefusalId(refusal.reason), RefusalText(refusal, name),
                       QORUnicodeString(name), refusal.physicalId);
        }
      } else {
        QORPLMReport(monitor_, "DatabaseError", "The save was not written: " + store.GetLastError().message,
                     QORUnicodeString(), QORPLMPhysicalId());
      }
      return hr;
    }
    // The store wrote everything: the objects now match it. Removed objects
    // are let go last, each kept alive until all are: letting one go may
    // free what another one is held by.
    if (!renumbered.empty()) {
      // Another session's siblings came first: the objects take the orders
      // the store gave them, after those.
      std::unordered_map<QORPLMPhysicalId, int64_t> orders;
      for (const QORPLMOrderChange& change : renumbered) orders.emplace(change.physicalId, change.order);
      for (QORPLMComponentCore* core : saved) {
        if (const auto it = orders.find(core->Id()); it != orders.end())
          core->MutableRow().order = it->second;
      }
      // Called once, after all the new orders are set, so that no sibling still has its old one.
      QORPLMComponentCore::SiblingOrdersChanged();
    }
    std::vector<QORIPLMComponent_var> removed;
    for (QORPLMComponentCore* core : saved) {
      core->CommitSaved();
      // Asked after CommitSaved, which therefore has to leave a removed object recognisable as
      // removed.
      if (core->IsRemoved()) removed.emplace_back(core->Component());
    }
    for (const QORIPLMComponent_var& component : removed) {
      QORPLMComponentCore* core = QORPLMCoreOf(component.get());
      // An owned instance is let go through its owner, which still lists it; anything without such
      // an owner, references included, is detached from the space directly.
      if (auto* instance = dynamic_cast<QORPLMInstanceImpl*>(core); instance && instance->Owner()) {
        instance->Owner()->Drop(instance);
      } else if (auto* repInstance = dynamic_cast<QORPLMRepInstanceImpl*>(core);
                 repInstance && repInstance->Owner()) {
        // Kept, it would be removed again by the next save.
        repInstance->Owner()->Drop(repInstance);
      } else {
        core->DetachFromSpace();
      }
    }
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}
