// The in-memory PLM components: what they hold, and the links between them.
//
// Ownership follows the product structure: a reference holds the instances,
// representation references and representation instances it aggregates; an
// instance holds the reference it instantiates. Back links (to the owner
// reference) are plain pointers, cleared when the owner goes, so a structure
// is freed as soon as its root is released. The session's space knows each
// component without holding it.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "QORIPLMNavInstance.h"
#include "QORIPLMNavReference.h"
#include "QORIPLMNavRepInstance.h"
#include "QORIPLMNavRepReference.h"
#include "QORPLMObjectPool.h"
#include "QORPLMRef.h"
#include "QORPLMRepository.h"

class QORPLMSessionSpace;
class QORPLMReferenceImpl;
class QORPLMInstanceImpl;
class QORPLMRepReferenceImpl;
class QORPLMRepInstanceImpl;
class QORPLMOccurrenceImpl;

// The part every component shares, reached from any of its interfaces with
// QORPLMCoreOf.
class QORPLMComponentCore {
 public:
  QORPLMComponentCore(const QORPLMComponentCore&) = delete;
  QORPLMComponentCore& operator=(const QORPLMComponentCore&) = delete;

  virtual QORIPLMComponent* Component() = 0;

  const QORPLMComponentRow& Row() const { return row_; }
  // Changes whenever a sibling order of any object may have changed, so that
  // what was derived from the orders is known to be stale.
  static uint64_t SiblingOrderEpoch();
  static void SiblingOrdersChanged();
  const QORPLMPhysicalId& Id() const { return row_.physicalId; }
  QORPLMComponentKind Kind() const { return row_.kind; }
  QORPLMComponentState State() const { return state_; }
  bool IsRemoved() const { return state_ == QORPLMComponentState::Removed; }
  const std::shared_ptr<QORPLMRepository>& Repository() const { return repository_; }

  QORPLMSessionSpace* Space() const { return space_; }
  void SetSpace(QORPLMSessionSpace* space) { space_ = space; }
  // Leaves the space (when in one).
  void DetachFromSpace();

  // The aggregating reference; null for a reference or once the owner went.
  QORPLMReferenceImpl* Owner() const { return owner_; }
  void SetOwner(QORPLMReferenceImpl* owner) { owner_ = owner; }
  // Where its owner keeps it; a hint, checked before use.
  size_t Slot() const { return slot_; }
  void SetSlot(size_t slot) { slot_ = slot; }
  // The owner's children version its adoption made (0: none), so that the
  // owner can forget it among its recent changes when it lets it go.
  uint64_t AdoptedVersion() const { return adoptedVersion_; }
  void SetAdoptedVersion(uint64_t version) { adoptedVersion_ = version; }

  // Every attribute value held, and those changed since the load.
  const std::map<std::string, QORPLMValue>& Attributes() const { return HeldAttributes().values; }
  const std::set<std::string>& ChangedAttributes() const { return HeldAttributes().changed; }
  // May throw std::bad_alloc.
  void LoadAttribute(const std::string& name, const QORPLMValue& value) { OwnAttributes().values[name] = value; }

  // A change of the object: a loaded one becomes Modified. E_FAIL when removed.
  HRESULT MarkChanged();
  // Removed: the owner's occurrences no longer show it.
  void MarkRemoved();
  // A removal taken back: state is what it had before, and the owner's
  // occurrences show it again.
  void Unremove(QORPLMComponentState state);
  // A change of its sibling order taken out: the order and the state it had
  // (it was not removed by the change). Allocates nothing.
  void RestoreOrder(int64_t order, QORPLMComponentState state) noexcept;
  // The edit record that last noted it made or changed (0: none), so that
  // a record keeps its values once at most.
  uint64_t EditMark() const { return editMark_; }
  void SetEditMark(uint64_t mark) { editMark_ = mark; }

  // The row changed in memory (the callers mark the change).
  QORPLMComponentRow& MutableRow() { return row_; }

