// Refresh of the session against the database: statuses compare the
// revision each loaded object was loaded at with the one the store holds now.
#include "QORPLMRefreshServices.h"

#include <map>
#include <new>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "QORPLMComponentImpl.h"
#include "QORPLMIdentificationServices.h"
#include "QORPLMOccurrenceImpl.h"
#include "QORPLMProtectedOpener.h"
#include "QORPLMSessionSpace.h"

int QORPLMRefreshProposals::Size() const { return static_cast<int>(components_.size()); }

QORIPLMComponent* QORPLMRefreshProposals::GetComponent(int index) const {
  return index < 1 || index > Size() ? nullptr : components_[static_cast<size_t>(index - 1)].get();
}

int QORPLMRefreshProposals::GetStatus(int index) const {
  return index < 1 || index > Size() ? -1 : statuses_[static_cast<size_t>(index - 1)];
}

namespace {

// An object of the database that the session has not loaded: it names
// itself and tells what it is, and refuses everything else.
class QORPLMDatabaseComponent final : public QORIPLMComponent {
 public:
  QORPLMDatabaseComponent(QORPLMComponentRow row, std::shared_ptr<QORPLMRepository> repository)
      : row_(std::move(row)), repository_(std::move(repository)) {}

  const QORPLMComponentRow& Row() const { return row_; }
  const std::shared_ptr<QORPLMRepository>& Repository() const { return repository_; }

  HRESULT GetObjectId(QORUnicodeString& id) override {
    id = QORUnicodeString(row_.physicalId.ToString());
    return S_OK;
  }
  HRESULT GetAdpID(QORIAdpPLMIdentificator*& identifier) override {
    return QORPLMIdentificationServices::CreateIdentifier(row_.physicalId, identifier);
  }
  QORPLMPhysicalId GetPhysicalId() override { return row_.physicalId; }
  QORPLMComponentKind GetComponentKind() override { return row_.kind; }
  QORPLMComponentState GetState() override { return QORPLMComponentState::Unchanged; }
  QORString GetKnowledgeType() override { return QORString(row_.knowledgeType); }
  QORUnicodeString GetDisplayName() override { return QORUnicodeString(row_.displayName); }
  HRESULT SetDisplayName(const QORUnicodeString&) override { return E_FAIL; }
  int64_t GetLoadedRevision() override { return 0; }
  HRESULT GetAttribute(const QORString&, QORPLMValue&) override { return E_FAIL; }
  HRESULT SetAttribute(const QORString&, const QORPLMValue&) override { return E_FAIL; }

 protected:
  ~QORPLMDatabaseComponent() override = default;
  void* QueryOwnInterface(const IID& iid) override {
    if (iid == IID_QORIPLMComponent) return static_cast<QORIPLMComponent*>(this);
    if (iid == IID_QORIObjectIdentity) return static_cast<QORIObjectIdentity*>(this);
    return QORIPLMComponent::QueryOwnInterface(iid);
  }

 private:
  QORPLMComponentRow row_;
  std::shared_ptr<QORPLMRepository> repository_;
};

QORPLMDatabaseComponent* DatabaseComponentOf(QORIPLMComponent* component) {
  return component ? dynamic_cast<QORPLMDatabaseComponent*>(component->GetImpl()) : nullptr;
}

// The stored row of id: S_OK and found true, S_OK and found false when the
// store has no live row of it, or the store's failure code.
HRESULT ReadStored(QORPLMStore& store, const QORPLMPhysicalId& id, QORPLMComponentRow& row, bool& found) {
  found = false;
  const HRESULT hr = store.ReadComponent(id, row);
  if (hr == QOR_PLM_E_NOT_FOUND) return S_OK;
  RETURN_IF_FAILED(hr);
  found = !row.deleted;
  return S_OK;
}

int StatusOf(const QORPLMComponentCore& core, const QORPLMComponentRow* stored) {
  // Made in the session: the database has nothing of it to compare with.
  if (core.State() == QORPLMComponentState::New) return QORPLMUnchangedInDatabase;
  if (!stored) return QORPLMDeletedInDatabase;
  if (stored->revision == core.Row().revision) return QORPLMUnchangedInDatabase;
  return core.State() == QORPLMComponentState::Unchanged ? QORPLMModifiedInDatabaseAndNotInSession
                                                         : QORPLMModifiedInDatabaseAndInSession;
}

// Everything loaded below a reference: what it aggregates (removed instances
// included) and, down the instances, what they instantiate.
void LoadedBelow(QORPLMReferenceImpl* reference, std::vector<QORPLMComponentCore*>& out) {
  std::vector<QORPLMReferenceImpl*> pending{reference};
  std::unordered_set<const QORPLMComponentCore*> seen{reference};
  auto add = [&](QORPLMComponentCore* core) {
    if (seen.insert(core).second) out.push_back(core);
  };
  while (!pending.empty()) {
    QORPLMReferenceImpl* current = pending.back();
    pending.pop_back();
    for (const auto& rep : current->RepReferences()) add(rep.get());
    for (const auto& rep : current->RepInstances()) add(rep.get());
    for (const auto& instance : current->Instances()) {
      add(instance.get());
      QORPLMReferenceImpl* target = instance->Target();
      if (target && seen.insert(target).second) {
        out.push_back(target);
        pending.push_back(target);
      }
    }
  }
}

class StatusQuery {
 public:
  explicit StatusQuery(QORPLMSessionSpace* space) : space_(space) {}

