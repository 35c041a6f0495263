/*
 * Walks the structure below the given roots depth first, on its own stack, and collects the
 * instances and representation instances that target the wanted entity. Matches are appended to
 * the caller's list, which is not cleared first.
 */
#include "QORPLMNavServices.h"

#include <new>
#include <set>

#include "QORPLMComponentImpl.h"

HRESULT QORPLMNavServices::ListInstancesOfRefUnder(const std::vector<QORIPLMNavReference_var>& roots,
                                                   QORIPLMNavEntity* entity,
                                                   std::vector<QORBaseUnknown_var>& instances) {
  const QORPLMComponentCore* wanted = entity ? QORPLMCoreOf(entity) : nullptr;
  if (!wanted) return E_INVALIDARG;
  try {
    std::vector<QORPLMReferenceImpl*> pending;
    // Pushed in reverse so that the first root is popped first: roots A, B give the stack B, A.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
      if (auto* root = QORPLMImplOf<QORPLMReferenceImpl>(it->get())) pending.push_back(root);
    }
    std::set<QORPLMReferenceImpl*> seen;
    while (!pending.empty()) {
      QORPLMReferenceImpl* current = pending.back();
      pending.pop_back();
      // A reference reached by two paths is expanded once, so its instances are not listed twice
      // and a cycle ends.
      if (!seen.insert(current).second) continue;
      for (const auto& repInstance : current->RepInstances()) {
        if (!repInstance->IsRemoved() && repInstance->Target() == wanted)
          instances.emplace_back(static_cast<QORIPLMNavRepInstance*>(repInstance.get()));
      }
      std::vector<QORPLMReferenceImpl*> children;
      for (const auto& instance : current->Instances()) {
        if (instance->IsRemoved()) continue;
        if (instance->Target() == wanted)
          instances.emplace_back(static_cast<QORIPLMNavInstance*>(instance.get()));
        if (instance->Target()) children.push_back(instance->Target());
      }
      pending.insert(pending.end(), children.rbegin(), children.rend());
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}