  // After the store saved the object: New and Modified objects become
  // Unchanged at the store's new revision.
  void CommitSaved();
  // Replaces the row, every attribute value, the set of those changed since
  // the load, and the state: a refresh from the store, or a restore of a
  // local save. The physical id stays the object's own.
  void ResetContent(QORPLMComponentRow row, std::map<std::string, QORPLMValue> attributes,
                    std::set<std::string> changedAttributes, QORPLMComponentState state);

  HRESULT CoreGetAttribute(const QORString& name, QORPLMValue& value);
  HRESULT CoreSetAttribute(const QORString& name, const QORPLMValue& value);

 protected:
  QORPLMComponentCore(QORPLMComponentRow row, std::shared_ptr<QORPLMRepository> repository,
                      QORPLMComponentState state);
  virtual ~QORPLMComponentCore();

 private:
  QORPLMComponentRow row_;
  std::shared_ptr<QORPLMRepository> repository_;
  QORPLMComponentState state_;
  QORPLMSessionSpace* space_ = nullptr;
  QORPLMReferenceImpl* owner_ = nullptr;
  size_t slot_ = 0;
  uint64_t adoptedVersion_ = 0;
  uint64_t editMark_ = 0;
  // Made when the object first holds a value: most objects of a structure
  // hold none, and the empty containers were a sixth of each object.
  struct AttributeValues {
    std::map<std::string, QORPLMValue> values;
    std::set<std::string> changed;
  };
  const AttributeValues& HeldAttributes() const;
  AttributeValues& OwnAttributes();  // may throw std::bad_alloc
  std::unique_ptr<AttributeValues> attributes_;
};

// The core of a component of this library, or null for any other object.
QORPLMComponentCore* QORPLMCoreOf(QORBaseUnknown* object);
template <class T>
T* QORPLMImplOf(QORBaseUnknown* object) {
  return dynamic_cast<T*>(QORPLMCoreOf(object));
}

// QORIPLMComponent over the core, for one of the four kind interfaces.
template <class I>
class QORPLMComponentBase : public I, public QORPLMComponentCore {
 public:
  QORIPLMComponent* Component() override { return this; }
  // The row's: a copy of it per object was a heap block each, for a text
  // that most objects of a structure share.
  const char* GetLateType() const override { return Row().lateType.c_str(); }

  HRESULT GetObjectId(QORUnicodeString& id) override;
  HRESULT GetAdpID(QORIAdpPLMIdentificator*& identifier) override;
  QORPLMPhysicalId GetPhysicalId() override { return Id(); }
  QORPLMComponentKind GetComponentKind() override { return Kind(); }
  QORPLMComponentState GetState() override { return State(); }
  QORString GetKnowledgeType() override { return QORString(Row().knowledgeType); }
  QORUnicodeString GetDisplayName() override { return QORUnicodeString(Row().displayName); }
  HRESULT SetDisplayName(const QORUnicodeString& name) override;
  int64_t GetLoadedRevision() override { return Row().revision; }
  HRESULT GetAttribute(const QORString& name, QORPLMValue& value) override {
    return CoreGetAttribute(name, value);
  }
  HRESULT SetAttribute(const QORString& name, const QORPLMValue& value) override {
    return CoreSetAttribute(name, value);
  }

 protected:
  QORPLMComponentBase(QORPLMComponentRow row, std::shared_ptr<QORPLMRepository> repository,
                      QORPLMComponentState state, const IID& kindIid);
  ~QORPLMComponentBase() override = default;
  void* QueryOwnInterface(const IID& iid) override;

 private:
  const IID& kindIid_;
};

// Counts of the structure's passes over every child (QORPLMStructureTestHooks).
void QORPLMCountOccurrenceChildPass();
void QORPLMCountInstanceOrderPass();
void QORPLMCountChildrenVisited(size_t count);
void QORPLMCountChildIndexBuild();

// The occurrences linked from first (QORPLMReferenceImpl::FirstShowing) are
// to be brought up to date with their reference's children at the next
// synchronisation above them.
void QORPLMShowingsChanged(QORPLMOccurrenceImpl* first) noexcept;

