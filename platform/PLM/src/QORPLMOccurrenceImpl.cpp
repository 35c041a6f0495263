/*
 * Keeps a tree of occurrences in step with the structure it shows. Each occurrence stands for one
 * reference under one father, and its children are made on demand from the instances of that
 * reference. Synchronize brings the children of one occurrence up to date, by replaying recorded
 * changes or by comparing whole lists; listing and finding children go through it first, and
 * Unfold applies it down the tree. A father holds references to its children, which point back to
 * it with a plain pointer that is cut when either side lets go. A process-wide count limits how
 * many occurrences live, and a map under a mutex remembers the last showing asked for its
 * reference.
 */
#include "QORPLMOccurrenceImpl.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "QORPLMDeferredRelease.h"
#include "QORPLMSessionSpace.h"
#include "QORPLMStructureTestHooks.h"
#include "QORRootOccurrenceMgr.h"

namespace {

// Occurrences and representation occurrences alive, against QORPLMMaxOccurrences().
std::atomic<size_t> liveOccurrences{0};
std::atomic<size_t> maxOccurrences{kQORPLMMaxOccurrences};

// A count and not a flag, so that guards can nest: the limit applies again on this thread once the
// outermost one goes. Other threads are not affected.
thread_local int limitLifted = 0;

// Whether count more may be made.
bool RoomFor(size_t count) {
  if (limitLifted > 0) return true;
  const size_t live = liveOccurrences.load(std::memory_order_relaxed);
  const size_t most = QORPLMMaxOccurrences();
  // Written as a subtraction so that a large count cannot overflow a sum. The first test keeps
  // most - live from wrapping round when live has passed most, as it can under a lifted limit.
  // With most 100 and live 98, a count of 2 passes and 3 does not.
  return live <= most && count <= most - live;
}

// A new path: a copy of fatherPath followed by object, or the chain alone.
HRESULT MakePath(QORPathElement* fatherPath, const std::vector<QORBaseUnknown*>& chain,
                 QORPathElement*& path) {
  QORPathElement_var made;
  if (fatherPath) {
    // Cloned, so that the caller's path stays as it was. Only the last element of chain is added,
    // as the copy already holds the fathers.
    made = fatherPath->Clone();
    if (!made) return E_OUTOFMEMORY;
    RETURN_IF_FAILED(made->AddChildElement(chain.back()));
  } else {
    made.attach(new QORPathElement());
    for (QORBaseUnknown* element : chain) RETURN_IF_FAILED(made->AddChildElement(element));
  }
  // Ownership passes to the caller only here; on the failures above, made lets go of the
  // half-built path and the caller's pointer is not touched.
  path = made.release();
  return S_OK;
}

}  // namespace

QORPLMOccurrenceLimitLifted::QORPLMOccurrenceLimitLifted() { ++limitLifted; }

QORPLMOccurrenceLimitLifted::~QORPLMOccurrenceLimitLifted() { --limitLifted; }

size_t QORPLMMaxOccurrences() { return maxOccurrences.load(std::memory_order_relaxed); }

void QORPLMStructureTestHooks::SetMaxOccurrences(size_t most) {
  // Zero brings the default limit back.
  maxOccurrences.store(most ? most : kQORPLMMaxOccurrences, std::memory_order_relaxed);
}

size_t QORPLMStructureTestHooks::LiveOccurrences() { return liveOccurrences.load(std::memory_order_relaxed); }

// --- Occurrence --------------------------------------------------------------

QORPLMOccurrenceImpl::QORPLMOccurrenceImpl(QORPLMReferenceImpl* reference, QORPLMInstanceImpl* instance,
                                           QORPLMOccurrenceImpl* father)
    : reference_(reference), instance_(instance), father_(father) {
  SetLateType(kQORPLMOccurrenceLateType);
  liveOccurrences.fetch_add(1, std::memory_order_relaxed);
  // A reference to the head pointer kept by the shown reference, so the assignment below puts this
  // occurrence at the front of the list of showings. The list holds plain pointers: the destructor
  // must take the occurrence out again.
  QORPLMOccurrenceImpl*& first = reference_->FirstShowing();
  nextShowing_ = first;
  if (first) first->previousShowing_ = this;
  first = this;
}