  HRESULT Run(QORListPtrQORIPLMComponent& components, std::vector<int>& statuses, bool expandAll) {
    const int given = components.Size();
    std::vector<QORPLMComponentCore*> cores;
    for (int i = 1; i <= given; ++i) {
      QORPLMComponentCore* core = QORPLMCoreOf(components[i]);
      if (!core || !core->Space()) return E_INVALIDARG;
      cores.push_back(core);
      listed_.insert(core->Id());
    }
    for (QORPLMComponentCore* core : cores) RETURN_IF_FAILED(Add(*core, nullptr, statuses));
    if (!expandAll) return S_OK;

    // The loaded objects below each listed reference, then what the database
    // holds below them that the session has not loaded.
    std::vector<QORPLMComponentRow> databaseOnly;
    for (QORPLMComponentCore* core : cores) {
      auto* reference = dynamic_cast<QORPLMReferenceImpl*>(core);
      if (!reference) continue;
      std::vector<QORPLMComponentRow> rows;
      const HRESULT read = reference->Repository()->GetStore().ReadSubtree(reference->Id(), rows);
      if (read != QOR_PLM_E_NOT_FOUND) RETURN_IF_FAILED(read);
      std::unordered_map<QORPLMPhysicalId, const QORPLMComponentRow*> stored;
      for (const QORPLMComponentRow& row : rows) stored.emplace(row.physicalId, &row);

      std::vector<QORPLMComponentCore*> below;
      LoadedBelow(reference, below);
      for (QORPLMComponentCore* loaded : below) {
        if (!listed_.insert(loaded->Id()).second) continue;
        const auto it = stored.find(loaded->Id());
        RETURN_IF_FAILED(Add(*loaded, it == stored.end() ? nullptr : it->second, statuses));
        components.Append(loaded->Component());
      }
      for (const QORPLMComponentRow& row : rows) {
        if (space_->Find(row.physicalId) || !listed_.insert(row.physicalId).second) continue;
        databaseOnly.push_back(row);
        repositories_.push_back(reference->Repository());
      }
    }
    for (size_t i = 0; i < databaseOnly.size(); ++i) {
      QORIPLMComponent_var made;
      made.attach(new QORPLMDatabaseComponent(std::move(databaseOnly[i]), repositories_[i]));
      RETURN_IF_FAILED(components.Append(made.get()));
      statuses.push_back(QORPLMExistInDatabaseNotInSession);
    }
    return S_OK;
  }

 private:
  // The status of a loaded object. stored, when given, is its live row read
  // with its structure; otherwise the row is read alone.
  HRESULT Add(QORPLMComponentCore& core, const QORPLMComponentRow* stored, std::vector<int>& statuses) {
    if (!core.Repository()->IsConnected()) return E_FAIL;
    QORPLMComponentRow row;
    bool found = stored != nullptr;
    if (!stored) {
      RETURN_IF_FAILED(ReadStored(core.Repository()->GetStore(), core.Id(), row, found));
      stored = &row;
    }
    statuses.push_back(StatusOf(core, found ? stored : nullptr));
    return S_OK;
  }

  QORPLMSessionSpace* space_;
  std::unordered_set<QORPLMPhysicalId> listed_;
  std::vector<std::shared_ptr<QORPLMRepository>> repositories_;
};

HRESULT ReadAttributeMap(QORPLMStore& store, const QORPLMPhysicalId& id,
                         std::map<std::string, QORPLMValue>& out) {
  std::vector<QORPLMAttributeRow> attributes;
  RETURN_IF_FAILED(store.ReadAttributes(id, attributes));
  for (QORPLMAttributeRow& a : attributes) out[a.name] = std::move(a.value);
  return S_OK;
}

// Applies proposals to the session's space.
class Refresher {
 public:
  explicit Refresher(QORPLMSessionSpace& space) : space_(space) {}

