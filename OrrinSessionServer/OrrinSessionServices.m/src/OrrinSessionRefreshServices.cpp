#include "OrrinSessionRefreshServices.h"

#include <algorithm>
#include <string>

#include "OrrinEngOpenSaveServices.h"
#include "OrrinISessionServerManager.h"
#include "OrrinSessionErrorMgr.h"
#include "OrrinSessionHelper.h"
#include "QORAuthEditorHelper.h"
#include "QORIPLMNavInstance.h"
#include "QORIPLMNavOccurrence.h"
#include "QORIPLMNavReference.h"
#include "QORIPLMNavRepInstance.h"
#include "QORIPLMNavRepReference.h"
#include "QORListPtrQORIPLMComponent.h"
#include "QOROmbLifeCycleRootsBag.h"
#include "QORPLMOccurrenceIndex.h"
#include "QORPLMOccurrenceWrapper.h"
#include "QORPLMRefreshServices.h"
#include "QORRootOccurrenceMgr.h"

namespace {

// Releases the proposals of a status query.
struct ProposalsHolder {
  QORPLMRefreshProposals* proposals = nullptr;
  ~ProposalsHolder() {
    if (proposals) proposals->Release();
  }
};

// Per selection, the instance behind its leaf (when there is one), then the
// reference behind it, as a reference or else as a representation reference.
void CollectComponents(const std::vector<QORPathElement_var>& selections,
                       QORListPtrQORIPLMComponent& components) {
  for (const QORPathElement_var& path : selections) {
    if (!path) continue;
    const QORBaseUnknown_var leaf = path->GetElement(path->GetSize());
    if (!leaf) continue;
    QORBaseUnknown_var instance;
    if (SUCCEEDED(QORAuthEditorHelper::GetInstance(leaf, instance)) && instance) {
      if (const QORIPLMComponent_var component{instance.get()}) components.Append(component.get());
    }
    QORIPLMNavReference_var reference;
    if (SUCCEEDED(QORAuthEditorHelper::GetReference(leaf, reference.put_void(), IID_QORIPLMNavReference)) &&
        reference) {
      components.Append(reference.get());
      continue;
    }
    QORIPLMNavRepReference_var repReference;
    if (SUCCEEDED(
            QORAuthEditorHelper::GetReference(leaf, repReference.put_void(), IID_QORIPLMNavRepReference)) &&
        repReference)
      components.Append(repReference.get());
  }
}

// The first root of the session's main roots bag as a reference; null when
// there is none.
QORIPLMNavReference_var SessionRoot() {
  OrrinISessionServerManager_var manager;
  if (FAILED(OrrinSessionHelper::GetOrrinISessionServerManager(*manager.put()))) return nullptr;
  const std::vector<QORBaseUnknown_var> roots = manager->GetRootsBag()->List();
  if (roots.empty()) return nullptr;
  return QORIPLMNavReference_var(roots.front().get());
}

// The oldest root occurrence of root that exists (the one the client's
// scene shows), or a new one for the caller to hold.
QORIPLMNavOccurrence_var RootOccurrenceOf(QORIPLMNavReference* root) {
  if (!root) return nullptr;
  std::vector<QORIPLMNavOccurrence_var> existing;
  if (SUCCEEDED(QORRootOccurrenceMgr::GetRootOccList(root, 1, existing)) && !existing.empty())
    return existing.front();
  QORIPLMNavOccurrence_var made;
  if (FAILED(QORRootOccurrenceMgr::CreateAndUnfold(root, *made.put()))) return nullptr;
  return made;
}

const char* StatusText(int status) {
  switch (status) {
    case QORPLMUnchangedInDatabase:
      return "UnchangedInDatabase";
    case QORPLMModifiedInDatabaseAndNotInSession:
      return "ModifiedInDatabaseAndNotInSession";
    case QORPLMModifiedInDatabaseAndInSession:
      return "ModifiedInDatabaseAndInSession";
    case QORPLMDeletedInDatabase:
      return "DeletedInDatabase";
    default:
      return nullptr;
  }
}

}  // namespace

