#include "OrrinEngStreamServices.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include "OrrinEngCoreModelHelper.h"
#include "OrrinEngLoadTimeFlags.h"
#include "OrrinEngOpenSaveServices.h"
#include "OrrinISessionServerManager.h"
#include "OrrinSessionHelper.h"
#include "PLMIRepresentationLoadMode.h"
#include "QORIPLMNavInstance.h"
#include "QORIPLMNavRepInstance.h"
#include "QORIPLMNavRepOccurrence.h"
#include "QORIPLMNavRepReference.h"
#include "QOROmxEventSource.h"
#include "QORPLMEditRecord.h"
#include "QORPathElement.h"

namespace {

constexpr int kVisuMode = 1;
constexpr int kEditMode = 3;
constexpr const char* kInputError = "inputError";

// Index = mode number.
constexpr const char* kModeNames[] = {"PLMMode", "VisuMode", "LinkableMode", "EditMode", "DMUMode", "UVMode"};

QORUnicodeString ModeName(int mode) {
  if (mode < 0 || mode >= static_cast<int>(std::size(kModeNames))) return QORUnicodeString("unknownMode");
  return QORUnicodeString(kModeNames[mode]);
}

// Appends the representation reference of each of reference's own
// representation instances; the listing's code.
HRESULT AppendOwnRepReferences(QORIPLMNavReference* reference, QORListPtrQORIPLMComponent& repReferences) {
  QORListPtrQORIPLMComponent repInstances;
  const HRESULT hr = reference->ListRepInstances(repInstances);
  for (int i = 1; i <= repInstances.Size(); ++i) {
    const QORIPLMNavRepInstance_var repInstance(repInstances[i]);
    if (!repInstance) continue;
    QORIPLMNavRepReference_var repReference;
    if (SUCCEEDED(repInstance->GetRepReferenceInstanceOf(*repReference.put())) && repReference)
      RETURN_IF_FAILED(repReferences.Append(repReference.get()));
  }
  return hr;
}

// The reference each instance of reference instantiates, in order; the
// listing's code.
HRESULT ListChildReferences(QORIPLMNavReference* reference, std::vector<QORIPLMNavReference_var>& children) {
  QORListPtrQORIPLMComponent instances;
  const HRESULT hr = reference->ListInstances(instances);
  for (int i = 1; i <= instances.Size(); ++i) {
    const QORIPLMNavInstance_var instance(instances[i]);
    if (!instance) continue;
    QORIPLMNavReference_var child;
    if (SUCCEEDED(instance->GetReferenceInstanceOf(*child.put())) && child)
      children.push_back(std::move(child));
  }
  return hr;
}

// The representation references of a structure, read in the order of the
// listing that goes down every path (each reference's children, one per
// instance, before its own representations), without going down every
// path: a store may share a reference at each level, and the paths are then
// exponential in the depth.
class RepReferenceWalk {
 public:
  // Appends to visits the listing's entries, except that a reference is gone
  // down at most visitsPerReference times: later ones are left out. last is
  // the whole listing's last entry (null when it is empty). The code of the
  // listing of top's own representations.
  HRESULT Walk(QORIPLMNavReference* top, int visitsPerReference, std::vector<QORIPLMNavRepReference*>& visits,
               QORIPLMNavRepReference*& last) {
    struct Frame {
      Node* node;
      size_t next;
    };
    Node& root = Get(top);
    root.visits = 1;
    std::vector<Frame> frames{{&root, 0}};
    while (!frames.empty()) {
      Frame& frame = frames.back();
      Node& node = *frame.node;
      if (frame.next < node.children.size()) {
        Node& child = Get(node.children[frame.next++].get());
        if (++child.visits <= visitsPerReference) frames.push_back({&child, 0});
        continue;
      }
      for (const QORIPLMNavRepReference_var& own : node.own) visits.push_back(own.get());
      if (!node.lastKnown) {
        if (!node.own.empty()) node.last = node.own.back().get();
        for (size_t i = node.children.size(); i > 0 && !node.last; --i)
          node.last = Get(node.children[i - 1].get()).last;
        node.lastKnown = true;
      }
      frames.pop_back();
    }
    last = root.last;
    return root.ownListing;
  }

 private:
  struct Node {
    std::vector<QORIPLMNavReference_var> children;
    std::vector<QORIPLMNavRepReference_var> own;
    HRESULT ownListing = S_OK;
    int visits = 0;
    QORIPLMNavRepReference* last = nullptr;
    bool lastKnown = false;
  };

