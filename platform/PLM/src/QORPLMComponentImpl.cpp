/*
 * Implements the in-memory PLM components: their state, attributes and links, and the log that
 * tells occurrences how a reference's children changed. An attribute, name or position edit is
 * checked, noted in the edit record, written and then marked, in that order, so that the record
 * hears of it while the old values are still there. Adding, removing or bringing back an instance
 * reaches its owner, which raises its children version and either logs that one change or empties
 * the log, so that occurrences walk every child. One epoch covers the sibling orders of all
 * objects; raising it makes cached next orders stale.
 */
#include "QORPLMComponentImpl.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>

#include "QORPLMDeferredRelease.h"
#include "QORPLMEditRecord.h"
#include "QORPLMIdentificationServices.h"
#include "QORPLMSessionSpace.h"
#include "QORPLMStoreErrors.h"
#include "QORPLMStoreSeed.h"

// Component objects come from pools of their own: see QORPLMObjectPool.h.
QOR_PLM_POOLED_CLASS_DEFINE(QORPLMReferenceImpl)
QOR_PLM_POOLED_CLASS_DEFINE(QORPLMInstanceImpl)
QOR_PLM_POOLED_CLASS_DEFINE(QORPLMRepReferenceImpl)
QOR_PLM_POOLED_CLASS_DEFINE(QORPLMRepInstanceImpl)

// --- Core --------------------------------------------------------------------

QORPLMComponentCore::QORPLMComponentCore(QORPLMComponentRow row, std::shared_ptr<QORPLMRepository> repository,
                                         QORPLMComponentState state)
    : row_(std::move(row)), repository_(std::move(repository)), state_(state) {}

// The destructors of the four kinds detach first, while the object is still whole; this call then
// finds space_ null and does nothing.
QORPLMComponentCore::~QORPLMComponentCore() { DetachFromSpace(); }

void QORPLMComponentCore::DetachFromSpace() {
  if (space_) space_->Forget(this);
  space_ = nullptr;
}

// A New object stays New however often it is edited, since CommitSaved relies on that state to
// give it revision 1.
HRESULT QORPLMComponentCore::MarkChanged() {
  if (state_ == QORPLMComponentState::Removed) return E_FAIL;
  if (state_ == QORPLMComponentState::Unchanged) state_ = QORPLMComponentState::Modified;
  return S_OK;
}

// The object stays among its owner's children, marked Removed, until Drop takes it out. A second
// call returns early, so the owner logs one removal only.
void QORPLMComponentCore::MarkRemoved() {
  if (state_ == QORPLMComponentState::Removed) return;
  state_ = QORPLMComponentState::Removed;
  if (owner_) owner_->ChildChanged(this, false);
}

// Uses ChildrenChanged, not ChildChanged: the child comes back at its old place among its
// siblings, and the log can only express a child added last or no longer shown.
void QORPLMComponentCore::Unremove(QORPLMComponentState state) {
  if (state_ != QORPLMComponentState::Removed || state == QORPLMComponentState::Removed) return;
  state_ = state;
  if (owner_) owner_->ChildrenChanged();
}

void QORPLMComponentCore::RestoreOrder(int64_t order, QORPLMComponentState state) noexcept {
  if (row_.order != order) {
    row_.order = order;
    SiblingOrdersChanged();
  }
  // Only a change that left it shown is taken out this way.
  if (state != QORPLMComponentState::Removed && state_ != QORPLMComponentState::Removed) state_ = state;
}

// Call once per save, as each call moves the revision: a New object gets 1, one loaded at 4 gets
// 5. A Removed object counts up too but stays Removed. Attribute values are kept; only the set of
// changed names is emptied.
void QORPLMComponentCore::CommitSaved() {
  if (state_ == QORPLMComponentState::New) {
    row_.revision = 1;
  } else {
    ++row_.revision;
  }
  if (state_ != QORPLMComponentState::Removed) state_ = QORPLMComponentState::Unchanged;
  if (attributes_) attributes_->changed.clear();
}

// Reading an object that holds no values gives one shared empty set, so that a read never
// allocates. Writers must go through OwnAttributes instead.
const QORPLMComponentCore::AttributeValues& QORPLMComponentCore::HeldAttributes() const {
  static const AttributeValues none;
  return attributes_ ? *attributes_ : none;
}