HRESULT OrrinSessionRefreshServices::GetRefreshStatus(std::vector<QORPathElement_var> selections,
                                                      bool expandAll, OrrinSessionErrorMgr* errors,
                                                      std::vector<QORUnicodeString>& refreshStatus,
                                                      std::vector<QORPathElement_var>& objectsToRefresh,
                                                      std::vector<QORUnicodeString>& physicalIds) {
  QORListPtrQORIPLMComponent components;
  CollectComponents(selections, components);
  std::vector<int> statuses;
  ProposalsHolder proposals;
  HRESULT r = QORPLMRefreshServices::getConcurrentEngineeringStatus(components, statuses, proposals.proposals,
                                                                    expandAll);
  if (FAILED(r)) return r;
  if (static_cast<int>(statuses.size()) != components.Size()) return E_FAIL;

  // The occurrences are looked for under the root occurrence that the
  // client's scene shows; when there is none, one made here lives until the
  // paths (which hold it) are built. Its tree is walked once, when the first
  // component asks, whatever the number of components.
  const QORIPLMNavOccurrence_var rootOccurrence = RootOccurrenceOf(SessionRoot().get());
  QORPLMOccurrenceIndex index;
  const QORPLMOccurrenceIndex* underRoot = nullptr;
  bool indexed = false;
  const size_t mostElements = QORPLMMaxOccurrences();
  size_t elements = 0;
  for (int i = 1; i <= static_cast<int>(statuses.size()); ++i) {
    const int status = statuses[static_cast<size_t>(i - 1)];
    if (status == QORPLMExistInDatabaseNotInSession) {
      QORUnicodeString id;
      if (SUCCEEDED(OrrinEngOpenSaveServices::GetPhysicalId(components[i], id))) physicalIds.push_back(id);
      continue;
    }
    const char* text = StatusText(status);
    if (!text) continue;
    if (!indexed) {
      indexed = true;
      if (rootOccurrence && SUCCEEDED(index.Build(rootOccurrence.get()))) underRoot = &index;
    }
    QORBaseUnknown_var component(components[i]);
    QORListValQORBaseUnknown_var occurrences;
    GetRelatedOccAndRepOccFromPLMComponent(component, underRoot, occurrences);
    for (const QORBaseUnknown_var& occurrence : occurrences) {
      QORPathElement_var path = BuildPathElement(occurrence);
      if (!path) continue;
      elements += static_cast<size_t>(std::max(path->GetSize(), 1));
      if (elements > mostElements) {
        objectsToRefresh.clear();
        refreshStatus.clear();
        physicalIds.clear();
        if (errors)
          errors->AddError(0, QORString(), "AnswerTooLarge",
                           QORUnicodeString("The answer would name its occurrences with more than " +
                                            std::to_string(mostElements) + " path elements"),
                           QORUnicodeString());
        return E_OUTOFMEMORY;
      }
      objectsToRefresh.push_back(std::move(path));
      refreshStatus.emplace_back(text);
    }
  }
  return r;
}

HRESULT OrrinSessionRefreshServices::Refresh(std::vector<QORPathElement_var> selections, bool expandAll) {
  QORListPtrQORIPLMComponent components;
  CollectComponents(selections, components);
  std::vector<int> statuses;
  ProposalsHolder proposals;
  HRESULT r = QORPLMRefreshServices::getConcurrentEngineeringStatus(components, statuses, proposals.proposals,
                                                                    expandAll);
  if (proposals.proposals) r = QORPLMRefreshServices::PerformRefresh(proposals.proposals);
  return r;
}

HRESULT OrrinSessionRefreshServices::GetRelatedOccAndRepOccFromPLMComponent(
    QORBaseUnknown_var& component, const QORPLMOccurrenceIndex* underRoot,
    QORListValQORBaseUnknown_var& occurrences) {
  const QORIPLMComponent_var given{component.get()};
  if (!given) return E_FAIL;
  QORIAdpPLMIdentificator_var identifier;
  if (FAILED(given->GetAdpID(*identifier.put())) || !identifier) return E_FAIL;
  QORUnicodeString physicalId;
  if (FAILED(OrrinEngOpenSaveServices::GetPhysicalId(identifier.get(), physicalId))) return E_FAIL;
  QORIPLMComponent_var loaded;
  if (FAILED(OrrinEngOpenSaveServices::SearchComponentInSession(physicalId, IID_QORIPLMComponent,
                                                                loaded.put_void())) ||
      !loaded)
    return E_FAIL;

  const size_t before = occurrences.size();
  HRESULT r = S_OK;
  if (underRoot) {
    if (QORIPLMNavReference_var(loaded.get()) || QORIPLMNavInstance_var(loaded.get()))
      r = underRoot->ListOccurrences(loaded.get(), occurrences);
    else if (QORIPLMNavRepReference_var(loaded.get()) || QORIPLMNavRepInstance_var(loaded.get()))
      r = underRoot->ListRepOccurrences(loaded.get(), occurrences);
  }
  return occurrences.size() > before ? S_OK : r;
}

QORPathElement_var OrrinSessionRefreshServices::BuildPathElement(const QORBaseUnknown_var& occurrence) {
  if (!occurrence) return nullptr;
  QORPathElement_var path;
  if (const QORIPLMNavOccurrence_var navOccurrence{occurrence.get()}) {
    const QORPLMOccurrenceWrapper wrapper(navOccurrence.get());
    QORIBuildPath_var builder;
    if (SUCCEEDED(wrapper.GetPLMNavOccurrenceObject(IID_QORIBuildPath, builder.put_void())) && builder)
      builder->BuildPathElement(nullptr, *path.put());
  } else if (const QORIBuildPath_var builder{QORIPLMNavRepOccurrence_var(occurrence.get()).get()}) {
    builder->BuildPathElement(nullptr, *path.put());
  } else if (const QORIPLMNavRepInstance_var repInstance{occurrence.get()}) {
    path.attach(new QORPathElement());
    if (FAILED(path->AddChildElement(repInstance->GetImpl()))) path = nullptr;
  }
  return path;
}