// The children of one kind (instances or representation instances) that a
// reference aggregates, in sibling order, removed ones included. A child let
// go leaves an empty slot, closed up by the next reader, so that letting many
// go one at a time costs each a constant time. The order after every
// child's is kept while the sibling order epoch holds: creations take it
// without a scan, also after removals (a removal cannot raise it).
template <class T>
class QORPLMSiblings {
 public:
  const std::vector<QORPLMRef<T>>& All() const {
    CloseGaps();
    return items_;
  }
  // How many there are, without walking them.
  size_t Count() const { return items_.size() - gaps_; }

  // May throw std::bad_alloc.
  void Add(QORPLMRef<T> child) {
    const int64_t after = child->Row().order + 1;
    child->SetSlot(items_.size());
    items_.push_back(std::move(child));
    if (next_.valid) next_.next = std::max(next_.next, after);
  }
  // Takes child out; null when it is not one of them.
  QORPLMRef<T> Take(T* child) {
    size_t slot = child->Slot();
    if (slot >= items_.size() || items_[slot].get() != child) {
      const auto it = std::find_if(items_.begin(), items_.end(),
                                   [child](const QORPLMRef<T>& i) { return i.get() == child; });
      if (it == items_.end()) return QORPLMRef<T>();
      slot = static_cast<size_t>(it - items_.begin());
    }
    QORPLMRef<T> taken = std::move(items_[slot]);
    items_[slot] = QORPLMRef<T>();
    ++gaps_;
    return taken;
  }
  int64_t NextOrder() {
    const uint64_t epoch = QORPLMComponentCore::SiblingOrderEpoch();
    if (!next_.valid || next_.epoch != epoch) {
      QORPLMCountInstanceOrderPass();
      int64_t next = 0;
      for (const auto& i : items_) {
        if (i) next = std::max(next, i->Row().order + 1);
      }
      next_ = {epoch, next, true};
    }
    return next_.next;
  }
  // The children to be put in another order; Renumber once they are.
  std::vector<QORPLMRef<T>>& ForReorder() {
    CloseGaps();
    return items_;
  }
  // Gives each child its slot again after a change of the order.
  void Renumber() const {
    for (size_t slot = 0; slot < items_.size(); ++slot) items_[slot]->SetSlot(slot);
  }
  // Puts the children back in the order of before, a reorder taken out, and
  // leaves before with the order they had. False, nothing changed, when
  // before does not hold exactly the children there are now. Allocates
  // nothing.
  bool Restore(std::vector<QORPLMRef<T>>& before) noexcept {
    CloseGaps();
    if (before.size() != items_.size()) return false;
    // Every child of before in its own slot, and as many: the same children.
    for (const QORPLMRef<T>& child : before) {
      if (!child || child->Slot() >= items_.size() || items_[child->Slot()].get() != child.get())
        return false;
    }
    items_.swap(before);
    Renumber();
    return true;
  }

 private:
  void CloseGaps() const {
    if (gaps_ == 0) return;
    items_.erase(std::remove_if(items_.begin(), items_.end(), [](const QORPLMRef<T>& i) { return !i; }),
                 items_.end());
    gaps_ = 0;
    Renumber();
  }

  mutable std::vector<QORPLMRef<T>> items_;
  mutable size_t gaps_ = 0;
  struct {
    uint64_t epoch = 0;
    int64_t next = 0;
    bool valid = false;
  } next_;
};

class QORPLMReferenceImpl final : public QORPLMComponentBase<QORIPLMNavReference> {
  QOR_PLM_POOLED_CLASS(QORPLMReferenceImpl)

 public:
  // May throw std::bad_alloc.
  static QORPLMRef<QORPLMReferenceImpl> Make(QORPLMComponentRow row,
                                             std::shared_ptr<QORPLMRepository> repository,
                                             QORPLMComponentState state);

  HRESULT ListInstances(QORListPtrQORIPLMComponent& instances) override;
  HRESULT ListRepInstances(QORListPtrQORIPLMComponent& repInstances) override;
  HRESULT ListRepReferences(QORListPtrQORIPLMComponent& repReferences) override;
  int32_t CountInstances() override { return static_cast<int32_t>(instances_.Count()); }
  HRESULT CreateInstance(QORIPLMNavReference* instanceOf, const QORUnicodeString& displayName,
                         QORIPLMNavInstance*& instance) override;
  HRESULT RemoveInstance(QORIPLMNavInstance* instance) override;

