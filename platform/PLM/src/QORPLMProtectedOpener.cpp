#include "QORPLMProtectedOpener.h"

#include <algorithm>
#include <map>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include "QORPLMAccessRecords.h"
#include "QORPLMComponentImpl.h"
#include "QORPLMEditRecord.h"
#include "QORPLMErrors.h"
#include "QORPLMLoadRecord.h"
#include "QORPLMSessionSpace.h"

namespace {

// Objects made from the rows as they are read, before any is linked: the rows
// are never held apart from them.
using Rows = std::unordered_map<QORPLMPhysicalId, QORPLMComponentCore*>;
using Children = std::unordered_map<QORPLMPhysicalId, std::vector<QORPLMComponentCore*>>;

// Builds the in-memory objects of one open. Objects already in the space are
// reused as they are; new ones are kept aside until the whole open worked.
class Builder {
 public:
  Builder(QORPLMSessionSpace& space, std::shared_ptr<QORPLMRepository> repository)
      : space_(space), repository_(std::move(repository)) {}

  // Reads and builds one reference and its subtree; on failure says why in
  // monitor.
  HRESULT Open(const QORPLMPhysicalId& id, QORIAdpErrorMonitor_var& monitor,
               QORPLMRef<QORPLMReferenceImpl>& root);

  // Puts every new object into the space. E_OUTOFMEMORY (then none is).
  HRESULT Commit();
  // Takes every new object out of the space again.
  void Uncommit();
  // Gives every representation reference of the opened structures the mode;
  // those loaded before this open that change go into shared, with the mode
  // they had. E_OUTOFMEMORY (then no mode changed).
  HRESULT ApplyLoadMode(int loadMode, std::vector<std::pair<QORBaseUnknown_var, int>>& shared);

 private:
  // A reference being built: its children, and the next one to build.
  struct Frame {
    QORPLMRef<QORPLMReferenceImpl> reference;
    const std::vector<QORPLMComponentCore*>* children;
    size_t next;
  };

  // The object of id loaded or built already: S_OK; S_FALSE when there is
  // none; QOR_PLM_E_BAD_DATA when it is not a T.
  template <class T>
  HRESULT Loaded(const QORPLMPhysicalId& id, QORPLMRef<T>& out) const;
  // Builds the reference of id with its subtree, or finds it built.
  HRESULT Reference(const QORPLMPhysicalId& id, QORPLMRef<QORPLMReferenceImpl>& out);
  // The reference of id loaded or built already: S_OK. S_FALSE when it is
  // still to build; QOR_PLM_E_BAD_DATA when it is no reference of the rows
  // read or is being built (a cycle).
  HRESULT Found(const QORPLMPhysicalId& id, QORPLMRef<QORPLMReferenceImpl>& out);
  // Makes the reference of id with its representation references, and
  // pushes it to have its children built.
  HRESULT Begin(const QORPLMPhysicalId& id, std::vector<Frame>& stack);
  // Makes the instance or representation instance at frame.next, of
  // target, into frame's reference.
  template <class Impl, class Target>
  void AdoptChild(Frame& frame, QORPLMRef<Target> target);
  // Makes the object of a row read, to be linked once every row is.
  HRESULT MakeRead(QORPLMComponentRow& row);
  HRESULT RepReference(const QORPLMPhysicalId& id, QORPLMRef<QORPLMRepReferenceImpl>& out);
  // Objects of this open; references are also found again by id (instances
  // never are: each has one owner).
  template <class T>
  void Made(const QORPLMRef<T>& object, bool findable = true) {
    made_.push_back(object.get());
    if (findable) built_.emplace(object->Id(), object.get());
  }