  // The reference's node, listed the first time it is reached.
  Node& Get(QORIPLMNavReference* reference) {
    const auto [it, added] = nodes_.try_emplace(reference);
    Node& node = it->second;
    if (added) {
      ListChildReferences(reference, node.children);
      QORListPtrQORIPLMComponent repReferences;
      node.ownListing = AppendOwnRepReferences(reference, repReferences);
      for (int i = 1; i <= repReferences.Size(); ++i) {
        QORIPLMNavRepReference_var repReference(repReferences[i]);
        if (repReference) node.own.push_back(std::move(repReference));
      }
    }
    return node;
  }

  // Node addresses stay valid as the map grows.
  std::unordered_map<QORIPLMNavReference*, Node> nodes_;
};

// Sets target on one representation. Without the fall-back's say over the
// result: a representation that could not take the requested mode is put
// in the visualization mode so that it stays usable, but the caller must
// still learn that its request failed.
HRESULT SetWithFallback(PLMIRepresentationLoadMode* loadMode, int target) {
  const HRESULT hr = loadMode->SetLoadMode(target);
  if (FAILED(hr) && !OrrinEngIsNoVisuModeFallback()) loadMode->SetLoadMode(kVisuMode);
  return hr;
}

// The session's lifecycle source raises "representation_switched" when
// that event is active.
void RaiseRepresentationSwitched() {
  OrrinISessionServerManager_var manager;
  if (FAILED(OrrinSessionHelper::GetOrrinISessionServerManager(*manager.put())) || !manager) return;
  QOROmxEventSource* source = manager->GetLifecycleEventSource();
  if (source && source->IsEventActive(OrrinRepresentationSwitchedEvent))
    source->Emit(OrrinRepresentationSwitchedEvent, QOREventArgument::Integer(1));
}

}  // namespace

void OrrinEngStreamServices::LoadModeFromName(const QORUnicodeString& name, int& mode) {
  for (int i = 0; i < static_cast<int>(std::size(kModeNames)); ++i) {
    if (name == QORUnicodeString(kModeNames[i])) {
      mode = i;
      return;
    }
  }
  mode = kEditMode;
}