  // Everything aggregated, removed instances included, in sibling order.
  const std::vector<QORPLMRef<QORPLMInstanceImpl>>& Instances() const { return instances_.All(); }
  const std::vector<QORPLMRef<QORPLMRepInstanceImpl>>& RepInstances() const { return repInstances_.All(); }
  // The order after every representation instance's.
  int64_t NextRepInstanceOrder() { return repInstances_.NextOrder(); }
  const std::vector<QORPLMRef<QORPLMRepReferenceImpl>>& RepReferences() const { return repReferences_; }
  // Adds an aggregated object (it gets this as owner). May throw std::bad_alloc.
  void Adopt(QORPLMRef<QORPLMInstanceImpl> instance);
  void Adopt(QORPLMRef<QORPLMRepInstanceImpl> repInstance);
  void Adopt(QORPLMRef<QORPLMRepReferenceImpl> repReference);
  // Lets a removed instance go once its removal is saved.
  void Drop(QORPLMInstanceImpl* instance);
  // Lets an aggregated representation go (it was removed from the database).
  void Drop(QORPLMRepInstanceImpl* repInstance);
  void Drop(QORPLMRepReferenceImpl* repReference);

  // Changes whenever what the occurrences of this reference show may have
  // changed: an instance or representation instance added, dropped, removed
  // or brought back, or their order. Never 0.
  uint64_t ChildrenVersion() const { return childrenVersion_; }
  // A change the occurrences cannot follow one child at a time (a new
  // order, a child shown again): they walk every child at their next pass.
  void ChildrenChanged();
  // child was added after every other (appended) or is no longer shown:
  // the occurrences follow it without walking the other children.
  void ChildChanged(QORPLMComponentCore* child, bool appended);

  // One change of the children, as the occurrences follow it.
  struct ChildChange {
    QORPLMComponentCore* child;  // null once it was let go
    QORPLMPhysicalId id;
    bool repInstance;
    bool appended;  // else no longer shown
  };
  // The changes made after version, oldest first; false when they are not
  // all known (a change of another kind, or too many ago).
  bool ChangesSince(uint64_t version, std::span<const ChildChange>& changes) const;

  // The first occurrence showing this reference; each links the next
  // (QORPLMOccurrenceImpl keeps the links).
  QORPLMOccurrenceImpl*& FirstShowing() { return firstShowing_; }

  // Whether other is this reference or one that its live instances reach.
  bool Reaches(const QORPLMReferenceImpl* other) const;

  // Puts the live instances (kind 0) or representation instances (kind 1)
  // in a new order: positions[i] is the 1-based place of the i-th live one
  // in its current order; removed ones follow. E_INVALIDARG for another kind
  // or positions that are not a permutation of 1..live count (nothing
  // changes). May throw std::bad_alloc.
  HRESULT ReorderLive(int kind, const std::vector<int32_t>& positions);
  // A reorder taken out: the children get the order of before back (see
  // QORPLMSiblings::Restore); false when they are no longer those children.
  bool RestoreOrder(std::vector<QORPLMRef<QORPLMInstanceImpl>>& before) noexcept;
  bool RestoreOrder(std::vector<QORPLMRef<QORPLMRepInstanceImpl>>& before) noexcept;

 private:
  template <class T>
  HRESULT ReorderChildren(QORPLMSiblings<T>& siblings, const std::vector<int32_t>& positions);

  QORPLMReferenceImpl(QORPLMComponentRow row, std::shared_ptr<QORPLMRepository> repository,
                      QORPLMComponentState state);
  ~QORPLMReferenceImpl() override;

  // Takes child out of siblings, when there, and lets it go.
  template <class T>
  void DropChild(QORPLMSiblings<T>& siblings, T* child);