QORPLMRef<QORPLMOccurrenceImpl> QORPLMOccurrenceImpl::MakeRoot(QORPLMReferenceImpl* reference,
                                                               QORPLMSessionSpace* space) {
  auto root = QORPLMRef<QORPLMOccurrenceImpl>::Adopt(new QORPLMOccurrenceImpl(reference, nullptr, nullptr));
  // A failed registration is reported as an exception, and root lets go of the new occurrence on
  // the way out.
  if (space && FAILED(space->AddRootOccurrence(root.get()))) throw std::bad_alloc();
  return root;
}

namespace {

// Per reference, the showing whose reference was asked for last.
std::unordered_map<const QORPLMReferenceImpl*, QORPLMOccurrenceImpl*>& Showings() {
  // Never destroyed, so that an occurrence let go during static destruction still finds the map;
  // the same goes for the mutex below.
  static auto* showings = new std::unordered_map<const QORPLMReferenceImpl*, QORPLMOccurrenceImpl*>;
  return *showings;
}
std::mutex& ShowingsMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

}  // namespace

// Answers only with a showing that still hangs under a root: one that was cut from its tree gives
// null, even though it is still recorded.
QORPLMOccurrenceImpl* QORPLMOccurrenceImpl::LastShowing(const QORPLMReferenceImpl* reference) {
  QORPLMOccurrenceImpl* found = nullptr;
  {
    std::lock_guard<std::mutex> lock(ShowingsMutex());
    const auto it = Showings().find(reference);
    if (it == Showings().end()) return nullptr;
    found = it->second;
  }
  std::vector<QORBaseUnknown*> chain;
  try {
    // The chain itself is thrown away; what counts is whether the walk up ends at a root.
    return found->ChainFromRoot(chain) ? found : nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

QORPLMOccurrenceImpl::~QORPLMOccurrenceImpl() {
  liveOccurrences.fetch_sub(1, std::memory_order_relaxed);
  {
    std::lock_guard<std::mutex> lock(ShowingsMutex());
    const auto it = Showings().find(reference_.get());
    // Another showing of the same reference may have been recorded since, and its entry must stay.
    if (it != Showings().end() && it->second == this) Showings().erase(it);
  }
  if (space_) space_->ForgetRootOccurrence(this);
  if (previousShowing_)
    previousShowing_->nextShowing_ = nextShowing_;
  else
    reference_->FirstShowing() = nextShowing_;
  if (nextShowing_) nextShowing_->previousShowing_ = previousShowing_;
  // Children may outlive this occurrence in other hands, so their plain father pointer is cleared
  // before it would dangle. Entries can be null where TakeOut left a gap.
  for (const auto& child : children_) {
    if (child) child->SetFather(nullptr);
  }
  for (const auto& rep : repOccurrences_) {
    if (rep) rep->SetFather(nullptr);
  }
  // A tree as deep as its structure goes.
  for (auto& child : children_) QORPLMReleaseDeferred(child);
  // This list holds references of its own, apart from those in children_.
  for (auto& child : listed_) QORPLMReleaseDeferred(child);
}

void* QORPLMOccurrenceImpl::QueryOwnInterface(const IID& iid) {
  // Each interface is a separate base with its own address, so the pointer must be cast to the
  // very type asked for before it becomes a void*.
  if (iid == IID_QORIPLMNavOccurrence) return static_cast<QORIPLMNavOccurrence*>(this);
  if (iid == IID_QORIBuildPath) return static_cast<QORIBuildPath*>(this);
  if (iid == IID_QORIObjectIdentity) return static_cast<QORIObjectIdentity*>(this);
  return QORIPLMNavOccurrence::QueryOwnInterface(iid);
}

// A child goes by its instance, so that two children showing the same reference can be told apart;
// a root has no instance and goes by its reference. The child index uses the same id as its key.
const QORPLMPhysicalId& QORPLMOccurrenceImpl::IdentityId() const {
  return instance_ ? instance_->Id() : reference_->Id();
}

HRESULT QORPLMOccurrenceImpl::GetObjectId(QORUnicodeString& id) {
  id = QORUnicodeString(IdentityId().ToString());
  return S_OK;
}

// Walks up through the fathers, then reverses: from C under B under root A it collects C, B, A and
// gives A, B, C. Returns false when the top is not a root occurrence, that is, when the branch was
// cut off; chain then holds a partial, unreversed walk and must not be used.
bool QORPLMOccurrenceImpl::ChainFromRoot(std::vector<QORBaseUnknown*>& chain) {
  chain.clear();
  for (QORPLMOccurrenceImpl* o = this; o; o = o->father_) {
    chain.push_back(static_cast<QORIPLMNavOccurrence*>(o));
    if (!o->father_ && !o->IsRootOccurrence()) return false;
  }
  std::reverse(chain.begin(), chain.end());
  return true;
}

HRESULT QORPLMOccurrenceImpl::BuildPathElement(QORPathElement* fatherPath, QORPathElement*& path) {
  path = nullptr;
  try {
    std::vector<QORBaseUnknown*> chain;
    // With a father path there is no walk up, so even an occurrence cut from its tree can be
    // appended. Without one, the occurrence must still hang under a root, or the answer is E_FAIL.
    if (fatherPath) {
      chain.push_back(static_cast<QORIPLMNavOccurrence*>(this));
    } else if (!ChainFromRoot(chain)) {
      return E_FAIL;
    }
    return MakePath(fatherPath, chain, path);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT QORPLMOccurrenceImpl::GetReference(QORIPLMNavReference*& reference) {
  try {
    std::lock_guard<std::mutex> lock(ShowingsMutex());
    // A side effect that LastShowing relies on: whoever asks this occurrence for its reference
    // makes it the context in which the reference is later seen.
    Showings()[reference_.get()] = this;
  } catch (const std::bad_alloc&) {
    // Unrecorded: the reference then answers through its first showing.
  }
  reference = QORPLMHandOut<QORIPLMNavReference>(reference_.get());
  return S_OK;
}

HRESULT QORPLMOccurrenceImpl::GetInstance(QORIPLMNavInstance*& instance) {
  instance = QORPLMHandOut<QORIPLMNavInstance>(instance_.get());
  // S_FALSE with a null instance is the normal answer for a root, which MakeRoot creates without
  // one.
  return instance ? S_OK : S_FALSE;
}

HRESULT QORPLMOccurrenceImpl::GetFatherOccurrence(QORIPLMNavOccurrence*& father) {
  father = QORPLMHandOut<QORIPLMNavOccurrence>(father_);
  if (father) return S_OK;
  // Having no father is normal for a root, but an error for an occurrence that was cut from its
  // tree.
  return IsRootOccurrence() ? S_FALSE : E_FAIL;
}

HRESULT QORPLMOccurrenceImpl::GetRootOccurrence(QORIPLMNavOccurrence*& root) {
  root = nullptr;
  QORPLMOccurrenceImpl* o = this;
  while (o->father_) o = o->father_;
  if (!o->IsRootOccurrence()) return E_FAIL;
  root = QORPLMHandOut<QORIPLMNavOccurrence>(o);
  return S_OK;
}

namespace {

// Keeps the occurrences of the objects that are still there (by the object
// they stand for), makes new ones for the others, and cuts the rest from
// their father: they may live on in other hands. Changes nothing on failure.
template <class Occurrence, class Object, class Key, class Make>
void Reconcile(std::vector<QORPLMRef<Occurrence>>& current, const std::vector<QORPLMRef<Object>>& objects,
               Key key, Make make) {
  // Every entry of current must be non-null, as key reads it: close the gaps before calling. The
  // result follows the order of objects. With A, B, C shown and objects C, A, D, it becomes C and
  // A kept, then D newly made, while B loses its father.
  std::unordered_map<const Object*, Occurrence*> existing;
  existing.reserve(current.size());
  for (const auto& o : current) existing.emplace(key(o.get()), o.get());
  std::vector<QORPLMRef<Occurrence>> next;
  next.reserve(objects.size());
  for (const auto& object : objects) {
    if (object->IsRemoved()) continue;
    const auto it = existing.find(object.get());
    if (it != existing.end()) {
      next.emplace_back(it->second);
      // Erased once matched, so that what remains in existing at the end is just what has to be
      // cut off.
      existing.erase(it);
    } else if (QORPLMRef<Occurrence> made = make(object.get())) {
      next.push_back(std::move(made));
    }
  }
  // Whatever can throw is done by now; fathers are cut and the lists swapped only after that,
  // which is how a failure leaves current untouched.
  for (const auto& [object, dropped] : existing) dropped->SetFather(nullptr);
  current.swap(next);
}

}  // namespace

QORPLMOccurrenceImpl* QORPLMOccurrenceImpl::Top() noexcept {
  QORPLMOccurrenceImpl* top = this;
  while (top->father_) top = top->father_;
  return top;
}

// Puts this occurrence on its father's list, then the father on its own father's list, and so on
// up, so that Unfold can reach it from the top. The climb stops at the first one already listed,
// as those above it are then listed too. With C listed under B under A, listing D under B adds D
// to B's list and ends there.
void QORPLMOccurrenceImpl::ListForUnfold() noexcept {
  try {
    for (QORPLMOccurrenceImpl* o = this; o->father_ && !o->listedInFather_; o = o->father_) {
      // Added before the flag is set: if the list cannot grow, the flag must not claim a place
      // that was not given.
      o->father_->listed_.emplace_back(o);
      o->listedInFather_ = true;
    }
  } catch (const std::bad_alloc&) {
    // The climb broke off part way, so the lists may miss a branch. The mark goes on the top,
    // where Unfold looks before it trusts them.
    Top()->listsLost_ = true;
  }
}

void QORPLMShowingsChanged(QORPLMOccurrenceImpl* first) noexcept {
  // Every showing of the reference is listed, as each has children of its own to bring up to date.
  for (QORPLMOccurrenceImpl* o = first; o; o = o->NextShowing()) o->ListForUnfold();
}

// Removes the null entries that TakeOut leaves and renumbers the slots, which TakeOut relies on.
// From A, null, C it makes A, C, and the slot of C goes from 2 to 1. Loops that read entries
// without a null check need this first.
void QORPLMOccurrenceImpl::CloseGaps() {
  if (gaps_ == 0) return;
  std::erase_if(children_, [](const QORPLMRef<QORPLMOccurrenceImpl>& c) { return !c; });
  std::erase_if(repOccurrences_, [](const QORPLMRef<QORPLMRepOccurrenceImpl>& r) { return !r; });
  gaps_ = 0;
  for (size_t slot = 0; slot < children_.size(); ++slot) children_[slot]->slot_ = slot;
  for (size_t slot = 0; slot < repOccurrences_.size(); ++slot) repOccurrences_[slot]->slot_ = slot;
}

// Drops from the list those that no longer have this father and clears their flag, since a flag
// left set would stop ListForUnfold from listing them again.
void QORPLMOccurrenceImpl::ForgetDetachedListed() {
  std::erase_if(listed_, [this](const QORPLMRef<QORPLMOccurrenceImpl>& o) {
    if (o->father_ == this) return false;
    o->listedInFather_ = false;
    return true;
  });
}

// Child and representation occurrences share one index, and an entry has just one of its two
// pointers set. If an id comes twice, the first one stays.
void QORPLMOccurrenceImpl::IndexChildren() {
  QORPLMCountChildIndexBuild();
  CloseGaps();
  QORPLMCountChildrenVisited(children_.size() + repOccurrences_.size());
  childIndex_.clear();
  childIndex_.reserve(children_.size() + repOccurrences_.size());
  for (const auto& child : children_) childIndex_.try_emplace(child->IdentityId(), ChildFound{child.get()});
  for (const auto& rep : repOccurrences_)
    childIndex_.try_emplace(rep->RepInstance()->Id(), ChildFound{nullptr, rep.get()});
  // Ties the index to the version of the children it describes. Zero means that no index can be
  // relied on.
  indexedVersion_ = syncedVersion_;
}

template <class Child>
bool QORPLMOccurrenceImpl::TakeOut(std::vector<QORPLMRef<Child>>& list, Child* child,
                                   const QORPLMComponentCore* shown, const QORPLMComponentCore* changed) {
  // Null when the id belongs to the other kind of child, and shown differs from changed when the
  // id now stands for another object. The slot must also still hold this very child; otherwise the
  // caller falls back to the full pass.
  if (!child || shown != changed || child->slot_ >= list.size() || list[child->slot_].get() != child)
    return false;
  child->SetFather(nullptr);
  // The slot is emptied, not erased, so that the later children keep their slot numbers and a
  // removal costs the same however many there are.
  ++gaps_;
  QORPLMReleaseDeferred(list[child->slot_]);
  return true;
}

// Replays changes on the children without going through all of them. False asks Synchronize for
// the full pass; what was applied by then stays, since that pass compares against whatever
// children there are.
bool QORPLMOccurrenceImpl::FollowChanges(std::span<const QORPLMReferenceImpl::ChildChange> changes) {
  // The changes start from the synced version, so the index has to describe exactly that state
  // before the first one is applied.
  if (indexedVersion_ == 0 || indexedVersion_ != syncedVersion_) IndexChildren();
  // The index now follows the children change by change.
  indexedVersion_ = 0;
  bool tookOut = false;
  for (const auto& change : changes) {
    QORPLMCountChildrenVisited(1);
    const auto found = childIndex_.find(change.id);
    if (change.appended) {
      // Taken out, or removed, since: the changes after it say so.
      if (!change.child || change.child->IsRemoved()) continue;
      if (found != childIndex_.end()) return false;
      // The pass below refuses, making none.
      if (!RoomFor(1)) return false;
      if (change.repInstance) {
        auto* repInstance = dynamic_cast<QORPLMRepInstanceImpl*>(change.child);
        if (!repInstance) return false;
        auto made = QORPLMRef<QORPLMRepOccurrenceImpl>::Adopt(new QORPLMRepOccurrenceImpl(repInstance, this));
        // Indexed before it is in the list: should push_back throw, the entry is left pointing to
        // a destroyed object. It is not read, because indexedVersion_ is 0 and the next use
        // rebuilds the index.
        childIndex_.emplace(change.id, ChildFound{nullptr, made.get()});
        made->slot_ = repOccurrences_.size();
        repOccurrences_.push_back(std::move(made));
      } else {
        auto* instance = dynamic_cast<QORPLMInstanceImpl*>(change.child);
        if (!instance) return false;
        // An instance with no target has nothing to show, so no occurrence is made; the full pass
        // and CountToMake apply the same rule.
        if (!instance->Target()) continue;
        auto made = QORPLMRef<QORPLMOccurrenceImpl>::Adopt(
            new QORPLMOccurrenceImpl(instance->Target(), instance, this));
        childIndex_.emplace(change.id, ChildFound{made.get()});
        made->slot_ = children_.size();
        children_.push_back(std::move(made));
        children_.back()->ListForUnfold();
      }
      continue;
    }
    // Nothing was shown for this id, for instance when the child was appended and removed within
    // the same changes: the append was skipped, so there is nothing to take out.
    if (found == childIndex_.end()) continue;
    const bool taken =
        change.repInstance
            ? TakeOut(repOccurrences_, found->second.repOccurrence,
                      found->second.repOccurrence ? found->second.repOccurrence->RepInstance() : nullptr,
                      change.child)
            : TakeOut(children_, found->second.occurrence,
                      found->second.occurrence ? found->second.occurrence->Instance() : nullptr, change.child);
    if (!taken) return false;
    childIndex_.erase(found);
    tookOut = tookOut || !change.repInstance;
  }
  // Done once after all changes, as it goes through the whole list. Representation occurrences are
  // not on that list, so taking them out does not call for it.
  if (tookOut) ForgetDetachedListed();
  return true;
}

// Counts what the full pass would create, so that the limit can refuse before anything changes;
// its conditions must match those of that pass. Of 5 instances with 1 removed, 1 without target
// and 2 already shown, it counts 1. The gaps must be closed first.
size_t QORPLMOccurrenceImpl::CountToMake(
    const std::vector<QORPLMRef<QORPLMInstanceImpl>>& instances,
    const std::vector<QORPLMRef<QORPLMRepInstanceImpl>>& repInstances) const {
  size_t count = 0;
  if (children_.empty()) {
    for (const auto& instance : instances) count += !instance->IsRemoved() && instance->Target();
  } else {
    std::unordered_set<const QORPLMInstanceImpl*> shown;
    shown.reserve(children_.size());
    for (const auto& child : children_) shown.insert(child->Instance());
    for (const auto& instance : instances)
      count += !instance->IsRemoved() && instance->Target() && !shown.contains(instance.get());
  }
  if (repOccurrences_.empty()) {
    for (const auto& repInstance : repInstances) count += !repInstance->IsRemoved();
  } else {
    std::unordered_set<const QORPLMRepInstanceImpl*> shown;
    shown.reserve(repOccurrences_.size());
    for (const auto& rep : repOccurrences_) shown.insert(rep->RepInstance());
    for (const auto& repInstance : repInstances)
      count += !repInstance->IsRemoved() && !shown.contains(repInstance.get());
  }
  return count;
}

// Brings the direct children, not those further down, in line with the reference. A matching
// version returns at once; else the recorded changes are tried, then the full comparison.
// syncedVersion_ moves only on success, so a failed call is taken up again by the next one.
HRESULT QORPLMOccurrenceImpl::Synchronize() {
  const uint64_t version = reference_->ChildrenVersion();
  if (syncedVersion_ == version) return S_OK;
  try {
    std::span<const QORPLMReferenceImpl::ChildChange> changes;
    // Version 0 means never synchronised: there is no state to replay changes on, so the full pass
    // runs.
    if (syncedVersion_ != 0 && reference_->ChangesSince(syncedVersion_, changes) && FollowChanges(changes)) {
      syncedVersion_ = version;
      indexedVersion_ = version;
      return S_OK;
    }
  } catch (const std::bad_alloc&) {
    // What was followed stands; the pass below finishes from there.
  }
  QORPLMCountOccurrenceChildPass();
  indexedVersion_ = 0;
  try {
    CloseGaps();
    const auto& instances = reference_->Instances();
    const auto& repInstances = reference_->RepInstances();
    QORPLMCountChildrenVisited(instances.size() + repInstances.size());
    // Refused before any occurrence is made or cut.
    if (!RoomFor(CountToMake(instances, repInstances))) return QOR_E_PLM_TOO_MANY_OCCURRENCES;
    std::vector<QORPLMOccurrenceImpl*> made;
    Reconcile(
        children_, instances, [](QORPLMOccurrenceImpl* o) { return o->Instance(); },
        [this, &made](QORPLMInstanceImpl* instance) {
          if (!instance->Target()) return QORPLMRef<QORPLMOccurrenceImpl>();
          auto child = QORPLMRef<QORPLMOccurrenceImpl>::Adopt(
              new QORPLMOccurrenceImpl(instance->Target(), instance, this));
          // Remembered here and listed after both passes. A child listed while it is being made
          // would stay on the list even if the pass then failed and left it out of children_.
          made.push_back(child.get());
          return child;
        });
    Reconcile(
        repOccurrences_, repInstances, [](QORPLMRepOccurrenceImpl* o) { return o->RepInstance(); },
        [this](QORPLMRepInstanceImpl* repInstance) {
          return QORPLMRef<QORPLMRepOccurrenceImpl>::Adopt(new QORPLMRepOccurrenceImpl(repInstance, this));
        });
    // Both lists may have a new order, so each child must learn its slot again before TakeOut can
    // find it.
    for (size_t slot = 0; slot < children_.size(); ++slot) children_[slot]->slot_ = slot;
    for (size_t slot = 0; slot < repOccurrences_.size(); ++slot) repOccurrences_[slot]->slot_ = slot;
    ForgetDetachedListed();
    for (QORPLMOccurrenceImpl* child : made) child->ListForUnfold();
  } catch (const std::bad_alloc&) {
    // Children made may be kept by the next pass without being listed.
    Top()->listsLost_ = true;
    return E_OUTOFMEMORY;
  }
  syncedVersion_ = version;
  return S_OK;
}

// Call it after Synchronize, as the index is only as current as syncedVersion_. Rebuilding may
// throw std::bad_alloc, which the caller has to catch. An unknown id gives an entry with both
// pointers null.
QORPLMOccurrenceImpl::ChildFound QORPLMOccurrenceImpl::FindChild(const QORPLMPhysicalId& id) {
  if (indexedVersion_ == 0 || indexedVersion_ != syncedVersion_) IndexChildren();
  const auto it = childIndex_.find(id);
  return it == childIndex_.end() ? ChildFound{} : it->second;
}

HRESULT QORPLMOccurrenceImpl::UnfoldEvery() {
  // Pre-order, with the occurrences still to unfold kept here: the tree is
  // as deep as the stored structure. Each is synchronised once, so the
  // children listed stay held by their fathers until their turn.
  try {
    std::vector<QORPLMOccurrenceImpl*> pending{this};
    while (!pending.empty()) {
      QORPLMOccurrenceImpl* next = pending.back();
      pending.pop_back();
      QORPLMCountChildrenVisited(1);
      RETURN_IF_FAILED(next->Synchronize());
      next->CloseGaps();
      // The walk reaches every child through children_, so the list has served its purpose. The
      // flags are cleared with it, so that a later change can list these children again.
      for (auto& listed : next->listed_) listed->listedInFather_ = false;
      next->listed_.clear();
      // Pushed last to first, as the end of pending is taken next: for A, B, C, the whole branch
      // of A is done before B.
      for (auto child = next->children_.rbegin(); child != next->children_.rend(); ++child)
        pending.push_back(child->get());
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT QORPLMOccurrenceImpl::Unfold() {
  if (QORPLMOccurrenceImpl* top = Top(); top->listsLost_) {
    // The flag stays set here: a walk from below the top says nothing about the lists of the other
    // branches.
    if (top != this) return UnfoldEvery();
    // A walk of the whole tree from its top brings every occurrence up to
    // date: from then on the lists are whole again, unless one is lost
    // again on the way.
    listsLost_ = false;
    const HRESULT hr = UnfoldEvery();
    if (FAILED(hr)) listsLost_ = true;
    return hr;
  }
  // Down the lists only: an occurrence not listed is up to date, and so is
  // everything below it. The visits are kept here: the tree is as deep as
  // the stored structure.
  struct Visit {
    QORPLMRef<QORPLMOccurrenceImpl> occurrence;
    QORPLMOccurrenceImpl* father;  // whose list it was on; null for this
  };
  try {
    std::vector<Visit> visits;
    visits.push_back({QORPLMRef<QORPLMOccurrenceImpl>(this), nullptr});
    while (!visits.empty()) {
      Visit visit = std::move(visits.back());
      visits.pop_back();
      QORPLMOccurrenceImpl* o = visit.occurrence.get();
      QORPLMCountChildrenVisited(1);
      // Cut from its father since it was listed, so it is no longer part of this tree. The visit's
      // own reference kept it alive until now; its father is only compared, not read.
      if (visit.father && o->father_ != visit.father) {
        o->listedInFather_ = false;
        continue;
      }
      if (const HRESULT hr = o->Synchronize(); FAILED(hr)) {
        if (hr == QOR_E_PLM_TOO_MANY_OCCURRENCES) {
          // Nothing was made: the visits not made are listed again, so that
          // the next Unfold takes them up.
          visits.push_back(std::move(visit));
          for (Visit& left : visits) {
            if (!left.father) continue;
            // The flag must go first, or ListForUnfold would stop at once. Its climb then puts the
            // fathers already visited back on their lists as well, so the next walk finds the way
            // down.
            left.occurrence->listedInFather_ = false;
            if (left.occurrence->father_ == left.father) left.occurrence->ListForUnfold();
          }
          return hr;
        }
        // The visits not made are on no list: the lists are no longer whole.
        Top()->listsLost_ = true;
        return hr;
      }
      // Cleared after its synchronisation, so that the children it made
      // stop at it when they list themselves.
      if (visit.father) o->listedInFather_ = false;
      std::vector<QORPLMRef<QORPLMOccurrenceImpl>> listed;
      // Taken off as a whole, while each child keeps its flag until its own visit, so that it is
      // not listed a second time in the meantime.
      listed.swap(o->listed_);
      for (auto child = listed.rbegin(); child != listed.rend(); ++child) visits.push_back({std::move(*child), o});
    }
  } catch (const std::bad_alloc&) {
    Top()->listsLost_ = true;
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT QORPLMOccurrenceImpl::ListChildOccurrences(std::vector<QORIPLMNavOccurrence_var>& children) {
  RETURN_IF_FAILED(Synchronize());
  // Synchronize may have followed a removal and left a null entry, which must not be handed out.
  CloseGaps();
  QORPLMCountChildrenVisited(children_.size());
  try {
    for (const auto& child : children_) {
      QORIPLMNavOccurrence_var held;
      held.attach(QORPLMHandOut<QORIPLMNavOccurrence>(child.get()));
      // Appended to what the caller's list already holds. If memory runs out, the ones added
      // before stay in it.
      children.push_back(std::move(held));
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT QORPLMOccurrenceImpl::FindChildOccurrence(QORIPLMNavInstance* instance, QORIPLMNavOccurrence*& child) {
  child = nullptr;
  auto* wanted = QORPLMImplOf<QORPLMInstanceImpl>(instance);
  if (!wanted) return S_FALSE;
  RETURN_IF_FAILED(Synchronize());
  try {
    QORPLMOccurrenceImpl* found = FindChild(wanted->Id()).occurrence;
    // The index goes by id, so the instance itself is compared too: another object with the same
    // id is not the one asked for.
    if (!found || found->Instance() != wanted) return S_FALSE;
    child = QORPLMHandOut<QORIPLMNavOccurrence>(found);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT QORPLMOccurrenceImpl::ListRepOccurrences(std::vector<QORIPLMNavRepOccurrence_var>& repOccurrences) {
  RETURN_IF_FAILED(Synchronize());
  // Removals leave null entries among the representation occurrences too.
  CloseGaps();
  QORPLMCountChildrenVisited(repOccurrences_.size());
  try {
    for (const auto& rep : repOccurrences_) {
      QORIPLMNavRepOccurrence_var held;
      held.attach(QORPLMHandOut<QORIPLMNavRepOccurrence>(rep.get()));
      repOccurrences.push_back(std::move(held));
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

// --- Representation occurrence -----------------------------------------------

QORPLMRepOccurrenceImpl::QORPLMRepOccurrenceImpl(QORPLMRepInstanceImpl* repInstance,
                                                 QORPLMOccurrenceImpl* father)
    : repInstance_(repInstance), father_(father) {
  SetLateType(kQORPLMRepOccurrenceLateType);
  // Counts against the same limit as the other occurrences, which is why CountToMake adds up both
  // kinds.
  liveOccurrences.fetch_add(1, std::memory_order_relaxed);
}

QORPLMRepOccurrenceImpl::~QORPLMRepOccurrenceImpl() {
  liveOccurrences.fetch_sub(1, std::memory_order_relaxed);
}

void* QORPLMRepOccurrenceImpl::QueryOwnInterface(const IID& iid) {
  if (iid == IID_QORIPLMNavRepOccurrence) return static_cast<QORIPLMNavRepOccurrence*>(this);
  if (iid == IID_QORIBuildPath) return static_cast<QORIBuildPath*>(this);
  if (iid == IID_QORIObjectIdentity) return static_cast<QORIObjectIdentity*>(this);
  return QORIPLMNavRepOccurrence::QueryOwnInterface(iid);
}

HRESULT QORPLMRepOccurrenceImpl::GetObjectId(QORUnicodeString& id) {
  id = QORUnicodeString(repInstance_->Id().ToString());
  return S_OK;
}

HRESULT QORPLMRepOccurrenceImpl::BuildPathElement(QORPathElement* fatherPath, QORPathElement*& path) {
  path = nullptr;
  try {
    std::vector<QORBaseUnknown*> chain;
    if (!fatherPath) {
      // ChainFromRoot clears the chain, so this occurrence is added after it: under B under root
      // A, the chain becomes A, B, then this one. With a father path, the chain is this one alone.
      if (!father_ || !father_->ChainFromRoot(chain)) return E_FAIL;
    }
    chain.push_back(static_cast<QORIPLMNavRepOccurrence*>(this));
    return MakePath(fatherPath, chain, path);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT QORPLMRepOccurrenceImpl::GetRepInstance(QORIPLMNavRepInstance*& repInstance) {
  repInstance = QORPLMHandOut<QORIPLMNavRepInstance>(repInstance_.get());
  return S_OK;
}

HRESULT QORPLMRepOccurrenceImpl::GetRepReference(QORIPLMNavRepReference*& repReference) {
  repReference = QORPLMHandOut<QORIPLMNavRepReference>(repInstance_->Target());
  return repReference ? S_OK : E_FAIL;
}

HRESULT QORPLMRepOccurrenceImpl::GetFatherOccurrence(QORIPLMNavOccurrence*& father) {
  father = QORPLMHandOut<QORIPLMNavOccurrence>(father_);
  // A representation occurrence is made with a father and is not a root, so having none means it
  // was cut off: an error, with no S_FALSE case.
  return father ? S_OK : E_FAIL;
}