  QORPLMSessionSpace& space_;
  std::shared_ptr<QORPLMRepository> repository_;
  // The objects of the structure being read, in read order (each holds
  // itself through its interface).
  std::vector<QORBaseUnknown_var> read_;
  std::vector<QORPLMComponentCore*> readCores_;
  Rows byId_;
  Children byOwner_;
  // Objects of this open, by id; those under construction, to find cycles.
  std::unordered_map<QORPLMPhysicalId, QORPLMComponentCore*> built_;
  std::unordered_set<QORPLMPhysicalId> building_;
  std::vector<QORPLMComponentCore*> made_;
  std::vector<QORPLMReferenceImpl*> roots_;
  bool cycle_ = false;
};

std::string IdText(const QORPLMPhysicalId& id) { return id.ToString(); }

HRESULT Builder::Open(const QORPLMPhysicalId& id, QORIAdpErrorMonitor_var& monitor,
                      QORPLMRef<QORPLMReferenceImpl>& root) {
  const QORUnicodeString display(IdText(id));
  if (QORPLMComponentCore* loaded = space_.Find(id)) {
    auto* reference = dynamic_cast<QORPLMReferenceImpl*>(loaded);
    if (!reference) {
      QORPLMReport(monitor, "NotAReference",
                   "The object " + loaded->Row().displayName + " is not a reference and cannot be opened.",
                   QORUnicodeString(loaded->Row().displayName), id);
      return E_INVALIDARG;
    }
    root = QORPLMRef<QORPLMReferenceImpl>(reference);
    roots_.push_back(reference);
    return S_OK;
  }
  QORPLMStore& store = repository_->GetStore();
  read_.clear();
  readCores_.clear();
  HRESULT hr = store.ReadSubtreeEach(
      id, [this](QORPLMComponentRow& row) { return MakeRead(row); },
      [this](QORPLMAttributeRow& a) -> HRESULT {
        // Each attribute follows its component's row.
        if (readCores_.empty() || readCores_.back()->Id() != a.physicalId) return QOR_PLM_E_BAD_DATA;
        readCores_.back()->LoadAttribute(a.name, a.value);
        return S_OK;
      });
  if (hr == QOR_PLM_E_NOT_FOUND) {
    QORPLMReport(monitor, "ObjectNotFound", "The object " + IdText(id) + " does not exist in the database.",
                 display, id);
    return hr;
  }
  if (FAILED(hr)) {
    QORPLMReport(
        monitor, "DatabaseError",
        "The object " + IdText(id) + " cannot be read from the database: " + store.GetLastError().message,
        display, id);
    return hr;
  }
  byId_.clear();
  byOwner_.clear();
  for (QORPLMComponentCore* core : readCores_) {
    const QORPLMComponentRow& row = core->Row();
    // Only references are looked up by id; instances come through their owner.
    if (row.kind == QORPLMComponentKind::Reference || row.kind == QORPLMComponentKind::RepReference)
      byId_.emplace(row.physicalId, core);
    if (!row.owner.IsNull()) byOwner_[row.owner].push_back(core);
  }
  const auto byOrder = [](const QORPLMComponentCore* a, const QORPLMComponentCore* b) {
    return a->Row().order < b->Row().order;
  };
  for (auto& [owner, children] : byOwner_) {
    if (!std::is_sorted(children.begin(), children.end(), byOrder))
      std::stable_sort(children.begin(), children.end(), byOrder);
  }
  const QORPLMComponentRow& first = readCores_.front()->Row();
  if (first.kind != QORPLMComponentKind::Reference) {
    QORPLMReport(monitor, "NotAReference",
                 "The object " + first.displayName + " is not a reference and cannot be opened.",
                 QORUnicodeString(first.displayName), id);
    return E_INVALIDARG;
  }
  hr = Reference(id, root);
  if (FAILED(hr)) {
    if (cycle_) {
      QORPLMReport(monitor, "InvalidStructure",
                   "The structure of " + first.displayName + " contains itself and cannot be opened.",
                   QORUnicodeString(first.displayName), id);
    } else {
      QORPLMReport(monitor, "InvalidStructure",
                   "The structure of " + first.displayName + " refers to objects the database does not hold.",
                   QORUnicodeString(first.displayName), id);
    }
    return hr;
  }
  roots_.push_back(root.get());
  return S_OK;
}

template <class T>
HRESULT Builder::Loaded(const QORPLMPhysicalId& id, QORPLMRef<T>& out) const {
  QORPLMComponentCore* found = space_.Find(id);
  if (!found) {
    const auto it = built_.find(id);
    if (it == built_.end()) return S_FALSE;
    found = it->second;
  }
  auto* object = dynamic_cast<T*>(found);
  if (!object) return QOR_PLM_E_BAD_DATA;
  out = QORPLMRef<T>(object);
  return S_OK;
}

HRESULT Builder::Found(const QORPLMPhysicalId& id, QORPLMRef<QORPLMReferenceImpl>& out) {
  const HRESULT hr = Loaded(id, out);
  if (hr != S_FALSE) return hr;
  if (building_.count(id)) {
    cycle_ = true;
    return QOR_PLM_E_BAD_DATA;
  }
  const auto row = byId_.find(id);
  if (row == byId_.end() || row->second->Row().kind != QORPLMComponentKind::Reference)
    return QOR_PLM_E_BAD_DATA;
  return S_FALSE;
}

HRESULT Builder::MakeRead(QORPLMComponentRow& row) {
  const auto keep = [this](auto made) {
    read_.emplace_back(static_cast<QORBaseUnknown*>(made->Component()));
    readCores_.push_back(made.get());
  };
  constexpr QORPLMComponentState kLoaded = QORPLMComponentState::Unchanged;
  switch (row.kind) {
    case QORPLMComponentKind::Reference:
      keep(QORPLMReferenceImpl::Make(std::move(row), repository_, kLoaded));
      break;
    case QORPLMComponentKind::Instance:
      keep(QORPLMInstanceImpl::Make(std::move(row), repository_, kLoaded, nullptr));
      break;
    case QORPLMComponentKind::RepReference:
      keep(QORPLMRepReferenceImpl::Make(std::move(row), repository_, kLoaded));
      break;
    case QORPLMComponentKind::RepInstance:
      keep(QORPLMRepInstanceImpl::Make(std::move(row), repository_, kLoaded, nullptr));
      break;
  }
  return S_OK;
}

HRESULT Builder::Begin(const QORPLMPhysicalId& id, std::vector<Frame>& stack) {
  static const std::vector<QORPLMComponentCore*> kNoChildren;
  building_.insert(id);
  // Found checked that the object read for id is a reference.
  QORPLMRef<QORPLMReferenceImpl> reference(static_cast<QORPLMReferenceImpl*>(byId_.at(id)));
  // Representation references first: representation instances point at them.
  const auto owned = byOwner_.find(id);
  const std::vector<QORPLMComponentCore*>& children = owned == byOwner_.end() ? kNoChildren : owned->second;
  for (const QORPLMComponentCore* child : children) {
    if (child->Row().kind != QORPLMComponentKind::RepReference) continue;
    QORPLMRef<QORPLMRepReferenceImpl> rep;
    RETURN_IF_FAILED(RepReference(child->Id(), rep));
    reference->Adopt(std::move(rep));
  }
  stack.push_back({std::move(reference), &children, 0});
  return S_OK;
}

template <class Impl, class Target>
void Builder::AdoptChild(Frame& frame, QORPLMRef<Target> target) {
  // The child's kind was checked before: the object read is an Impl.
  QORPLMRef<Impl> made(static_cast<Impl*>((*frame.children)[frame.next++]));
  made->SetTarget(std::move(target));
  Made(made, false);
  frame.reference->Adopt(std::move(made));
}

HRESULT Builder::Reference(const QORPLMPhysicalId& id, QORPLMRef<QORPLMReferenceImpl>& out) {
  HRESULT hr = Found(id, out);
  if (hr != S_FALSE) return hr;
  // A reference is finished once the references its instances instantiate
  // are: the chain being built is kept here rather than on the call stack,
  // as deep as the store's structure goes.
  std::vector<Frame> stack;
  RETURN_IF_FAILED(Begin(id, stack));
  QORPLMRef<QORPLMReferenceImpl> finished;
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (finished) {
      // The target of the instance at top.next is built.
      AdoptChild<QORPLMInstanceImpl>(top, std::move(finished));
      finished = nullptr;
      continue;
    }
    if (top.next == top.children->size()) {
      building_.erase(top.reference->Id());
      Made(top.reference);
      finished = std::move(top.reference);
      stack.pop_back();
      continue;
    }
    const QORPLMComponentRow& child = (*top.children)[top.next]->Row();
    if (child.kind == QORPLMComponentKind::Instance) {
      QORPLMRef<QORPLMReferenceImpl> target;
      hr = Found(child.target, target);
      RETURN_IF_FAILED(hr);
      if (hr == S_OK) {
        AdoptChild<QORPLMInstanceImpl>(top, std::move(target));
      } else {
        RETURN_IF_FAILED(Begin(child.target, stack));
      }
    } else if (child.kind == QORPLMComponentKind::RepInstance) {
      QORPLMRef<QORPLMRepReferenceImpl> target;
      RETURN_IF_FAILED(RepReference(child.target, target));
      AdoptChild<QORPLMRepInstanceImpl>(top, std::move(target));
    } else {
      ++top.next;
    }
  }
  out = std::move(finished);
  return S_OK;
}

