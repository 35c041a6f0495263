// The copy-and-paste actor over the session's components. The clipboard
// keeps physical ids, not handles, so it never keeps a session's objects
// alive; a paste finds them again in the current session.
#include "QORCCP_Actor.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "QORAuthEditorHelper.h"
#include "QORCCPTestHooks.h"
#include "QORError.h"
#include "QORIPLMNavReference.h"
#include "QORIPLMRepInstances.h"
#include "QORPLMComponentImpl.h"
#include "QORPLMObjectOperations.h"
#include "QORPLMSessionSpace.h"
#include "QORPathElement.h"

// Interface ids built with this macro differ only in their last byte, n, so each use needs its own
// value.
#define QOR_PLM_AUTHORING_IID(n)                                                \
  {                                                                             \
    0x7c31a0e5, 0x2b44, 0x4d0f, { 0xa1, 0x6e, 0x53, 0x90, 0x0b, 0x7d, 0x21, n } \
  }

const IID IID_QORCCP_Actor = QOR_PLM_AUTHORING_IID(0x01);

namespace {

constexpr const char* kCCPCatalog = "QORCCPMessages";

// What a paste needs to make the instance anew: the id of the reference it instantiates, not of
// the copied instance, with its position and name.
struct ClipboardEntry {
  QORPLMPhysicalId reference;
  QORPLMPosition position;
  std::string displayName;
};

// Guards both the clipboards and the cut counter. It is not recursive, so code holding it must not
// call a function that locks it again, such as CutRefusedByHook.
std::mutex& StateMutex() {
  static std::mutex mutex;
  return mutex;
}

// One clipboard for each clipboard type, shared by all actors built with that type. The map is
// never destroyed, so it can still be used during process exit. Hold StateMutex while using the
// returned reference.
std::map<int, std::vector<ClipboardEntry>>& Clipboards() {
  static auto* clipboards = new std::map<int, std::vector<ClipboardEntry>>;
  return *clipboards;
}

int& CutsBeforeRefusal() {
  static int count = 0;
  return count;
}

// Counts down one step for each call and refuses when it reaches 0. After RefuseCut(3) two calls
// pass, the third is refused, and later calls pass again because the counter rests at 0.
bool CutRefusedByHook() {
  std::lock_guard<std::mutex> lock(StateMutex());
  int& n = CutsBeforeRefusal();
  if (n <= 0) return false;
  return --n == 0;
}

void PushRefusal(const char* msgId, const std::string& text) {
  QORError_var error;
  error.attach(new (std::nothrow)
                   QORError(3, QORString(kCCPCatalog), QORString(msgId), QORUnicodeString(text)));
  if (error) QORError::PushError(E_FAIL, error.get());
}

// The object a handle stands for: a path's leaf, else the handle itself.
QORBaseUnknown_var ObjectOf(const QORBaseUnknown_var& handle) {
  // Path elements are counted from 1, so the index GetSize() is the last element.
  if (const QORPathElement_var path{handle.get()}) return path->GetElement(path->GetSize());
  return handle;
}

// The instance or representation instance behind an object; null for a
// root occurrence, a reference or anything else.
QORPLMComponentCore* InstanceOf(const QORBaseUnknown_var& object) {
  QORBaseUnknown_var instance;
  if (FAILED(QORAuthEditorHelper::GetInstance(object, instance))) return nullptr;
  return QORPLMCoreOf(instance.get());
}

// The local handle lets go on return, so the pointer carries no reference of its own: something
// else must keep the component loaded while it is used.
QORPLMReferenceImpl* ReferenceOf(const QORBaseUnknown_var& object) {
  QORIPLMNavReference_var reference;
  if (FAILED(QORAuthEditorHelper::GetReference(object, reference.put_void(), IID_QORIPLMNavReference)))
    return nullptr;
  return QORPLMImplOf<QORPLMReferenceImpl>(reference.get());
}

// Accepts null, so that refusal messages can be built even when nothing was resolved.
std::string NameOf(const QORPLMComponentCore* component) {
  return component ? component->Row().displayName : std::string("The selection");
}

}  // namespace

QORCCP_Actor::QORCCP_Actor(int clipboardType, void* /*editor*/) : clipboardType_(clipboardType) {}

QORCCP_Actor::~QORCCP_Actor() = default;

void* QORCCP_Actor::QueryOwnInterface(const IID& iid) {
  if (iid == IID_QORCCP_Actor) return this;
  return QORBaseUnknown::QueryOwnInterface(iid);
}

