// Occurrences and representation occurrences. A father holds its children;
// a child keeps a plain pointer to its father, cleared when the father goes.
// A root occurrence is known to the session's space while it lives.
#pragma once

#include <span>
#include <unordered_map>
#include <vector>

#include "QORIPLMNavOccurrence.h"
#include "QORPLMComponentImpl.h"
#include "QORPLMRef.h"

class QORPLMSessionSpace;
class QORPLMRepOccurrenceImpl;

class QORPLMOccurrenceImpl final : public QORIPLMNavOccurrence {
 public:
  // A new root occurrence of reference, registered in space (may be null).
  // May throw std::bad_alloc.
  static QORPLMRef<QORPLMOccurrenceImpl> MakeRoot(QORPLMReferenceImpl* reference, QORPLMSessionSpace* space);

  HRESULT GetObjectId(QORUnicodeString& id) override;
  HRESULT BuildPathElement(QORPathElement* fatherPath, QORPathElement*& path) override;
  HRESULT GetReference(QORIPLMNavReference*& reference) override;
  HRESULT GetInstance(QORIPLMNavInstance*& instance) override;
  HRESULT GetFatherOccurrence(QORIPLMNavOccurrence*& father) override;
  HRESULT GetRootOccurrence(QORIPLMNavOccurrence*& root) override;
  bool IsRootOccurrence() override { return !instance_; }
  HRESULT ListChildOccurrences(std::vector<QORIPLMNavOccurrence_var>& children) override;
  HRESULT ListRepOccurrences(std::vector<QORIPLMNavRepOccurrence_var>& repOccurrences) override;
  HRESULT FindChildOccurrence(QORIPLMNavInstance* instance, QORIPLMNavOccurrence*& child) override;

  QORPLMReferenceImpl* Reference() const { return reference_.get(); }
  // The occurrence whose reference was asked for last (GetReference) among
  // those that show reference and still hang under a root; null when none.
  // What is then asked of the reference is asked about that showing.
  static QORPLMOccurrenceImpl* LastShowing(const QORPLMReferenceImpl* reference);
  QORPLMInstanceImpl* Instance() const { return instance_.get(); }
  QORPLMOccurrenceImpl* Father() const { return father_; }
  void SetFather(QORPLMOccurrenceImpl* father) { father_ = father; }
  void SetSpace(QORPLMSessionSpace* space) { space_ = space; }
  // The physical id its object id is made of.
  const QORPLMPhysicalId& IdentityId() const;

  // Brings the children up to date with the reference's live instances and
  // representation instances (kept, added, dropped): the reference's changes
  // since the last time one at a time when it knows them all, else a pass
  // over every child. E_OUTOFMEMORY; QOR_E_PLM_TOO_MANY_OCCURRENCES, the
  // children as they were, when it would make more than the host allows.
  HRESULT Synchronize();
  // The child occurrence or representation occurrence of that object id
  // among the children as the last Synchronize left them (a child occurrence
  // first); both null when none. May throw std::bad_alloc.
  struct ChildFound {
    QORPLMOccurrenceImpl* occurrence = nullptr;
    QORPLMRepOccurrenceImpl* repOccurrence = nullptr;
  };
  ChildFound FindChild(const QORPLMPhysicalId& id);
  // Synchronizes the whole tree below: this, and below it the occurrences
  // made or changed since the last Unfold that reached them (the others are
  // up to date).
  HRESULT Unfold();
  const std::vector<QORPLMRef<QORPLMOccurrenceImpl>>& Children() {
    CloseGaps();
    return children_;
  }
  const std::vector<QORPLMRef<QORPLMRepOccurrenceImpl>>& RepOccurrences() {
    CloseGaps();
    return repOccurrences_;
  }
  // The next Unfold above reaches this occurrence: it is listed with its
  // father, and so on up to the first one listed already.
  void ListForUnfold() noexcept;
  QORPLMOccurrenceImpl* NextShowing() const { return nextShowing_; }

  // The chain from the root down to this; false when it is cut.
  bool ChainFromRoot(std::vector<QORBaseUnknown*>& chain);

 protected:
  ~QORPLMOccurrenceImpl() override;
  void* QueryOwnInterface(const IID& iid) override;

 private:
  QORPLMOccurrenceImpl(QORPLMReferenceImpl* reference, QORPLMInstanceImpl* instance,
                       QORPLMOccurrenceImpl* father);

