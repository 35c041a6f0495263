/*
 * Reads and sets the position of a selected occurrence, and the frozen state of the instances
 * behind a list of paths. Positions go through the occurrence's movable interfaces, absolute
 * without a context and relative to the context's occurrence with one, while freezing goes through
 * the instance. Both setters make their checks before the first change. After a change they
 * synchronize, either the moved occurrence or the roots of the given paths.
 */
#include "OrrinEngPositionServices.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "OrrinEngCoreModelHelper.h"
#include "OrrinEngPlacement.h"
#include "OrrinSessionErrorMgr.h"
#include "PLMIFreeze3DPositionedObject.h"
#include "QORIMovable.h"
#include "QORIMovablePrdOccDelegationAccess.h"
#include "QORIPLMNavInstance.h"
#include "QORIPLMNavOccurrence.h"
#include "QORInternalError.h"
#include "QORPLMEditabilityServices.h"
#include "QORPathElement.h"

namespace {

// The delegated setters change the instance's position in the session.
constexpr int kSessionMode = 1;

QORIPLMNavOccurrence_var OccurrenceOf(const QORPathElement* path) {
  return path ? QORIPLMNavOccurrence_var(path->FindElement(IID_QORIPLMNavOccurrence).get()) : nullptr;
}

// The freeze state of the path's instance; null when the path has no
// occurrence, the occurrence no instance or the instance no freeze state.
PLMIFreeze3DPositionedObject_var FreezeOf(const QORPathElement* path) {
  const QORIPLMNavOccurrence_var occurrence = OccurrenceOf(path);
  if (!occurrence) return nullptr;
  // A failed query that still gave an instance is used.
  QORIPLMNavInstance_var instance;
  occurrence->GetInstance(*instance.put());
  return PLMIFreeze3DPositionedObject_var(instance.get());
}

// The pointer is not tested here: callers pass only states they have already found to be non-null.
HRESULT ChangeFreeze(PLMIFreeze3DPositionedObject* freeze, bool frozen) {
  return frozen ? freeze->Freeze() : freeze->Unfreeze();
}

}  // namespace

// A selection or a given context without an occurrence answers E_INVALIDARG, and one that is not
// movable E_FAIL. In these cases position is left as it was.
HRESULT OrrinEngPositionServices::GetPosition(QORMathTransformation& position, QORPathElement* selection,
                                              QORPathElement* context) {
  const QORIPLMNavOccurrence_var occurrence = OccurrenceOf(selection);
  if (!occurrence) return E_INVALIDARG;
  const QORIMovable_var movable(occurrence.get());
  if (!movable) return E_FAIL;
  if (!context) return movable->GetAbsPosition(position);

  const QORIPLMNavOccurrence_var contextOccurrence = OccurrenceOf(context);
  if (!contextOccurrence) return E_INVALIDARG;
  const QORIMovable_var contextMovable(contextOccurrence.get());
  if (!contextMovable) return E_FAIL;
  int failed = 0;
  // The call returns a transformation even when it fails and reports the failure through the flag.
  // The result is therefore held apart and copied to the caller only after the flag was tested.
  const QORMathTransformation relative = movable->GetPosition(contextMovable.get(), failed, true);
  // What comes back when the frame cannot be computed is no position.
  if (failed) return E_FAIL;
  position = relative;
  return S_OK;
}