  QORPLMSiblings<QORPLMInstanceImpl> instances_;
  uint64_t childrenVersion_ = 1;
  // The changes after version changesBase_, one per version.
  std::vector<ChildChange> changes_;
  uint64_t changesBase_ = 1;
  QORPLMOccurrenceImpl* firstShowing_ = nullptr;
  QORPLMSiblings<QORPLMRepInstanceImpl> repInstances_;
  std::vector<QORPLMRef<QORPLMRepReferenceImpl>> repReferences_;
};

class QORPLMInstanceImpl final : public QORPLMComponentBase<QORIPLMNavInstance> {
  QOR_PLM_POOLED_CLASS(QORPLMInstanceImpl)

 public:
  static QORPLMRef<QORPLMInstanceImpl> Make(QORPLMComponentRow row,
                                            std::shared_ptr<QORPLMRepository> repository,
                                            QORPLMComponentState state,
                                            QORPLMRef<QORPLMReferenceImpl> target);

  HRESULT GetReferenceInstanceOf(QORIPLMNavReference*& reference) override;
  HRESULT GetFatherReference(QORIPLMNavReference*& father) override;
  QORPLMPosition GetPosition() override { return Row().position; }
  HRESULT SetPosition(const QORPLMPosition& position) override;

  QORPLMReferenceImpl* Target() const { return target_.get(); }
  // Gives an instance made before its target (by an open) that target.
  void SetTarget(QORPLMRef<QORPLMReferenceImpl> target) { target_ = std::move(target); }

 private:
  QORPLMInstanceImpl(QORPLMComponentRow row, std::shared_ptr<QORPLMRepository> repository,
                     QORPLMComponentState state, QORPLMRef<QORPLMReferenceImpl> target);
  ~QORPLMInstanceImpl() override;

  QORPLMRef<QORPLMReferenceImpl> target_;
};

class QORPLMRepReferenceImpl final : public QORPLMComponentBase<QORIPLMNavRepReference> {
  QOR_PLM_POOLED_CLASS(QORPLMRepReferenceImpl)

 public:
  static QORPLMRef<QORPLMRepReferenceImpl> Make(QORPLMComponentRow row,
                                                std::shared_ptr<QORPLMRepository> repository,
                                                QORPLMComponentState state);

  HRESULT GetFatherReference(QORIPLMNavReference*& father) override;
  int GetLoadMode() override { return loadMode_; }
  HRESULT SetLoadMode(int loadMode) override;

 private:
  QORPLMRepReferenceImpl(QORPLMComponentRow row, std::shared_ptr<QORPLMRepository> repository,
                         QORPLMComponentState state);
  ~QORPLMRepReferenceImpl() override;

  int loadMode_;
};

class QORPLMRepInstanceImpl final : public QORPLMComponentBase<QORIPLMNavRepInstance> {
  QOR_PLM_POOLED_CLASS(QORPLMRepInstanceImpl)

 public:
  static QORPLMRef<QORPLMRepInstanceImpl> Make(QORPLMComponentRow row,
                                               std::shared_ptr<QORPLMRepository> repository,
                                               QORPLMComponentState state,
                                               QORPLMRef<QORPLMRepReferenceImpl> target);

  HRESULT GetRepReferenceInstanceOf(QORIPLMNavRepReference*& repReference) override;
  HRESULT GetFatherReference(QORIPLMNavReference*& father) override;

  QORPLMRepReferenceImpl* Target() const { return target_.get(); }
  // Gives a representation instance made before its target (by an open) that target.
  void SetTarget(QORPLMRef<QORPLMRepReferenceImpl> target) { target_ = std::move(target); }

 private:
  QORPLMRepInstanceImpl(QORPLMComponentRow row, std::shared_ptr<QORPLMRepository> repository,
                        QORPLMComponentState state, QORPLMRef<QORPLMRepReferenceImpl> target);
  ~QORPLMRepInstanceImpl() override;

  QORPLMRef<QORPLMRepReferenceImpl> target_;
};

// Hands out an object of this library as one of its interfaces, with a
// reference for the caller.
template <class I, class T>
I* QORPLMHandOut(T* object) {
  if (!object) return nullptr;
  I* itf = object;
  itf->AddRef();
  return itf;
}