HRESULT Builder::RepReference(const QORPLMPhysicalId& id, QORPLMRef<QORPLMRepReferenceImpl>& out) {
  const HRESULT hr = Loaded(id, out);
  if (hr != S_FALSE) return hr;
  const auto row = byId_.find(id);
  if (row == byId_.end() || row->second->Row().kind != QORPLMComponentKind::RepReference)
    return QOR_PLM_E_BAD_DATA;
  QORPLMRef<QORPLMRepReferenceImpl> rep(static_cast<QORPLMRepReferenceImpl*>(row->second));
  Made(rep);
  out = std::move(rep);
  return S_OK;
}

HRESULT Builder::Commit() {
  for (size_t i = 0; i < made_.size(); ++i) {
    const HRESULT hr = space_.Insert(made_[i]);
    if (FAILED(hr)) {
      for (size_t j = 0; j < i; ++j) made_[j]->DetachFromSpace();
      return hr;
    }
  }
  return S_OK;
}

void Builder::Uncommit() {
  for (QORPLMComponentCore* made : made_) made->DetachFromSpace();
}

HRESULT Builder::ApplyLoadMode(int loadMode, std::vector<std::pair<QORBaseUnknown_var, int>>& shared) {
  std::vector<QORPLMRepReferenceImpl*> reps;
  std::vector<std::pair<QORBaseUnknown_var, int>> before;
  try {
    std::vector<QORPLMReferenceImpl*> pending(roots_.begin(), roots_.end());
    std::unordered_set<QORPLMReferenceImpl*> seen;
    while (!pending.empty()) {
      QORPLMReferenceImpl* reference = pending.back();
      pending.pop_back();
      if (!seen.insert(reference).second) continue;
      for (const auto& rep : reference->RepReferences()) reps.push_back(rep.get());
      for (const auto& instance : reference->Instances()) {
        if (instance->Target()) pending.push_back(instance->Target());
      }
    }
    for (QORPLMRepReferenceImpl* rep : reps) {
      // Made by this open: it has no mode of the session's to give back.
      if (built_.count(rep->Id()) || rep->GetLoadMode() == loadMode) continue;
      before.emplace_back(QORBaseUnknown_var(rep->Component()), rep->GetLoadMode());
      // A command that fails after this open gives the model its modes back.
      QORPLMEditRecord::NoteLoadMode(rep, false);
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  for (QORPLMRepReferenceImpl* rep : reps) rep->SetLoadMode(loadMode);
  shared.swap(before);
  return S_OK;
}

}  // namespace

HRESULT QORPLMComponentData::GetComponent(QORIAdpPLMIdentificator* identifier,
                                          QORBaseUnknown*& component) const {
  component = nullptr;
  if (!identifier) return E_INVALIDARG;
  for (const Entry& entry : entries_) {
    bool same = false;
    if (SUCCEEDED(entry.identifier->IsSame(identifier, same)) && same) {
      component = entry.component.get();
      component->AddRef();
      return S_OK;
    }
  }
  return E_FAIL;
}

HRESULT QORPLMComponentData::Add(QORIAdpPLMIdentificator* identifier, QORBaseUnknown* component) {
  if (!identifier || !component) return E_INVALIDARG;
  try {
    Entry entry;
    entry.identifier = QORIAdpPLMIdentificator_var(identifier);
    entry.component = QORBaseUnknown_var(component);
    entries_.push_back(std::move(entry));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

QORPLMProtectedOpener::QORPLMProtectedOpener(const QORPLMAuthoringCompletionParameters& parameters,
                                             QORIAdpErrorMonitor* monitor)
    : parameters_(parameters), monitor_(monitor) {}

QORPLMProtectedOpener::~QORPLMProtectedOpener() = default;

HRESULT QORPLMProtectedOpener::AddIdentifier(QORIAdpPLMIdentificator* identifier) {
  if (!identifier) return E_INVALIDARG;
  try {
    identifiers_.emplace_back(identifier);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

void QORPLMProtectedOpener::RestoreSharedLoadModes() {
  for (const auto& [rep, loadMode] : sharedLoadModes_) {
    if (auto* impl = QORPLMImplOf<QORPLMRepReferenceImpl>(rep.get())) impl->SetLoadMode(loadMode);
  }
  sharedLoadModes_.clear();
}

HRESULT QORPLMProtectedOpener::GetErrorMonitor(QORIAdpErrorMonitor*& monitor) {
  monitor = QORIAdpErrorMonitor_var(monitor_).release();
  return monitor ? S_OK : E_FAIL;
}

HRESULT QORPLMProtectedOpener::CompleteAndOpen(QORPLMComponentData& data, QOROmbLifeCycleRootsBag& bag,
                                               const QORPLMLoadingRules& rules) {
  try {
    const int loadMode = rules.GetPredefinedLoadMode();
    if (identifiers_.empty()) {
      QORPLMReport(monitor_, "NothingToOpen", "No object was given to open.", QORUnicodeString(),
                   QORPLMPhysicalId());
      return E_INVALIDARG;
    }
    if (loadMode < 0 || loadMode > 5) {
      QORPLMReport(monitor_, "InvalidLoadingRule",
                   "The load mode " + std::to_string(loadMode) + " does not exist.", QORUnicodeString(),
                   QORPLMPhysicalId());
      return E_INVALIDARG;
    }
    const std::shared_ptr<QORPLMRepository> repository = QORPLMConnections::Active();
    if (!repository) {
      QORPLMReport(monitor_, "NotConnected", "No PLM provider is connected.", QORUnicodeString(),
                   QORPLMPhysicalId());
      return E_FAIL;
    }
    QORPLMSessionSpace* space = nullptr;
    if (FAILED(QORPLMSessionSpace::Current(space))) {
      QORPLMReport(monitor_, "NoSession", "There is no modelling session to open into.", QORUnicodeString(),
                   QORPLMPhysicalId());
      return E_FAIL;
    }
    Builder builder(*space, repository);
    std::vector<QORPLMRef<QORPLMReferenceImpl>> roots;
    std::vector<QORPLMPhysicalId> ids;
    for (const QORIAdpPLMIdentificator_var& identifier : identifiers_) {
      QORPLMPhysicalId id;
      RETURN_IF_FAILED(identifier->GetPLMId(id));
      QORPLMRef<QORPLMReferenceImpl> root;
      RETURN_IF_FAILED(builder.Open(id, monitor_, root));
      roots.push_back(std::move(root));
      ids.push_back(id);
    }
    // Nothing is visible to the session before every reference was read.
    RETURN_IF_FAILED(builder.Commit());
    sharedLoadModes_.clear();
    HRESULT hr = builder.ApplyLoadMode(loadMode, sharedLoadModes_);
    std::vector<QORBaseUnknown*> inserted;
    for (size_t i = 0; i < roots.size() && SUCCEEDED(hr); ++i) {
      QORBaseUnknown* unknown = static_cast<QORIPLMNavReference*>(roots[i].get());
      hr = bag.Insert(unknown);
      if (hr == S_OK) inserted.push_back(unknown);
      if (SUCCEEDED(hr)) hr = data.Add(identifiers_[i].get(), unknown);
    }
    if (FAILED(hr)) {
      // Loads nothing after all: the session is left as it was found.
      RestoreSharedLoadModes();
      for (QORBaseUnknown* root : inserted) bag.Remove(root);
      builder.Uncommit();
      return hr;
    }
    for (const auto& [rep, before] : sharedLoadModes_) QORPLMLoadRecord::NoteChangedMode(rep, before);
    for (const QORPLMPhysicalId& id : ids) QORPLMRecordOpen({id, loadMode, parameters_.IsAuthoringMode()});
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

namespace {
thread_local QORPLMLoadRecord* tRecording = nullptr;
}  // namespace

QORPLMLoadRecord::QORPLMLoadRecord() : outer_(tRecording) { tRecording = this; }

QORPLMLoadRecord::~QORPLMLoadRecord() {
  tRecording = outer_;
  for (auto& noted : modes_) NoteChangedMode(noted.first, noted.second);
}

void QORPLMLoadRecord::NoteChangedMode(const QORBaseUnknown_var& rep, int loadMode) {
  QORPLMLoadRecord* record = tRecording;
  if (!record) return;
  try {
    if (record->noted_.insert(rep.get()).second) record->modes_.emplace_back(rep, loadMode);
  } catch (const std::bad_alloc&) {
    // This mode cannot be given back; the load itself stands.
  }
}

void QORPLMLoadRecord::UndoLoads(QOROmbLifeCycleRootsBag& loaded) {
  std::vector<QORBaseUnknown_var> roots;
  bool listed = true;
  try {
    roots = loaded.List();
  } catch (const std::bad_alloc&) {
    listed = false;
  }
  loaded.EmptyAll();
  // Not knowing what stays loaded, the modes stay as the loads set them.
  const bool stillUsed =
      !listed || std::any_of(roots.begin(), roots.end(), [](const QORBaseUnknown_var& root) {
        const QORPLMComponentCore* core = QORPLMCoreOf(root.get());
        return core && core->Space();
      });
  if (!stillUsed) {
    for (const auto& [rep, loadMode] : modes_) {
      if (auto* impl = QORPLMImplOf<QORPLMRepReferenceImpl>(rep.get())) impl->SetLoadMode(loadMode);
    }
  }
  modes_.clear();
  noted_.clear();
}