  // Follows the reference's changes one child at a time; false when one
  // cannot be followed so (a pass over every child then finishes). May
  // throw std::bad_alloc.
  bool FollowChanges(std::span<const QORPLMReferenceImpl::ChildChange> changes);
  // Takes child, which shows shown, out of list, its place left empty; false
  // when it is not there or shows another object than changed.
  template <class Child>
  bool TakeOut(std::vector<QORPLMRef<Child>>& list, Child* child, const QORPLMComponentCore* shown,
               const QORPLMComponentCore* changed);
  // Every child occurrence and representation occurrence by object id.
  void IndexChildren();
  // The children without the places of those taken out, each told its place.
  void CloseGaps();
  // Forgets the listed children that no longer hang here.
  void ForgetDetachedListed();
  // How many child occurrences and representation occurrences a pass over
  // every child makes.
  size_t CountToMake(const std::vector<QORPLMRef<QORPLMInstanceImpl>>& instances,
                     const std::vector<QORPLMRef<QORPLMRepInstanceImpl>>& repInstances) const;
  // Unfold when the lists of what changed cannot be trusted: every occurrence below.
  HRESULT UnfoldEvery();
  // The top of the tree this hangs in (a root, or the top of a cut branch).
  QORPLMOccurrenceImpl* Top() noexcept;

  QORPLMRef<QORPLMReferenceImpl> reference_;
  QORPLMRef<QORPLMInstanceImpl> instance_;  // null for a root
  QORPLMOccurrenceImpl* father_ = nullptr;
  QORPLMSessionSpace* space_ = nullptr;  // roots only
  // In sibling order; a child taken out leaves an empty place until the
  // next reader of every child, so that taking one out costs a constant time.
  std::vector<QORPLMRef<QORPLMOccurrenceImpl>> children_;
  std::vector<QORPLMRef<QORPLMRepOccurrenceImpl>> repOccurrences_;
  size_t gaps_ = 0;  // empty places in both
  size_t slot_ = 0;  // its place among its father's children
  // The children the next Unfold here visits: made or changed since the
  // last one, or above one that was.
  std::vector<QORPLMRef<QORPLMOccurrenceImpl>> listed_;
  bool listedInFather_ = false;
  // On a tree's top: set when a list of what changed in the tree could not
  // be kept, so that Unfold visits every occurrence until one from the top
  // has brought them all up to date.
  bool listsLost_ = false;
  // The other occurrences showing the same reference.
  QORPLMOccurrenceImpl* previousShowing_ = nullptr;
  QORPLMOccurrenceImpl* nextShowing_ = nullptr;
  // The reference's children version the children were last brought to (0: never).
  uint64_t syncedVersion_ = 0;
  // The children by object id, for the version it was made for (0: none),
  // so that a list of selections is resolved in time linear in its length.
  std::unordered_map<QORPLMPhysicalId, ChildFound> childIndex_;
  uint64_t indexedVersion_ = 0;
};

class QORPLMRepOccurrenceImpl final : public QORIPLMNavRepOccurrence {
 public:
  HRESULT GetObjectId(QORUnicodeString& id) override;
  HRESULT BuildPathElement(QORPathElement* fatherPath, QORPathElement*& path) override;
  HRESULT GetRepInstance(QORIPLMNavRepInstance*& repInstance) override;
  HRESULT GetRepReference(QORIPLMNavRepReference*& repReference) override;
  HRESULT GetFatherOccurrence(QORIPLMNavOccurrence*& father) override;

  QORPLMRepInstanceImpl* RepInstance() const { return repInstance_.get(); }
  void SetFather(QORPLMOccurrenceImpl* father) { father_ = father; }

 protected:
  ~QORPLMRepOccurrenceImpl() override;
  void* QueryOwnInterface(const IID& iid) override;

 private:
  friend class QORPLMOccurrenceImpl;
  QORPLMRepOccurrenceImpl(QORPLMRepInstanceImpl* repInstance, QORPLMOccurrenceImpl* father);

  QORPLMRef<QORPLMRepInstanceImpl> repInstance_;
  QORPLMOccurrenceImpl* father_ = nullptr;
  size_t slot_ = 0;  // its place among its father's representation occurrences
};

// While one lives on a thread, synchronisations there are not refused at the
// occurrence limit: an edit taken back brings back what was shown before
// it, while the occurrences the edit's command still holds (detached, about
// to go) are counted too.
class QORPLMOccurrenceLimitLifted {
 public:
  QORPLMOccurrenceLimitLifted();
  ~QORPLMOccurrenceLimitLifted();
  QORPLMOccurrenceLimitLifted(const QORPLMOccurrenceLimitLifted&) = delete;
  QORPLMOccurrenceLimitLifted& operator=(const QORPLMOccurrenceLimitLifted&) = delete;
};

// The late types of occurrences, for extensions declared on them.
inline constexpr const char* kQORPLMOccurrenceLateType = "PCCMemZorpOccurrence";
inline constexpr const char* kQORPLMRepOccurrenceLateType = "PCCMemZorpRepOccurrence";