  bool Left() const { return left_; }
  // An entry that the refresh leaves as it is.
  void Keep() { left_ = true; }

  // A loaded object saved by someone else: the session takes the stored one.
  HRESULT Reload(QORPLMComponentCore& core) {
    if (core.State() != QORPLMComponentState::Unchanged || !core.Space()) {
      // Changed in the session since its status was read: its changes stay.
      left_ = true;
      return S_OK;
    }
    if (!core.Repository()->IsConnected()) return E_FAIL;
    QORPLMStore& store = core.Repository()->GetStore();
    QORPLMComponentRow row;
    bool found = false;
    RETURN_IF_FAILED(ReadStored(store, core.Id(), row, found));
    if (!found) return Remove(core);
    std::map<std::string, QORPLMValue> attributes;
    RETURN_IF_FAILED(ReadAttributeMap(store, core.Id(), attributes));
    if (auto* instance = dynamic_cast<QORPLMInstanceImpl*>(&core);
        instance && row.target != instance->Row().target) {
      return Remake(*instance, std::move(row), std::move(attributes));
    }
    if (auto* repInstance = dynamic_cast<QORPLMRepInstanceImpl*>(&core);
        repInstance && row.target != repInstance->Row().target) {
      return Remake(*repInstance, std::move(row), std::move(attributes));
    }
    core.ResetContent(std::move(row), std::move(attributes), {}, QORPLMComponentState::Unchanged);
    return S_OK;
  }

  // An object deleted from the database leaves its owner, and the session.
  HRESULT Remove(QORPLMComponentCore& core) {
    QORPLMReferenceImpl* owner = core.Owner();
    if (core.Kind() == QORPLMComponentKind::Reference) {
      // A reference stays as long as the structures that hold it.
      left_ = true;
      return S_OK;
    }
    if (!owner) {
      core.DetachFromSpace();
    } else if (auto* instance = dynamic_cast<QORPLMInstanceImpl*>(&core)) {
      owner->Drop(instance);
    } else if (auto* repInstance = dynamic_cast<QORPLMRepInstanceImpl*>(&core)) {
      owner->Drop(repInstance);
    } else if (auto* repReference = dynamic_cast<QORPLMRepReferenceImpl*>(&core)) {
      owner->Drop(repReference);
    }
    return S_OK;
  }

  // Loads objects that only the database holds under their loaded owners.
  // Owners and targets may be among them: rounds go on while one loads.
  HRESULT LoadNew(std::vector<const QORPLMDatabaseComponent*> pending) {
    bool progress = true;
    while (!pending.empty() && progress) {
      progress = false;
      std::vector<const QORPLMDatabaseComponent*> waiting;
      for (const QORPLMDatabaseComponent* object : pending) {
        bool loaded = false;
        RETURN_IF_FAILED(Load(*object, loaded));
        if (loaded) {
          progress = true;
        } else {
          waiting.push_back(object);
        }
      }
      pending.swap(waiting);
    }
    if (!pending.empty()) left_ = true;
    return S_OK;
  }

  // Brings every occurrence tree of the session up to date.
  HRESULT UnfoldRootOccurrences() {
    std::vector<QORPLMRef<QORPLMOccurrenceImpl>> roots;
    for (QORPLMOccurrenceImpl* root : space_.RootOccurrences()) roots.emplace_back(root);
    for (const auto& root : roots) RETURN_IF_FAILED(root->Unfold());
    return S_OK;
  }

 private:
  template <class T>
  T* Loaded(const QORPLMPhysicalId& id) const {
    return dynamic_cast<T*>(space_.Find(id));
  }