// Refuses an empty list or one with a null handle and then keeps the former selection. Success
// discards the resolved objects, so Initialization must run again before CanCopy, CanCut, Cut or
// CanPaste can succeed.
int QORCCP_Actor::setSelection(const QORListValQORBaseUnknown_var& selection) {
  if (selection.empty()) return 0;
  if (std::any_of(selection.begin(), selection.end(), [](const QORBaseUnknown_var& h) { return !h; }))
    return 0;
  try {
    selection_ = selection;
  } catch (const std::bad_alloc&) {
    return 0;
  }
  objects_.clear();
  initialized_ = false;
  return 1;
}

// Resolves the selection once into objects_, which the later checks and Cut work on. The list is
// built aside and moved in whole, so after a failure objects_ is empty rather than partly filled.
int QORCCP_Actor::Initialization() {
  objects_.clear();
  initialized_ = false;
  QORPLMSessionSpace* space = nullptr;
  if (selection_.empty() || FAILED(QORPLMSessionSpace::Current(space))) return 0;
  try {
    QORListValQORBaseUnknown_var objects;
    for (const QORBaseUnknown_var& handle : selection_) {
      QORBaseUnknown_var object = ObjectOf(handle);
      if (!object) return 0;
      objects.push_back(std::move(object));
    }
    objects_ = std::move(objects);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  initialized_ = true;
  return 1;
}

// Only product instances with a target can be copied. A representation instance fails the cast and
// refuses the whole selection, although CanCut would accept it.
int QORCCP_Actor::CanCopy() {
  if (!initialized_) return 0;
  for (const QORBaseUnknown_var& object : objects_) {
    const auto* instance = dynamic_cast<QORPLMInstanceImpl*>(InstanceOf(object));
    if (!instance || instance->IsRemoved() || !instance->Target()) return 0;
  }
  return 1;
}

int QORCCP_Actor::Copy() {
  if (CanCopy() != 1) return 0;
  try {
    std::vector<ClipboardEntry> entries;
    for (const QORBaseUnknown_var& object : objects_) {
      // Not tested for null: CanCopy has just accepted the same objects.
      const auto* instance = dynamic_cast<QORPLMInstanceImpl*>(InstanceOf(object));
      entries.push_back({instance->Target()->Id(), instance->Row().position, instance->Row().displayName});
    }
    std::lock_guard<std::mutex> lock(StateMutex());
    // Replaces the former content of this clipboard type instead of adding to it. The entries were
    // collected before the lock was taken, so the mutex is held only for the exchange.
    Clipboards()[clipboardType_] = std::move(entries);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}

// One object that cannot be cut refuses the whole selection. The test hook is asked only once the
// actor is initialized, so earlier calls do not use up its count.
int QORCCP_Actor::CanCut(int /*mode*/) {
  if (!initialized_) return 0;
  if (CutRefusedByHook()) {
    PushRefusal("CutRefused", "The selection cannot be cut.");
    return 0;
  }
  for (const QORBaseUnknown_var& object : objects_) {
    QORPLMComponentCore* instance = InstanceOf(object);
    QORPLMReferenceImpl* owner = instance ? instance->Owner() : nullptr;
    if (!instance || !owner || !QORPLMIsEditable(*instance) || !QORPLMIsEditable(*owner)) {
      PushRefusal("CutRefused", NameOf(instance) + " cannot be cut.");
      return 0;
    }
  }
  return 1;
}

// Checks each object itself instead of relying on CanCut, and goes on after a refusal: a return of
// 0 can mean that some objects were removed. It does not fill the clipboard; Copy has to run first
// for that.
int QORCCP_Actor::Cut() {
  if (!initialized_) return 0;
  // A selection may name one object twice; it is removed once.
  std::vector<QORPLMComponentCore*> removed;
  int done = 1;
  for (const QORBaseUnknown_var& object : objects_) {
    QORPLMComponentCore* instance = InstanceOf(object);
    // Without this test the second mention of a removed instance would go through the owner and
    // removal checks again and could turn a successful cut into 0.
    if (std::find(removed.begin(), removed.end(), instance) != removed.end()) continue;
    QORPLMReferenceImpl* owner = instance ? instance->Owner() : nullptr;
    if (!owner || !QORPLMIsEditable(*instance) || !QORPLMIsEditable(*owner)) {
      done = 0;
      continue;
    }
    HRESULT hr = E_FAIL;
    if (auto* productInstance = dynamic_cast<QORPLMInstanceImpl*>(instance)) {
      hr = owner->RemoveInstance(productInstance);
    } else if (auto* repInstance = dynamic_cast<QORPLMRepInstanceImpl*>(instance)) {
      // Representation instances are removed through the owner's QORIPLMRepInstances interface; if
      // either interface is absent, hr stays E_FAIL and the object counts as not cut.
      const QORIPLMRepInstances_var repInstances(static_cast<QORIPLMNavReference*>(owner));
      const QORIPrdRepInstance_var shown(static_cast<QORIPLMNavRepInstance*>(repInstance));
      if (repInstances && shown) hr = repInstances->RemoveRepInstance(shown.get());
    }
    if (FAILED(hr)) {
      done = 0;
      continue;
    }
    try {
      removed.push_back(instance);
    } catch (const std::bad_alloc&) {
      return 0;
    }
  }
  return done;
}

int QORCCP_Actor::CanPaste() {
  if (!initialized_) return 0;
  QORPLMSessionSpace* space = nullptr;
  if (FAILED(QORPLMSessionSpace::Current(space))) return 0;
  std::vector<ClipboardEntry> entries;
  {
    std::lock_guard<std::mutex> lock(StateMutex());
    // Works on a copy, so the lock is not held while components are examined and errors pushed. A
    // type never copied to gets an empty entry here and is refused just below.
    entries = Clipboards()[clipboardType_];
  }
  if (entries.empty()) {
    PushRefusal("ClipboardEmpty", "There is nothing to paste.");
    return 0;
  }
  for (const QORBaseUnknown_var& object : objects_) {
    QORPLMReferenceImpl* target = ReferenceOf(object);
    if (!target || !QORPLMIsEditable(*target)) {
      PushRefusal("PasteRefused", NameOf(target) + " cannot receive the paste.");
      return 0;
    }
    for (const ClipboardEntry& entry : entries) {
      auto* item = dynamic_cast<QORPLMReferenceImpl*>(space->Find(entry.reference));
      // The clipboard holds only ids, so the item may have been unloaded or removed since the
      // copy. It must also belong to the target's repository and must not already reach the
      // target: with A containing B, pasting A into B would make A contain itself.
      if (!item || item->IsRemoved() || item->Repository() != target->Repository() || item->Reaches(target)) {
        PushRefusal("PasteRefused", NameOf(target) + " cannot receive the paste.");
        return 0;
      }
    }
  }
  return 1;
}

// Works on the targets passed in, not on the selection, so neither Initialization nor CanPaste is
// required. Every entry is tried under every target: two targets and three entries give up to six
// instances. A failure sets the result to 0 without stopping or undoing the rest.
int QORCCP_Actor::Paste(const QORListValQORBaseUnknown_var& targets) {
  QORPLMSessionSpace* space = nullptr;
  if (targets.empty() || FAILED(QORPLMSessionSpace::Current(space))) return 0;
  std::vector<ClipboardEntry> entries;
  {
    std::lock_guard<std::mutex> lock(StateMutex());
    entries = Clipboards()[clipboardType_];
  }
  if (entries.empty()) return 0;
  int done = 1;
  for (const QORBaseUnknown_var& handle : targets) {
    QORPLMReferenceImpl* target = handle ? ReferenceOf(ObjectOf(handle)) : nullptr;
    if (!target) {
      done = 0;
      continue;
    }
    for (const ClipboardEntry& entry : entries) {
      auto* item = dynamic_cast<QORPLMReferenceImpl*>(space->Find(entry.reference));
      QORIPLMNavInstance_var made;
      // The order of the tests matters: made is only filled once CreateInstance has succeeded, so
      // SetPosition must come last.
      if (!item || FAILED(target->CreateInstance(item, QORUnicodeString(entry.displayName), *made.put())) ||
          FAILED(made->SetPosition(entry.position)))
        done = 0;
    }
  }
  return done;
}

void QORCCPTestHooks::RefuseCut(int n) {
  std::lock_guard<std::mutex> lock(StateMutex());
  CutsBeforeRefusal() = n;
}

// Empties the clipboards of every type and disarms a pending cut refusal, so one test leaves
// nothing to the next.
void QORCCPTestHooks::Reset() {
  std::lock_guard<std::mutex> lock(StateMutex());
  CutsBeforeRefusal() = 0;
  Clipboards().clear();
}