QORPLMComponentCore::AttributeValues& QORPLMComponentCore::OwnAttributes() {
  if (!attributes_) attributes_ = std::make_unique<AttributeValues>();
  return *attributes_;
}

namespace {
// Shared by every object, so one changed order makes each sibling list rescan at its next
// NextOrder. Relaxed ordering is enough because readers only compare the number and reach no other
// data through it.
std::atomic<uint64_t> siblingOrderEpoch{0};
}  // namespace

uint64_t QORPLMComponentCore::SiblingOrderEpoch() {
  return siblingOrderEpoch.load(std::memory_order_relaxed);
}

void QORPLMComponentCore::SiblingOrdersChanged() {
  siblingOrderEpoch.fetch_add(1, std::memory_order_relaxed);
}

void QORPLMComponentCore::ResetContent(QORPLMComponentRow row, std::map<std::string, QORPLMValue> attributes,
                                       std::set<std::string> changedAttributes, QORPLMComponentState state) {
  // Compared before row_ is overwritten below, while the old order can still be seen.
  if (row.order != row_.order) SiblingOrdersChanged();
  // The physical id names the object in its space: it never changes.
  row.physicalId = row_.physicalId;
  row_ = std::move(row);
  // Into the values held, when there are: taking values back allocates nothing.
  if (attributes_ || !attributes.empty() || !changedAttributes.empty()) {
    AttributeValues& own = OwnAttributes();
    own.values = std::move(attributes);
    own.changed = std::move(changedAttributes);
  }
  // New, Modified and Unchanged objects are all shown, so going from Modified to Unchanged says
  // nothing to the owner. Only entering or leaving Removed does: entering is one logged change,
  // leaving needs the full walk, as in Unremove.
  const bool shownChanged =
      (state_ == QORPLMComponentState::Removed) != (state == QORPLMComponentState::Removed);
  state_ = state;
  if (shownChanged && owner_) {
    if (state_ == QORPLMComponentState::Removed)
      owner_->ChildChanged(this, false);
    else
      owner_->ChildrenChanged();
  }
}

// A held value is returned without asking the repository. Otherwise S_FALSE means that the
// knowledge type defines the attribute but the object holds no value for it; value is then left as
// the caller passed it. A name the repository does not find returns its failure.
HRESULT QORPLMComponentCore::CoreGetAttribute(const QORString& name, QORPLMValue& value) {
  const auto& values = HeldAttributes().values;
  const auto it = values.find(name.str());
  if (it != values.end()) {
    value = it->second;
    return S_OK;
  }
  QORPLMAttributeDefinition definition;
  RETURN_IF_FAILED(repository_->FindAttribute(row_.knowledgeType, name.str(), definition));
  return S_FALSE;
}

