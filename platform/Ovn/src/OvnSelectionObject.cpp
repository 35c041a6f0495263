/*
 * Builds selection objects from path elements, finds the path of a selection again, and turns
 * selections into parameters and back. A selection made from a path carries the ids, the tree key
 * and its own clone of the path. One read from parameters has only the ids and the key, so
 * GetPathElement needs the installed resolver for it. The ids travel as one joined text, which is
 * why converting a path refuses ids that this text could not carry.
 */
#include "OvnSelectionObject.h"

#include <atomic>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "OvnSelectionObjectSerializer.h"
#include "OvnTestHooksState.h"
#include "OvnViewTreeKey.h"
#include "QORIObjectIdentity.h"
#include "QORListPtrOvnSelectionObject.h"

const char* const OvnSelectionObject::_Type = "OvnSelectionObject";

namespace {

std::atomic<OvnSelectionObject::PathResolver> resolver{nullptr};

constexpr const char* kIdPathKey = "idPath";
constexpr const char* kTreeKeyKey = "treeKey";

// JoinIds does no escaping: an id with the separator inside would come back from SplitIds as two
// ids, and an empty one would be rejected there or read as the empty path.
bool ValidId(const std::string& id) {
  return !id.empty() && id.find(OvnSelectionObject::kIdSeparator) == std::string::npos;
}

std::string JoinIds(const std::vector<QORUnicodeString>& ids) {
  std::string text;
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i) text += OvnSelectionObject::kIdSeparator;
    text += ids[i].str();
  }
  return text;
}

// False for an empty id anywhere ("a//b", "/a", "a/"); the empty text is the
// empty path.
bool SplitIds(std::string_view text, std::vector<QORUnicodeString>& ids) {
  ids.clear();
  if (text.empty()) return true;
  for (;;) {
    // For "a/b" the first round takes "a" and leaves "b"; the second finds no separator, so the
    // rest is taken and the loop ends. "a/" leaves an empty text, which the next round rejects.
    const size_t end = text.find(OvnSelectionObject::kIdSeparator);
    const std::string_view id = text.substr(0, end);
    if (id.empty()) return false;
    ids.emplace_back(id);
    if (end == std::string_view::npos) return true;
    text.remove_prefix(end + 1);
  }
}

}  // namespace

// The functions below use this to make an empty selection and fill its ids, key and path in place.
// Make returns a unique_ptr, so an early return or an exception frees the half-filled object.
struct OvnSelectionObjectAccess {
  static std::unique_ptr<OvnSelectionObject> Make() {
    return std::unique_ptr<OvnSelectionObject>(new OvnSelectionObject());
  }
  static std::vector<QORUnicodeString>& IdPath(OvnSelectionObject& s) { return s.idPath_; }
  static QORUnicodeString& TreeKey(OvnSelectionObject& s) { return s.treeKey_; }
  static QORPathElement_var& Path(OvnSelectionObject& s) { return s.path_; }
};

// Swaps in one atomic step and returns the previous resolver, so a caller can put it back later.
// With null installed, GetPathElement fails for selections that store no path.
OvnSelectionObject::PathResolver OvnSelectionObject::SetPathResolver(PathResolver r) {
  return resolver.exchange(r);
}

OvnSelectionObject::OvnSelectionObject() = default;

OvnSelectionObject::~OvnSelectionObject() = default;

// Find adds a reference to the key it returns, which the caller must release. A tree that no
// longer exists gives E_FAIL and a null key.
HRESULT OvnSelectionObject::GetViewTreeKey(OvnViewTreeKey*& key) const {
  key = OvnViewTreeKey::Find(treeKey_);
  return key ? S_OK : E_FAIL;
}

HRESULT OvnSelectionObject::GetPathElement(QORPathElement*& path) const {
  path = nullptr;
  if (path_) {
    // A copy each time, so no caller can change what this selection designates.
    QORPathElement_var copy = path_->Clone();
    if (!copy) return E_OUTOFMEMORY;
    path = copy.release();
    return S_OK;
  }
  if (idPath_.empty()) return E_FAIL;
  // Loaded once, so the null test and the call use the same function even if SetPathResolver runs
  // in between.
  const PathResolver resolve = resolver.load();
  if (!resolve) return E_FAIL;
  QORPathElement* found = nullptr;
  HRESULT hr = E_FAIL;
  // An exception from the resolver ends here as a failure code. found may already be set by then,
  // and is released below.
  try {
    hr = resolve(idPath_, treeKey_, found);
  } catch (const std::bad_alloc&) {
    hr = E_OUTOFMEMORY;
  } catch (...) {
    hr = E_FAIL;
  }
  if (FAILED(hr) || !found) {
    // A resolver that failed but handed something out does not leak it.
    if (found) found->Release();
    return FAILED(hr) ? hr : E_FAIL;
  }
  path = found;
  return hr;
}