// Runs its checks from cheap to costly: the placement, the occurrence, its movable interface, its
// instance, then editability. The context is resolved last, still before either setter is called,
// so an unusable context leaves the position unchanged.
HRESULT OrrinEngPositionServices::SetPosition(QORPathElement* selection,
                                              const QORMathTransformation& position,
                                              QORPathElement* context) {
  // Refused before anything is looked at: nothing beneath could be placed in it.
  if (!OrrinEngIsPlacement(position)) return E_INVALIDARG;
  const QORIPLMNavOccurrence_var occurrence = OccurrenceOf(selection);
  if (!occurrence) return E_INVALIDARG;
  // Only asks whether the occurrence is movable; the move itself goes through the delegation
  // access below.
  if (!QORIMovable_var(occurrence.get())) return E_FAIL;
  QORIPLMNavInstance_var instance;
  if (FAILED(occurrence->GetInstance(*instance.put())) || !instance) return E_FAIL;
  try {
    std::vector<bool> editable;
    // Editability belongs to the instance, since setting the occurrence's position changes the
    // instance's. Anything but S_OK refuses the move.
    if (QORPLMEditabilityServices::GetEditabilityStatus({QORBaseUnknown_var(instance.get())}, editable,
                                                        nullptr) != S_OK)
      return E_FAIL;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  // Movable occurrences always offer it; without it there is no way to move.
  const QORIMovablePrdOccDelegationAccess_var delegation(occurrence.get());
  if (!delegation) return E_FAIL;

  HRESULT hr = S_OK;
  if (context) {
    const QORIPLMNavOccurrence_var contextOccurrence = OccurrenceOf(context);
    if (!contextOccurrence) return E_INVALIDARG;
    const QORIMovable_var contextMovable(contextOccurrence.get());
    if (!contextMovable) return E_FAIL;
    hr = delegation->SetPosition(position, contextMovable.get(), kSessionMode);
  } else {
    hr = delegation->SetAbsPosition(position, kSessionMode);
  }
  if (FAILED(hr)) return hr;
  OrrinEngCoreModelHelper helper;
  return helper.Synchronize(occurrence.get());
}

// States are appended in path order, and a path that cannot be read is passed over. The states
// match the paths by index only on S_OK: three paths with the second unreadable add two states and
// answer E_FAIL.
HRESULT OrrinEngPositionServices::GetFreezePosition(std::vector<bool>& states,
                                                    std::vector<QORPathElement*> paths) {
  if (paths.empty()) return E_INVALIDARG;
  size_t read = 0;
  try {
    for (QORPathElement* path : paths) {
      const PLMIFreeze3DPositionedObject_var freeze = FreezeOf(path);
      uint8_t frozen = 0;
      if (!freeze || FAILED(freeze->IsFrozen(frozen))) continue;
      states.push_back(frozen != 0);
      ++read;
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return read == paths.size() ? S_OK : E_FAIL;
}

// Works in two passes, first collecting every freeze state and root, then changing. The wanted
// list may be longer than the paths; its surplus is ignored. A path already in its wanted state is
// noted in errors, if given, and does not fail the call.
HRESULT OrrinEngPositionServices::SetFreezePosition(std::vector<QORPathElement*> paths,
                                                    std::vector<bool> wanted, OrrinSessionErrorMgr* errors) {
  // Each path needs its wanted state: none is made up.
  if (paths.empty() || wanted.size() < paths.size()) return E_INVALIDARG;
  try {
    // Every path is checked before anything changes, so that a path that
    // cannot be frozen leaves the others as they were.
    std::vector<PLMIFreeze3DPositionedObject_var> freezes;
    std::vector<QORIPLMNavOccurrence_var> roots;
    OrrinEngCoreModelHelper helper;
    for (QORPathElement* path : paths) {
      PLMIFreeze3DPositionedObject_var freeze = FreezeOf(path);
      uint8_t frozen = 0;
      if (!freeze || FAILED(freeze->IsFrozen(frozen))) return E_FAIL;
      freezes.push_back(std::move(freeze));
      QORIPLMNavOccurrence_var root;
      // Each root is kept once, by pointer, so that many paths under one root cost one
      // synchronization. A path whose root is not found can still be frozen, but adds nothing to
      // synchronize.
      if (SUCCEEDED(helper.GetRootOccurrence(path, *root.put())) && root &&
          std::none_of(roots.begin(), roots.end(),
                       [&](const QORIPLMNavOccurrence_var& r) { return r.get() == root.get(); }))
        roots.push_back(std::move(root));
    }

    std::vector<size_t> changed;
    for (size_t i = 0; i < freezes.size(); ++i) {
      uint8_t frozen = 0;
      // Read again because an earlier turn of this loop may have changed it: with the same path
      // given twice and true wanted, the second turn finds it frozen already.
      HRESULT hr = freezes[i]->IsFrozen(frozen);
      if (SUCCEEDED(hr) && (frozen != 0) == wanted[i]) {
        if (errors) {
          const QORString noCatalog;
          FreezeError(errors, 0, noCatalog, "AlreadyFreezedOrUnFreezed");
        }
        continue;
      }
      if (SUCCEEDED(hr)) hr = ChangeFreeze(freezes[i].get(), wanted[i]);
      // Entries in changed were in the opposite state before, so the reverse of wanted restores
      // them, last change first. With two paths to freeze and the second failing, the first is
      // unfrozen again. Paths that needed no change are not in the list and stay untouched.
      if (FAILED(hr)) {
        // Put back what this call changed.
        for (auto it = changed.rbegin(); it != changed.rend(); ++it)
          ChangeFreeze(freezes[*it].get(), !wanted[*it]);
        return E_FAIL;
      }
      changed.push_back(i);
    }

    HRESULT hr = S_OK;
    // Every root is synchronized even after one fails. The failure bit of an HRESULT survives the
    // OR, so the combined result is tested with FAILED and not compared with a single code.
    for (const QORIPLMNavOccurrence_var& root : roots) hr |= helper.Synchronize(root.get());
    return hr;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

// Adds one catalog message to the session's errors. Without an error manager it answers E_FAIL, so
// callers test the manager first when a missing one is acceptable.
HRESULT OrrinEngPositionServices::FreezeError(OrrinSessionErrorMgr* errors, int /*unused*/,
                                              const QORString& catalog, const QORString& msgId) {
  if (!errors) return E_FAIL;
  QORError_var error;
  try {
    error.attach(new QORInternalError(msgId, catalog));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return errors->AddError(error.get(), QORUnicodeString());
}