  // The reference of id, loaded (with its structure) when it is not.
  HRESULT Target(const QORPLMPhysicalId& id, const std::shared_ptr<QORPLMRepository>& repository,
                 QORPLMRef<QORPLMReferenceImpl>& target) {
    if (QORPLMReferenceImpl* loaded = Loaded<QORPLMReferenceImpl>(id)) {
      target = QORPLMRef<QORPLMReferenceImpl>(loaded);
      return S_OK;
    }
    // Opens go to the connected provider: only a target of that repository
    // can be opened.
    if (QORPLMConnections::Active() != repository) return S_FALSE;
    QORIAdpPLMIdentificator_var identifier;
    RETURN_IF_FAILED(QORPLMIdentificationServices::CreateIdentifier(id, *identifier.put()));
    QORPLMAuthoringCompletionParameters parameters;
    QORPLMProtectedOpener opener(parameters);
    RETURN_IF_FAILED(opener.AddIdentifier(identifier.get()));
    QORPLMComponentData data;
    QOROmbLifeCycleRootsBag bag;  // holds the target until an instance does
    RETURN_IF_FAILED(
        opener.CompleteAndOpen(data, bag, QORPLMLoadingRules(QORPLMLoadingRules::kVisualizationLoadMode)));
    // Only what the refresh brings in is loaded for visualization: what the
    // model had loaded already keeps its mode.
    opener.RestoreSharedLoadModes();
    QORPLMReferenceImpl* opened = Loaded<QORPLMReferenceImpl>(id);
    if (!opened) return E_UNEXPECTED;
    target = QORPLMRef<QORPLMReferenceImpl>(opened);
    return S_OK;
  }

  HRESULT Insert(QORPLMComponentCore& made) {
    RETURN_IF_FAILED(space_.Insert(&made));
    return S_OK;
  }

  HRESULT Load(const QORPLMDatabaseComponent& object, bool& loaded) {
    loaded = false;
    const QORPLMComponentRow& row = object.Row();
    if (space_.Find(row.physicalId)) {
      // Loaded meanwhile, with the structure of something else.
      loaded = true;
      return S_OK;
    }
    if (row.kind == QORPLMComponentKind::Reference) return S_OK;  // loaded with an instance of it
    QORPLMReferenceImpl* owner = Loaded<QORPLMReferenceImpl>(row.owner);
    if (!owner) return S_OK;
    const std::shared_ptr<QORPLMRepository>& repository = owner->Repository();
    if (!repository->IsConnected()) return E_FAIL;
    std::map<std::string, QORPLMValue> attributes;
    RETURN_IF_FAILED(ReadAttributeMap(repository->GetStore(), row.physicalId, attributes));
    switch (row.kind) {
      case QORPLMComponentKind::Instance: {
        QORPLMRef<QORPLMReferenceImpl> target;
        const HRESULT hr = Target(row.target, repository, target);
        RETURN_IF_FAILED(hr);
        if (hr == S_FALSE) return S_OK;
        QORPLMRef<QORPLMInstanceImpl> made =
            QORPLMInstanceImpl::Make(row, repository, QORPLMComponentState::Unchanged, std::move(target));
        made->ResetContent(row, std::move(attributes), {}, QORPLMComponentState::Unchanged);
        RETURN_IF_FAILED(Insert(*made.get()));
        owner->Adopt(std::move(made));
        break;
      }
      case QORPLMComponentKind::RepReference: {
        QORPLMRef<QORPLMRepReferenceImpl> made =
            QORPLMRepReferenceImpl::Make(row, repository, QORPLMComponentState::Unchanged);
        made->ResetContent(row, std::move(attributes), {}, QORPLMComponentState::Unchanged);
        RETURN_IF_FAILED(Insert(*made.get()));
        owner->Adopt(std::move(made));
        break;
      }
      case QORPLMComponentKind::RepInstance: {
        QORPLMRepReferenceImpl* target = Loaded<QORPLMRepReferenceImpl>(row.target);
        if (!target) return S_OK;
        QORPLMRef<QORPLMRepInstanceImpl> made = QORPLMRepInstanceImpl::Make(
            row, repository, QORPLMComponentState::Unchanged, QORPLMRef<QORPLMRepReferenceImpl>(target));
        made->ResetContent(row, std::move(attributes), {}, QORPLMComponentState::Unchanged);
        RETURN_IF_FAILED(Insert(*made.get()));
        owner->Adopt(std::move(made));
        break;
      }
      case QORPLMComponentKind::Reference:
        break;
    }
    loaded = true;
    return S_OK;
  }

  // An instance that now instantiates something else is made again: the old
  // object leaves its owner (its occurrences go with it), the new one comes
  // in its place.
  HRESULT Remake(QORPLMInstanceImpl& old, QORPLMComponentRow row,
                 std::map<std::string, QORPLMValue> attributes) {
    QORPLMReferenceImpl* owner = old.Owner();
    if (!owner) {
      left_ = true;
      return S_OK;
    }
    QORPLMRef<QORPLMReferenceImpl> target;
    const HRESULT hr = Target(row.target, old.Repository(), target);
    RETURN_IF_FAILED(hr);
    if (hr == S_FALSE) {
      left_ = true;
      return S_OK;
    }
    QORPLMRef<QORPLMInstanceImpl> made =
        QORPLMInstanceImpl::Make(row, old.Repository(), QORPLMComponentState::Unchanged, std::move(target));
    made->ResetContent(std::move(row), std::move(attributes), {}, QORPLMComponentState::Unchanged);
    QORPLMRef<QORPLMReferenceImpl> keepOwner(owner);
    owner->Drop(&old);
    RETURN_IF_FAILED(Insert(*made.get()));
    owner->Adopt(std::move(made));
    return S_OK;
  }