HRESULT OrrinEngStreamServices::GetAllChildrenOccurrences(
    const QORIPLMNavOccurrence_var& occurrence, std::vector<QORIPLMNavOccurrence_var>& occurrences) {
  if (!occurrence) return E_FAIL;
  try {
    // Depth first, each occurrence before its children, with the lists of
    // children still to go through kept here: a tree is as deep as its
    // stored structure.
    struct Level {
      std::vector<QORIPLMNavOccurrence_var> children;
      size_t next = 0;
    };
    std::vector<Level> levels(1);
    HRESULT result = occurrence->ListChildOccurrences(levels.back().children);
    while (!levels.empty()) {
      Level& level = levels.back();
      if (level.next == level.children.size()) {
        levels.pop_back();
        continue;
      }
      const QORIPLMNavOccurrence_var child = level.children[level.next++];
      occurrences.push_back(child);
      levels.emplace_back();
      result |= child->ListChildOccurrences(levels.back().children);
    }
    return result;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT OrrinEngStreamServices::GetAllChildrenRepReferences(const QORIPLMNavReference_var& reference,
                                                            QORListPtrQORIPLMComponent& repReferences) {
  if (!reference) return E_FAIL;
  try {
    // Each reference's children before its own representations, with the
    // references still to go through kept here: a structure is as deep as
    // the store holds it.
    struct Level {
      QORIPLMNavReference_var reference;
      std::vector<QORIPLMNavReference_var> children;
      size_t next = 0;
    };
    std::vector<Level> levels;
    levels.push_back({reference, {}, 0});
    ListChildReferences(reference.get(), levels.back().children);
    while (levels.size() > 1 || levels.back().next < levels.back().children.size()) {
      Level& level = levels.back();
      if (level.next < level.children.size()) {
        QORIPLMNavReference_var child = level.children[level.next++];
        levels.push_back({std::move(child), {}, 0});
        ListChildReferences(levels.back().reference.get(), levels.back().children);
        continue;
      }
      // A child's own listing is not the walk's result.
      AppendOwnRepReferences(level.reference.get(), repReferences);
      levels.pop_back();
    }
    return AppendOwnRepReferences(reference.get(), repReferences);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT OrrinEngStreamServices::GetAllChildrenReferencesAndRepReferences(
    const QORIPLMNavReference_var& reference, QORListPtrQORIPLMComponent& references,
    QORListPtrQORIPLMComponent& repReferences) {
  if (!reference) return E_FAIL;
  try {
    std::vector<QORIPLMNavReference_var> children;
    ListChildReferences(reference.get(), children);
    for (const QORIPLMNavReference_var& child : children) {
      GetAllChildrenRepReferences(child, repReferences);
      RETURN_IF_FAILED(references.Append(child.get()));
    }
    return AppendOwnRepReferences(reference.get(), repReferences);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT OrrinEngStreamServices::GetLoadMode(QORBaseUnknown* object, QORUnicodeString& mode) {
  mode = QORUnicodeString(kInputError);
  if (!object) return E_FAIL;
  const PLMIRepresentationLoadMode_var loadMode(object);
  if (!loadMode) return E_FAIL;
  int number = 0;
  const HRESULT hr = loadMode->GetLoadMode(number);
  if (SUCCEEDED(hr)) mode = ModeName(number);
  return hr;
}

HRESULT OrrinEngStreamServices::GetLoadMode(QORPathElement* path, QORUnicodeString& mode) {
  mode = QORUnicodeString(kInputError);
  if (!path) return E_FAIL;
  const QORPathElement_var copy = path->Clone();
  if (!copy) return E_FAIL;
  copy->InitToLeafElement();
  const QORBaseUnknown_var repOccurrence = copy->FindElement(IID_QORIPLMNavRepOccurrence);
  if (!repOccurrence) return S_FALSE;
  return GetLoadMode(repOccurrence.get(), mode);
}

HRESULT OrrinEngStreamServices::GetLoadMode(const QORUnicodeString& componentId, QORUnicodeString& mode) {
  mode = QORUnicodeString(kInputError);
  QORIPLMNavRepReference_var repReference;
  // Whatever keeps the id from designating a loaded representation (not
  // loaded, not an id, another kind of object) is the client's "inputError".
  if (FAILED(OrrinEngOpenSaveServices::SearchComponentInSession(componentId, IID_QORIPLMNavRepReference,
                                                                repReference.put_void())) ||
      !repReference)
    return S_FALSE;
  return GetLoadMode(static_cast<QORBaseUnknown*>(repReference.get()), mode);
}

HRESULT OrrinEngStreamServices::GetLoadMode(const std::vector<QORPathElement*>& paths,
                                            const std::vector<QORUnicodeString>& componentIds,
                                            std::vector<QORUnicodeString>& modes) {
  try {
    size_t appended = 0;
    for (QORPathElement* path : paths) {
      QORUnicodeString mode;
      if (SUCCEEDED(GetLoadMode(path, mode))) {
        modes.push_back(mode);
        ++appended;
      }
    }
    for (const QORUnicodeString& id : componentIds) {
      QORUnicodeString mode;
      if (SUCCEEDED(GetLoadMode(id, mode))) {
        modes.push_back(mode);
        ++appended;
      }
    }
    return appended == paths.size() + componentIds.size() ? S_OK : E_FAIL;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT OrrinEngStreamServices::SwitchToTargetModeFromOccurrence(QORBaseUnknown* object,
                                                                 const QORUnicodeString& targetMode) {
  int target = kEditMode;
  LoadModeFromName(targetMode, target);
  const QORIPLMNavOccurrence_var occurrence(object);
  if (!occurrence) return E_FAIL;
  try {
    std::vector<QORIPLMNavOccurrence_var> occurrences{occurrence};
    HRESULT result = GetAllChildrenOccurrences(occurrence, occurrences);

    std::vector<QORIPLMNavRepReference_var> repReferences;
    if (SUCCEEDED(result)) {
      QORListPtrQORIPLMComponent listed;
      for (const QORIPLMNavOccurrence_var& o : occurrences) {
        QORIPLMNavReference_var reference;
        result = o->GetReference(*reference.put());
        if (reference) AppendOwnRepReferences(reference.get(), listed);
      }
      // A representation shown under several occurrences is switched once.
      std::unordered_set<QORIPLMNavRepReference*> seen;
      for (int i = 1; i <= listed.Size(); ++i) {
        const QORIPLMNavRepReference_var repReference(listed[i]);
        if (repReference && seen.insert(repReference.get()).second) repReferences.push_back(repReference);
      }
    }

    if (SUCCEEDED(result)) {
      const bool force = OrrinEngIsForceVisuMode();
      if (force) target = kVisuMode;
      for (const QORIPLMNavRepReference_var& repReference : repReferences) {
        const PLMIRepresentationLoadMode_var loadMode(repReference.get());
        if (!loadMode) continue;
        int current = 0;
        if (SUCCEEDED(loadMode->GetLoadMode(current)) && (current != target || force))
          result |= SetWithFallback(loadMode.get(), target);
      }
    }
    return result;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT OrrinEngStreamServices::SwitchToTargetModeFromReference(QORBaseUnknown* object,
                                                                const QORUnicodeString& targetMode) {
  int target = kEditMode;
  LoadModeFromName(targetMode, target);
  const QORIPLMNavReference_var reference(object);
  if (!reference) return E_FAIL;
  try {
    // A representation reached again is visited again: a second visit finds
    // the mode already set, or tries the change again from where the
    // fall-back left it. From its third visit on, a visit changes nothing
    // and adds no code the second did not, so a reference is gone down
    // twice at most and the cost follows the distinct references.
    RepReferenceWalk walk;
    std::vector<QORIPLMNavRepReference*> repReferences;
    QORIPLMNavRepReference* last = nullptr;
    HRESULT result = walk.Walk(reference.get(), 2, repReferences, last);
    if (OrrinEngIsForceVisuMode()) target = kVisuMode;
    for (QORIPLMNavRepReference* repReference : repReferences) {
      const PLMIRepresentationLoadMode_var loadMode(repReference);
      if (!loadMode) continue;
      int current = 0;
      if (SUCCEEDED(loadMode->GetLoadMode(current)) && current != target)
        result |= SetWithFallback(loadMode.get(), target);
    }
    return result;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT OrrinEngStreamServices::GetDistinctRepReferences(const QORIPLMNavReference_var& reference,
                                                         QORListPtrQORIPLMComponent& repReferences,
                                                         int& lastIndex) {
  lastIndex = 0;
  if (!reference) return E_FAIL;
  try {
    RepReferenceWalk walk;
    std::vector<QORIPLMNavRepReference*> visits;
    QORIPLMNavRepReference* last = nullptr;
    const HRESULT result = walk.Walk(reference.get(), 1, visits, last);
    // One reference may hold a representation another one holds too.
    std::unordered_set<QORIPLMNavRepReference*> seen;
    for (QORIPLMNavRepReference* repReference : visits) {
      if (!seen.insert(repReference).second) continue;
      RETURN_IF_FAILED(repReferences.Append(repReference));
      if (repReference == last) lastIndex = repReferences.Size();
    }
    return result;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT OrrinEngStreamServices::SwitchToTargetMode(QORBaseUnknown* object,
                                                   const QORUnicodeString& targetMode) {
  if (!object) return E_FAIL;
  if (const QORIPLMNavOccurrence_var occurrence(object); occurrence)
    return SwitchToTargetModeFromOccurrence(object, targetMode);
  if (const QORIPLMNavReference_var reference(object); reference)
    return SwitchToTargetModeFromReference(object, targetMode);

  const QORIPLMNavRepReference_var repReference(object);
  const QORIPLMNavRepOccurrence_var repOccurrence(object);
  if (!repReference && !repOccurrence) return E_FAIL;
  const PLMIRepresentationLoadMode_var loadMode(repReference
                                                    ? static_cast<QORBaseUnknown*>(repReference.get())
                                                    : static_cast<QORBaseUnknown*>(repOccurrence.get()));
  if (!loadMode) return E_FAIL;
  int target = kEditMode;
  LoadModeFromName(targetMode, target);
  int current = 0;
  RETURN_IF_FAILED(loadMode->GetLoadMode(current));
  if (current == target) return S_FALSE;
  return loadMode->SetLoadMode(target);
}

HRESULT OrrinEngStreamServices::SwitchToTargetMode(QORPathElement* path, const QORUnicodeString& componentId,
                                                   const QORUnicodeString& targetMode) {
  QORBaseUnknown_var leaf;
  if (path) {
    path->InitToLeafElement();
    leaf = path->NextFatherElement();
  }
  if (!leaf) {
    QORBaseUnknown_var found;
    if (SUCCEEDED(OrrinEngOpenSaveServices::SearchComponentInSession(componentId, IID_QORIPLMNavRepReference,
                                                                     found.put_void())) &&
        found) {
      leaf = std::move(found);
    } else if (SUCCEEDED(OrrinEngOpenSaveServices::SearchComponentInSession(
                   componentId, IID_QORIPLMNavReference, found.put_void())) &&
               found) {
      leaf = std::move(found);
    }
  }
  // A switch that went through but whose synchronisation fails is taken
  // back, in the store and the session: the command answers that failure.
  // (A representation whose own switch failed keeps its fall-back, and the
  // others their switch, as the switch answers.)
  QORPLMEditRecord record;
  HRESULT result = SwitchToTargetMode(leaf.get(), targetMode);

  QORBaseUnknown_var top;
  if (path) {
    path->InitToTopElement();
    top = path->NextChildElement();
  }
  // Listeners learn of every attempt, also of one that failed.
  RaiseRepresentationSwitched();

  if (SUCCEEDED(result)) {
    if (const QORIPLMNavOccurrence_var occurrence(top.get()); occurrence) {
      OrrinEngCoreModelHelper helper;
      // A synchronisation that went well keeps the switch's own code: an
      // S_FALSE ("nothing to change") must reach the caller as it is.
      const HRESULT synchronized = helper.Synchronize(occurrence.get());
      if (FAILED(synchronized)) {
        record.Undo();
        result = synchronized;
      }
    }
  }
  return result;
}