// Every check runs on a copy before anything is noted or written, so a refused value leaves the
// object unchanged.
HRESULT QORPLMComponentCore::CoreSetAttribute(const QORString& name, const QORPLMValue& value) {
  if (IsRemoved()) return E_FAIL;
  QORPLMAttributeDefinition definition;
  RETURN_IF_FAILED(repository_->FindAttribute(row_.knowledgeType, name.str(), definition));
  QORPLMValue checked = value;
  // The one conversion made: Integer 3 for a Real attribute is kept as 3.0. The reverse, a Real
  // for an Integer attribute, fails the kind check below, even for 3.0.
  if (definition.kind == QORPLMValueKind::Real && value.kind == QORPLMValueKind::Integer) {
    checked = QORPLMValue::Real(static_cast<double>(value.integer));
  }
  if (checked.kind != definition.kind) return E_INVALIDARG;
  switch (checked.kind) {
    case QORPLMValueKind::Real:
      if (!std::isfinite(checked.real)) return E_INVALIDARG;
      break;
    case QORPLMValueKind::Boolean:
      if (checked.integer != 0 && checked.integer != 1) return E_INVALIDARG;
      break;
    case QORPLMValueKind::Enumeration: {
      // A caller may leave the enumeration type empty and gets the definition's; a different type
      // is refused even if the text would be a legal value.
      if (!checked.enumType.empty() && checked.enumType != definition.enumType) return E_INVALIDARG;
      checked.enumType = definition.enumType;
      const QORPLMEnumeration* enumeration = nullptr;
      RETURN_IF_FAILED(repository_->GetEnumeration(definition.enumType, enumeration));
      if (std::find(enumeration->values.begin(), enumeration->values.end(), checked.text) ==
          enumeration->values.end()) {
        return E_INVALIDARG;
      }
      break;
    }
    case QORPLMValueKind::String:
    case QORPLMValueKind::Integer:
      break;
  }
  // Only the kind's own fields travel to the store.
  if (checked.kind != QORPLMValueKind::String && checked.kind != QORPLMValueKind::Enumeration)
    checked.text.clear();
  if (checked.kind != QORPLMValueKind::Enumeration) checked.enumType.clear();
  try {
    // Has to come before the write: the record can only keep the previous values while they are
    // still held.
    QORPLMEditRecord::NoteChanging(this);
    AttributeValues& own = OwnAttributes();
    own.values[name.str()] = checked;
    own.changed.insert(name.str());
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return MarkChanged();
}

QORPLMComponentCore* QORPLMCoreOf(QORBaseUnknown* object) {
  return object ? dynamic_cast<QORPLMComponentCore*>(object->GetImpl()) : nullptr;
}

// --- Base of the four kinds --------------------------------------------------

template <class I>
QORPLMComponentBase<I>::QORPLMComponentBase(QORPLMComponentRow row,
                                            std::shared_ptr<QORPLMRepository> repository,
                                            QORPLMComponentState state, const IID& kindIid)
    : QORPLMComponentCore(std::move(row), std::move(repository), state), kindIid_(kindIid) {}

// An identifier is matched against the kind's own interface first, then the two shared by all
// components, and the rest goes to I. The casts matter because the interface and the core are
// separate bases, so the address must be that of the interface part.
template <class I>
void* QORPLMComponentBase<I>::QueryOwnInterface(const IID& iid) {
  if (iid == kindIid_) return static_cast<I*>(this);
  if (iid == IID_QORIPLMComponent) return static_cast<QORIPLMComponent*>(this);
  if (iid == IID_QORIObjectIdentity) return static_cast<QORIObjectIdentity*>(this);
  return I::QueryOwnInterface(iid);
}

template <class I>
HRESULT QORPLMComponentBase<I>::GetObjectId(QORUnicodeString& id) {
  id = QORUnicodeString(Id().ToString());
  return S_OK;
}

template <class I>
HRESULT QORPLMComponentBase<I>::GetAdpID(QORIAdpPLMIdentificator*& identifier) {
  return QORPLMIdentificationServices::CreateIdentifier(Id(), identifier);
}

// Follows the order of CoreSetAttribute: note the change, write, then mark. If noting it runs out
// of memory, the old name stays and the state is not touched.
template <class I>
HRESULT QORPLMComponentBase<I>::SetDisplayName(const QORUnicodeString& name) {
  if (IsRemoved()) return E_FAIL;
  try {
    QORPLMEditRecord::NoteChanging(this);
    MutableRow().displayName = name.str();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return MarkChanged();
}

// The member definitions above are visible in this source file only, so other files link against
// these four instantiations. A new kind interface needs its own line here.
template class QORPLMComponentBase<QORIPLMNavReference>;
template class QORPLMComponentBase<QORIPLMNavInstance>;
template class QORPLMComponentBase<QORIPLMNavRepReference>;
template class QORPLMComponentBase<QORIPLMNavRepInstance>;

namespace {

// Appends to out without emptying it first. The count includes removed children, since they are
// walked too although not listed. On E_OUTOFMEMORY, out keeps those already appended.
template <class T>
HRESULT ListLive(const std::vector<QORPLMRef<T>>& items, QORListPtrQORIPLMComponent& out) {
  QORPLMCountChildrenVisited(items.size());
  try {
    for (const QORPLMRef<T>& item : items) {
      if (!item->IsRemoved()) out.Append(item.get());
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

// With no owner, because it was never set or has gone, father becomes null and the result is
// E_FAIL.
HRESULT HandOutFather(QORPLMReferenceImpl* owner, QORIPLMNavReference*& father) {
  father = QORPLMHandOut<QORIPLMNavReference>(owner);
  return father ? S_OK : E_FAIL;
}

}  // namespace

// --- Reference ---------------------------------------------------------------

QORPLMReferenceImpl::QORPLMReferenceImpl(QORPLMComponentRow row, std::shared_ptr<QORPLMRepository> repository,
                                         QORPLMComponentState state)
    : QORPLMComponentBase(std::move(row), std::move(repository), state, IID_QORIPLMNavReference) {}

QORPLMRef<QORPLMReferenceImpl> QORPLMReferenceImpl::Make(QORPLMComponentRow row,
                                                         std::shared_ptr<QORPLMRepository> repository,
                                                         QORPLMComponentState state) {
  return QORPLMRef<QORPLMReferenceImpl>::Adopt(
      new QORPLMReferenceImpl(std::move(row), std::move(repository), state));
}

QORPLMReferenceImpl::~QORPLMReferenceImpl() {
  // Leaves the space before the children are touched, so that a lookup there cannot reach a
  // reference that is half taken apart.
  DetachFromSpace();
  // What this reference held may outlive it in other hands: it forgets its owner.
  for (const auto& i : instances_.All()) i->SetOwner(nullptr);
  for (const auto& i : repInstances_.All()) i->SetOwner(nullptr);
  for (const auto& r : repReferences_) r->SetOwner(nullptr);
}

HRESULT QORPLMReferenceImpl::ListInstances(QORListPtrQORIPLMComponent& instances) {
  return ListLive(Instances(), instances);
}

HRESULT QORPLMReferenceImpl::ListRepInstances(QORListPtrQORIPLMComponent& repInstances) {
  return ListLive(RepInstances(), repInstances);
}

HRESULT QORPLMReferenceImpl::ListRepReferences(QORListPtrQORIPLMComponent& repReferences) {
  return ListLive(repReferences_, repReferences);
}

// The plain pointer is taken before the move empties instance. The child is in the list, with its
// owner set, before the change is announced to the occurrences.
void QORPLMReferenceImpl::Adopt(QORPLMRef<QORPLMInstanceImpl> instance) {
  instance->SetOwner(this);
  QORPLMInstanceImpl* added = instance.get();
  instances_.Add(std::move(instance));
  ChildChanged(added, true);
}

void QORPLMReferenceImpl::Adopt(QORPLMRef<QORPLMRepInstanceImpl> repInstance) {
  repInstance->SetOwner(this);
  QORPLMRepInstanceImpl* added = repInstance.get();
  repInstances_.Add(std::move(repInstance));
  ChildChanged(added, true);
}

// Not logged as a change of the children: occurrences follow instances and representation
// instances only.
void QORPLMReferenceImpl::Adopt(QORPLMRef<QORPLMRepReferenceImpl> repReference) {
  repReference->SetOwner(this);
  repReferences_.push_back(std::move(repReference));
}

namespace {

// Takes the reference by value, so the object may be destroyed on return, once its links are
// cleared. If someone else still holds it, it lives on without owner or space.
template <class T>
void LetGo(QORPLMRef<T> dropped) {
  if (!dropped) return;
  dropped->SetOwner(nullptr);
  dropped->DetachFromSpace();
}

}  // namespace

// dropped keeps child alive to the end, since the steps in between still read it. A pointer that
// is not among the siblings changes nothing.
template <class T>
void QORPLMReferenceImpl::DropChild(QORPLMSiblings<T>& siblings, T* child) {
  if (!child) return;
  QORPLMRef<T> dropped = siblings.Take(child);
  if (!dropped) return;
  ChildChanged(child, false);
  // Its adoption is no longer one to follow: the object may go.
  const uint64_t adopted = child->AdoptedVersion();
  // The change that made version v sits at index v - changesBase_ - 1: with a base of 1, an
  // adoption that made version 3 is entry 1. ChildChanged above may have emptied the log and
  // raised the base past the adoption; the first test then fails and there is no entry to clear.
  if (adopted > changesBase_ && adopted - changesBase_ <= changes_.size() &&
      changes_[adopted - changesBase_ - 1].child == child)
    changes_[adopted - changesBase_ - 1].child = nullptr;
  child->SetAdoptedVersion(0);
  LetGo(std::move(dropped));
}

void QORPLMReferenceImpl::Drop(QORPLMInstanceImpl* instance) { DropChild(instances_, instance); }

void QORPLMReferenceImpl::Drop(QORPLMRepInstanceImpl* repInstance) { DropChild(repInstances_, repInstance); }

void QORPLMReferenceImpl::Drop(QORPLMRepReferenceImpl* repReference) {
  const auto it = std::find_if(
      repReferences_.begin(), repReferences_.end(),
      [repReference](const QORPLMRef<QORPLMRepReferenceImpl>& r) { return r.get() == repReference; });
  if (it == repReferences_.end()) return;
  // Moved out before the erase, so that the object is not destroyed while the vector is shifting
  // its elements.
  QORPLMRef<QORPLMRepReferenceImpl> dropped = std::move(*it);
  repReferences_.erase(it);
  LetGo(std::move(dropped));
}

// Moving the base up to the new version makes ChangesSince answer false to anyone holding an older
// one, which forces the full walk. It allocates nothing, so it also serves as the way out when a
// change cannot be logged.
void QORPLMReferenceImpl::ChildrenChanged() {
  ++childrenVersion_;
  changes_.clear();
  changesBase_ = childrenVersion_;
  QORPLMShowingsChanged(firstShowing_);
}

void QORPLMReferenceImpl::ChildChanged(QORPLMComponentCore* child, bool appended) {
  // Kept about as long as the children, so that the occurrences a change
  // reaches late walk every child at most once per as many changes.
  static constexpr size_t kMinimumKept = 64;
  // With 12 children, 76 changes are kept; the next one empties the log instead of being added.
  if (changes_.size() >= kMinimumKept + instances_.Count() + repInstances_.Count()) {
    ChildrenChanged();
    return;
  }
  try {
    // The id is stored beside the pointer, so the entry still names the child after DropChild has
    // cleared the pointer. A failed allocation costs the occurrences a full walk, but no change is
    // lost.
    changes_.push_back({child, child->Id(), child->Kind() == QORPLMComponentKind::RepInstance, appended});
  } catch (const std::bad_alloc&) {
    ChildrenChanged();
    return;
  }
  // Raised only once the entry is in, which keeps childrenVersion_ - changesBase_ equal to the
  // number of entries. Both DropChild and ChangesSince compute their indexes from that.
  ++childrenVersion_;
  if (appended) child->SetAdoptedVersion(childrenVersion_);
  QORPLMShowingsChanged(firstShowing_);
}

// With a base of 5 and three entries the current version is 8: asking from 7 skips two entries and
// gives the last, asking from 8 gives none and still returns true. The span points into changes_,
// so use it before the children change again.
bool QORPLMReferenceImpl::ChangesSince(uint64_t version, std::span<const ChildChange>& changes) const {
  if (version < changesBase_ || version > childrenVersion_) return false;
  changes = std::span<const ChildChange>(changes_).subspan(version - changesBase_);
  return true;
}

// Keeps its own stack instead of recursing, so a deep structure does not use up the call stack. A
// shared part may be stacked several times, but only its first visit looks at its instances.
// Removed instances and those without a target are not followed.
bool QORPLMReferenceImpl::Reaches(const QORPLMReferenceImpl* other) const {
  // Depth-first over the live instances; structures are acyclic, and each
  // reference is visited once so shared parts cost nothing more.
  std::vector<const QORPLMReferenceImpl*> pending{this};
  std::set<const QORPLMReferenceImpl*> seen;
  while (!pending.empty()) {
    const QORPLMReferenceImpl* current = pending.back();
    pending.pop_back();
    if (current == other) return true;
    if (!seen.insert(current).second) continue;
    for (const auto& i : current->Instances()) {
      if (!i->IsRemoved() && i->Target()) pending.push_back(i->Target());
    }
  }
  return false;
}

// On every failure instance is null. Both references must come from the same repository and
// neither may be removed.
HRESULT QORPLMReferenceImpl::CreateInstance(QORIPLMNavReference* instanceOf,
                                            const QORUnicodeString& displayName,
                                            QORIPLMNavInstance*& instance) {
  instance = nullptr;
  QORPLMReferenceImpl* target = QORPLMImplOf<QORPLMReferenceImpl>(instanceOf);
  if (!target || target->Repository() != Repository()) return E_INVALIDARG;
  if (IsRemoved() || target->IsRemoved()) return E_FAIL;
  // An instance of a reference that contains this one would make the
  // structure contain itself.
  if (target->Reaches(this)) return E_INVALIDARG;
  const QORPLMKnowledgeType* type = nullptr;
  RETURN_IF_FAILED(Repository()->GetKnowledgeType(QORPLMStoreSeed::kInstanceType, type));
  try {
    // Removed instances not yet let go still count towards the limit.
    if (instances_.Count() >= static_cast<size_t>(QORPLMMaxInstancesPerReference)) return E_FAIL;
    // One more than the highest order, not the number of children: orders 0, 1 and 5 give 6, so a
    // new instance sorts last even after gaps.
    const int64_t order = instances_.NextOrder();
    QORPLMComponentRow row = QORPLMStoreSeed::Instance(Row(), target->Row(), order, displayName.str());
    QORPLMRef<QORPLMInstanceImpl> made = QORPLMInstanceImpl::Make(
        std::move(row), Repository(), QORPLMComponentState::New, QORPLMRef<QORPLMReferenceImpl>(target));
    // Goes before the edit record and the adoption, so that a refusal by the space returns with
    // the children and the record unchanged.
    if (Space()) RETURN_IF_FAILED(Space()->Insert(made.get()));
    QORPLMEditRecord::NoteMade(made.get());
    Adopt(made);
    // The caller gets a reference of its own, apart from the one this object's child list holds,
    // and has to release it.
    instance = QORPLMHandOut<QORIPLMNavInstance>(made.get());
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

// Takes only a live instance that this very reference owns; one from another reference, or one
// already removed, gives E_FAIL.
HRESULT QORPLMReferenceImpl::RemoveInstance(QORIPLMNavInstance* instance) {
  QORPLMInstanceImpl* found = QORPLMImplOf<QORPLMInstanceImpl>(instance);
  if (!found || found->Owner() != this || found->IsRemoved()) return E_FAIL;
  try {
    QORPLMEditRecord::NoteRemoved(found);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  // Read before MarkRemoved overwrites the state. An instance that was saved stays in the list as
  // Removed, so that its removal can still be saved.
  const bool neverSaved = found->State() == QORPLMComponentState::New;
  found->MarkRemoved();
  // Never saved: there is nothing to remove in the store. A recorded edit
  // may still be taken back: the record lets it go once it is kept.
  if (neverSaved && !QORPLMEditRecord::Recording()) Drop(found);
  return S_OK;
}

// --- Instance ----------------------------------------------------------------

QORPLMInstanceImpl::QORPLMInstanceImpl(QORPLMComponentRow row, std::shared_ptr<QORPLMRepository> repository,
                                       QORPLMComponentState state, QORPLMRef<QORPLMReferenceImpl> target)
    : QORPLMComponentBase(std::move(row), std::move(repository), state, IID_QORIPLMNavInstance),
      target_(std::move(target)) {}

QORPLMRef<QORPLMInstanceImpl> QORPLMInstanceImpl::Make(QORPLMComponentRow row,
                                                       std::shared_ptr<QORPLMRepository> repository,
                                                       QORPLMComponentState state,
                                                       QORPLMRef<QORPLMReferenceImpl> target) {
  return QORPLMRef<QORPLMInstanceImpl>::Adopt(
      new QORPLMInstanceImpl(std::move(row), std::move(repository), state, std::move(target)));
}

// Released in place, target_ could destroy its reference, that one's instances and their targets
// in turn, each level nested in the one before on the call stack.
QORPLMInstanceImpl::~QORPLMInstanceImpl() {
  DetachFromSpace();
  // The reference may head a chain of references and instances as deep as
  // the store's structure.
  QORPLMReleaseDeferred(target_);
}

// E_FAIL while the instance has no target, as when an open made it first and SetTarget has not
// been called yet.
HRESULT QORPLMInstanceImpl::GetReferenceInstanceOf(QORIPLMNavReference*& reference) {
  reference = QORPLMHandOut<QORIPLMNavReference>(target_.get());
  return reference ? S_OK : E_FAIL;
}

HRESULT QORPLMInstanceImpl::GetFatherReference(QORIPLMNavReference*& father) {
  return HandOutFather(Owner(), father);
}

// A NaN or infinity in any component is refused before the state is looked at, so it gives
// E_INVALIDARG even on a removed instance.
HRESULT QORPLMInstanceImpl::SetPosition(const QORPLMPosition& position) {
  for (double v : position) {
    if (!std::isfinite(v)) return E_INVALIDARG;
  }
  if (IsRemoved()) return E_FAIL;
  try {
    QORPLMEditRecord::NoteChanging(this);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  MutableRow().position = position;
  return MarkChanged();
}

// --- Representation reference ------------------------------------------------

QORPLMRepReferenceImpl::QORPLMRepReferenceImpl(QORPLMComponentRow row,
                                               std::shared_ptr<QORPLMRepository> repository,
                                               QORPLMComponentState state)
    : QORPLMComponentBase(std::move(row), std::move(repository), state, IID_QORIPLMNavRepReference),
      loadMode_(Row().loadMode) {}

QORPLMRef<QORPLMRepReferenceImpl> QORPLMRepReferenceImpl::Make(QORPLMComponentRow row,
                                                               std::shared_ptr<QORPLMRepository> repository,
                                                               QORPLMComponentState state) {
  return QORPLMRef<QORPLMRepReferenceImpl>::Adopt(
      new QORPLMRepReferenceImpl(std::move(row), std::move(repository), state));
}

QORPLMRepReferenceImpl::~QORPLMRepReferenceImpl() { DetachFromSpace(); }

HRESULT QORPLMRepReferenceImpl::GetFatherReference(QORIPLMNavReference*& father) {
  return HandOutFather(Owner(), father);
}

// Accepts 0 to 5 inclusive. The mode lives in loadMode_, which starts as the row's value; setting
// it changes neither the row nor the state and is not noted as an edit, so it does not make the
// object Modified.
HRESULT QORPLMRepReferenceImpl::SetLoadMode(int loadMode) {
  if (loadMode < 0 || loadMode > 5) return E_INVALIDARG;
  loadMode_ = loadMode;
  return S_OK;
}

// --- Representation instance -------------------------------------------------

QORPLMRepInstanceImpl::QORPLMRepInstanceImpl(QORPLMComponentRow row,
                                             std::shared_ptr<QORPLMRepository> repository,
                                             QORPLMComponentState state,
                                             QORPLMRef<QORPLMRepReferenceImpl> target)
    : QORPLMComponentBase(std::move(row), std::move(repository), state, IID_QORIPLMNavRepInstance),
      target_(std::move(target)) {}

QORPLMRef<QORPLMRepInstanceImpl> QORPLMRepInstanceImpl::Make(QORPLMComponentRow row,
                                                             std::shared_ptr<QORPLMRepository> repository,
                                                             QORPLMComponentState state,
                                                             QORPLMRef<QORPLMRepReferenceImpl> target) {
  return QORPLMRef<QORPLMRepInstanceImpl>::Adopt(
      new QORPLMRepInstanceImpl(std::move(row), std::move(repository), state, std::move(target)));
}

// target_ can be released in place here, unlike in an instance: a representation reference holds
// no further components, so no chain can follow.
QORPLMRepInstanceImpl::~QORPLMRepInstanceImpl() { DetachFromSpace(); }

// Like the instance's, this fails with a null result until a target has been given.
HRESULT QORPLMRepInstanceImpl::GetRepReferenceInstanceOf(QORIPLMNavRepReference*& repReference) {
  repReference = QORPLMHandOut<QORIPLMNavRepReference>(target_.get());
  return repReference ? S_OK : E_FAIL;
}

// The owner is a plain back pointer that the reference clears when it goes, so a representation
// instance kept longer gets E_FAIL, not a dead pointer.
HRESULT QORPLMRepInstanceImpl::GetFatherReference(QORIPLMNavReference*& father) {
  return HandOutFather(Owner(), father);
}
