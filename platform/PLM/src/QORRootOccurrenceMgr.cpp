#include "QORRootOccurrenceMgr.h"

#include <new>

#include "QORPLMOccurrenceImpl.h"
#include "QORPLMSessionSpace.h"

HRESULT QORRootOccurrenceMgr::GetRootOccList(QORIPLMNavReference* reference, int /*mode*/,
                                             std::vector<QORIPLMNavOccurrence_var>& rootOccurrences) {
  QORPLMReferenceImpl* impl = QORPLMImplOf<QORPLMReferenceImpl>(reference);
  if (!impl) return E_FAIL;
  QORPLMSessionSpace* space = impl->Space();
  if (!space) return S_OK;
  try {
    for (QORPLMOccurrenceImpl* root : space->RootOccurrences()) {
      if (root->Reference() != impl) continue;
      QORIPLMNavOccurrence_var held;
      held.attach(QORPLMHandOut<QORIPLMNavOccurrence>(root));
      rootOccurrences.push_back(std::move(held));
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT QORRootOccurrenceMgr::CreateAndUnfold(QORIPLMNavReference* reference, QORIPLMNavOccurrence*& root,
                                              void* reserved) {
  root = nullptr;
  if (reserved) return E_INVALIDARG;
  QORPLMReferenceImpl* impl = QORPLMImplOf<QORPLMReferenceImpl>(reference);
  if (!impl || impl->IsRemoved() || !impl->Space()) return E_FAIL;
  try {
    QORPLMRef<QORPLMOccurrenceImpl> made = QORPLMOccurrenceImpl::MakeRoot(impl, impl->Space());
    RETURN_IF_FAILED(made->Unfold());
    root = made.release();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

namespace {

HRESULT ResolveFirst(QORPLMSessionSpace& space, const QORPLMPhysicalId& id, bool alone,
                     QORPLMOccurrenceImpl*& occurrence, QORBaseUnknown_var& element) {
  QORPLMComponentCore* core = space.Find(id);
  if (!core) return E_FAIL;
  auto* reference = dynamic_cast<QORPLMReferenceImpl*>(core);
  if (!reference) {
    if (!alone) return E_FAIL;
    element = QORBaseUnknown_var(core->Component());
    return S_OK;
  }
  std::vector<QORIPLMNavOccurrence_var> roots;
  RETURN_IF_FAILED(QORRootOccurrenceMgr::GetRootOccList(reference, 1, roots));
  QORIPLMNavOccurrence_var root;
  if (!roots.empty()) {
    root = roots.front();
  } else {
    RETURN_IF_FAILED(QORRootOccurrenceMgr::CreateAndUnfold(reference, *root.put()));
  }
  occurrence = static_cast<QORPLMOccurrenceImpl*>(root.get());
  element = QORBaseUnknown_var(root.get());
  return S_OK;
}

}  // namespace

HRESULT QORRootOccurrenceMgr::ResolveIdPath(const std::vector<QORUnicodeString>& idPath,
                                            QORPathElement*& path) {
  path = nullptr;
  if (idPath.empty()) return E_INVALIDARG;
  QORPLMSessionSpace* space = nullptr;
  RETURN_IF_FAILED(QORPLMSessionSpace::Current(space));
  try {
    std::vector<QORPLMPhysicalId> ids(idPath.size());
    for (size_t i = 0; i < idPath.size(); ++i) {
      if (FAILED(QORPLMPhysicalId::Parse(idPath[i].str(), ids[i]))) return E_FAIL;
    }
    QORPathElement_var made;
    made.attach(new QORPathElement());
    QORPLMOccurrenceImpl* current = nullptr;
    QORBaseUnknown_var element;
    RETURN_IF_FAILED(ResolveFirst(*space, ids[0], ids.size() == 1, current, element));
    RETURN_IF_FAILED(made->AddChildElement(element.get()));
    for (size_t i = 1; i < ids.size(); ++i) {
      // Each id is one step down; a representation occurrence ends the path.
      if (!current) return E_FAIL;
      // Unchanged children are not walked again, and are found by their id:
      // a command's many selections under one owner cost each a constant time.
      RETURN_IF_FAILED(current->Synchronize());
      const QORPLMOccurrenceImpl::ChildFound child = current->FindChild(ids[i]);
      QORBaseUnknown* found = nullptr;
      if (child.occurrence)
        found = static_cast<QORIPLMNavOccurrence*>(child.occurrence);
      else if (child.repOccurrence)
        found = static_cast<QORIPLMNavRepOccurrence*>(child.repOccurrence);
      if (!found) return E_FAIL;
      RETURN_IF_FAILED(made->AddChildElement(found));
      current = child.occurrence;
    }
    path = made.release();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}