  HRESULT Remake(QORPLMRepInstanceImpl& old, QORPLMComponentRow row,
                 std::map<std::string, QORPLMValue> attributes) {
    QORPLMReferenceImpl* owner = old.Owner();
    QORPLMRepReferenceImpl* target = Loaded<QORPLMRepReferenceImpl>(row.target);
    if (!owner || !target) {
      left_ = true;
      return S_OK;
    }
    QORPLMRef<QORPLMRepInstanceImpl> made = QORPLMRepInstanceImpl::Make(
        row, old.Repository(), QORPLMComponentState::Unchanged, QORPLMRef<QORPLMRepReferenceImpl>(target));
    made->ResetContent(std::move(row), std::move(attributes), {}, QORPLMComponentState::Unchanged);
    QORPLMRef<QORPLMReferenceImpl> keepOwner(owner);
    owner->Drop(&old);
    RETURN_IF_FAILED(Insert(*made.get()));
    owner->Adopt(std::move(made));
    return S_OK;
  }

  QORPLMSessionSpace& space_;
  bool left_ = false;
};

}  // namespace

HRESULT QORPLMRefreshServices::getConcurrentEngineeringStatus(QORListPtrQORIPLMComponent& components,
                                                              std::vector<int>& statuses,
                                                              QORPLMRefreshProposals*& proposals,
                                                              bool expandAll) {
  statuses.clear();
  proposals = nullptr;
  try {
    QORPLMSessionSpace* space = nullptr;
    if (components.Size() > 0) RETURN_IF_FAILED(QORPLMSessionSpace::Current(space));
    std::vector<int> read;
    QORListPtrQORIPLMComponent expanded = components;
    if (components.Size() > 0) {
      StatusQuery query(space);
      RETURN_IF_FAILED(query.Run(expanded, read, expandAll));
    }
    QORPLMRef<QORPLMRefreshProposals> made;
    for (size_t i = 0; i < read.size(); ++i) {
      if (read[i] == QORPLMUnchangedInDatabase) continue;
      if (!made) made = QORPLMRef<QORPLMRefreshProposals>::Adopt(new QORPLMRefreshProposals());
      made->components_.emplace_back(expanded[static_cast<int>(i) + 1]);
      made->statuses_.push_back(read[i]);
    }
    components = std::move(expanded);
    statuses = std::move(read);
    proposals = made.release();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT QORPLMRefreshServices::PerformRefresh(QORPLMRefreshProposals* proposals) {
  if (!proposals) return E_INVALIDARG;
  try {
    QORPLMSessionSpace* space = nullptr;
    RETURN_IF_FAILED(QORPLMSessionSpace::Current(space));
    Refresher refresher(*space);
    std::vector<const QORPLMDatabaseComponent*> databaseOnly;
    HRESULT hr = S_OK;
    for (int i = 1; i <= proposals->Size() && SUCCEEDED(hr); ++i) {
      QORIPLMComponent* component = proposals->GetComponent(i);
      if (const QORPLMDatabaseComponent* object = DatabaseComponentOf(component)) {
        databaseOnly.push_back(object);
        continue;
      }
      QORPLMComponentCore* core = QORPLMCoreOf(component);
      if (!core) return E_INVALIDARG;
      switch (proposals->GetStatus(i)) {
        case QORPLMModifiedInDatabaseAndNotInSession:
          hr = refresher.Reload(*core);
          break;
        case QORPLMDeletedInDatabase:
          hr = refresher.Remove(*core);
          break;
        default:
          // Changed on both sides: the session's changes are not thrown away.
          refresher.Keep();
          break;
      }
    }
    if (SUCCEEDED(hr)) hr = refresher.LoadNew(std::move(databaseOnly));
    const HRESULT unfolded = refresher.UnfoldRootOccurrences();
    if (SUCCEEDED(hr)) hr = unfolded;
    RETURN_IF_FAILED(hr);
    return refresher.Left() ? S_FALSE : S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}