HRESULT OvnSelectionObject::GetDefaultValue(OvnSelectionObject*& value) {
  value = nullptr;
  try {
    value = OvnSelectionObjectAccess::Make().release();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT OvnSelectionObject::CreateOvnSelectionObjectsFromPathElement(QORPathElement* path,
                                                                     const OvnViewTreeKey& key,
                                                                     QORListPtrOvnSelectionObject& list) {
  OvnTestHooksState& hooks = OvnHooks();
  // Counted before the checks, so refused and failed calls are in the count too.
  ++hooks.selectionConversionCalls;
  if (FAILED(hooks.selectionConversionResult)) return hooks.selectionConversionResult;
  if (!path || path->GetSize() == 0) return E_INVALIDARG;
  try {
    std::unique_ptr<OvnSelectionObject> selection = OvnSelectionObjectAccess::Make();
    std::vector<QORUnicodeString>& ids = OvnSelectionObjectAccess::IdPath(*selection);
    ids.reserve(static_cast<size_t>(path->GetSize()));
    // Positions start at 1: a path of three elements is read at 1, 2 and 3. One element without an
    // identity or a usable id gives up the whole selection and leaves the list as it was.
    for (int i = 1; i <= path->GetSize(); ++i) {
      const QORBaseUnknown_var element = path->GetElement(i);
      QORIObjectIdentity_var identity(element.get());
      if (!identity) return E_FAIL;
      QORUnicodeString id;
      RETURN_IF_FAILED(identity->GetObjectId(id));
      if (!ValidId(id.str())) return E_FAIL;
      ids.push_back(std::move(id));
    }
    OvnSelectionObjectAccess::TreeKey(*selection) = key.GetKeyId();
    // A copy: the caller may go on changing its path.
    QORPathElement_var copy = path->Clone();
    if (!copy) return E_OUTOFMEMORY;
    OvnSelectionObjectAccess::Path(*selection) = std::move(copy);
    // A count of 0 or 1 with S_OK is the ordinary case. S_FALSE with a count of 0 goes on below
    // instead, adds the one object and returns S_FALSE; a count of 3 adds the object and two
    // decoys.
    if (hooks.selectionConversionCount < 2 && hooks.selectionConversionResult == S_OK)
      return list.Append(std::move(selection));

    // Test hook: the path's own object first, then the decoys; nothing
    // reaches the caller's list unless all were made.
    QORListPtrOvnSelectionObject made;
    RETURN_IF_FAILED(made.Append(std::move(selection)));
    for (int i = 1; i < hooks.selectionConversionCount; ++i) {
      OvnSelectionObject* decoy = nullptr;
      RETURN_IF_FAILED(OvnSelectionObject::GetDefaultValue(decoy));
      RETURN_IF_FAILED(made.Append(std::unique_ptr<OvnSelectionObject>(decoy)));
    }
    while (made.Size() > 0) RETURN_IF_FAILED(list.Append(made.Detach(1)));
    return hooks.selectionConversionResult;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

// The cast checks nothing, so object must point at an OvnSelectionObject. Only the ids and the key
// are written; a stored path is left out.
HRESULT OvnSerializeSelectionObject(const void* object, Ovn::Parameters& out) {
  if (!object) return E_POINTER;
  const auto& selection = *static_cast<const OvnSelectionObject*>(object);
  try {
    RETURN_IF_FAILED(out.WriteString(kIdPathKey, QORUnicodeString(JoinIds(selection.GetIdPath()))));
    return out.WriteString(kTreeKeyKey, selection.GetTreeKey());
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

void* OvnUnserializeSelectionObject(const Ovn::Parameters& in) {
  try {
    QORUnicodeString idPath;
    QORUnicodeString treeKey;
    if (FAILED(in.ReadString(kIdPathKey, idPath)) || FAILED(in.ReadString(kTreeKeyKey, treeKey)))
      return nullptr;
    std::unique_ptr<OvnSelectionObject> selection = OvnSelectionObjectAccess::Make();
    // An empty text passes and gives an empty id path, for which GetPathElement later returns
    // E_FAIL.
    if (!SplitIds(idPath.str(), OvnSelectionObjectAccess::IdPath(*selection))) return nullptr;
    OvnSelectionObjectAccess::TreeKey(*selection) = std::move(treeKey);
    return selection.release();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
