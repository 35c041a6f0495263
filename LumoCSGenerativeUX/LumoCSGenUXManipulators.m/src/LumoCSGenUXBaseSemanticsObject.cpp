/*
 * Forms the base of a tree of parsed objects, where each node owns its children under string keys,
 * either one child or a list per key. Walks over the tree gather input names and build
 * manipulators by calling the same method on the children, and they go on past a failing child and
 * report the failure at the end. Type, subtype and mode start a node's meaning, and their getters
 * fail while the value is empty or zero. The free functions and the appender here keep name lists
 * free of repeats without comparing every pair.
 */
#include "LumoCSGenUXBaseSemanticsObject.h"

#include <string_view>
#include <unordered_set>

#include "JSONKeyHash.h"
#include "JSONStreams.h"

const LumoCSGenUXBaseSemanticsObject::Keys LumoCSGenUXBaseSemanticsObject::Vocabulary = {"subType"};

// Removes repeats from position kept onward and leaves the first kept names as they are, even
// repeats among them. With kept 2, {"a", "b", "a", "c", "c"} becomes {"a", "b", "c"}: the third
// name repeats a kept one and the fifth repeats the fourth.
void LumoCSGenUXDropRepeats(std::vector<QORUnicodeString>& names, size_t kept) {
  if (names.size() <= kept) return;
  // Marked first and moved after: the set looks into the names themselves.
  std::vector<bool> repeated(names.size(), false);
  {
    std::unordered_set<std::string_view, JSON::KeyHash, JSON::KeyEqual> seen;
    seen.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i)
      if (!seen.insert(names[i].str()).second && i >= kept) repeated[i] = true;
  }
  size_t to = kept;
  for (size_t i = kept; i < names.size(); ++i) {
    if (repeated[i]) continue;
    // Moves the name down over the gap left by dropped ones; the test avoids moving a string onto
    // itself.
    if (to != i) names[to] = std::move(names[i]);
    ++to;
  }
  names.resize(to);
}

// Indexes the names already in the list. The appender holds a reference to that list, so the list
// must outlive it, and a name pushed by other means later is not seen.
LumoCSGenUXNameAppender::LumoCSGenUXNameAppender(std::vector<QORUnicodeString>& names) : names_(names) {
  index_.reserve(names.size());
  for (const QORUnicodeString& name : names) index_.insert(name.str());
}

bool LumoCSGenUXNameAppender::Holds(const QORUnicodeString& name) const {
  return index_.find(std::string_view(name.str())) != index_.end();
}

// Returns whether the name was new; the index and the list grow together.
bool LumoCSGenUXNameAppender::Append(const QORUnicodeString& name) {
  if (!index_.insert(name.str()).second) return false;
  names_.push_back(name);
  return true;
}

// Appends everything first and then drops repeats past the old size, so names that were there
// before keep their places.
void LumoCSGenUXAppendUnique(std::vector<QORUnicodeString>& names,
                             const std::vector<QORUnicodeString>& added) {
  if (&names == &added || added.empty()) return;  // a list adds nothing to itself
  const size_t kept = names.size();
  names.insert(names.end(), added.begin(), added.end());
  LumoCSGenUXDropRepeats(names, kept);
}

LumoCSGenUXBaseSemanticsObject::LumoCSGenUXBaseSemanticsObject(QORUnicodeString type, int subType)
    : type_(std::move(type)), subType_(subType) {}

// Releases the one reference held for each child. Null entries are possible, since the Add methods
// store what they are given.
LumoCSGenUXBaseSemanticsObject::~LumoCSGenUXBaseSemanticsObject() {
  for (auto& [key, child] : single_)
    if (child) child->Release();
  for (auto& [key, list] : lists_)
    for (LumoCSGenUXBaseSemanticsObject* child : list)
      if (child) child->Release();
  single_.clear();
  lists_.clear();
}

// Repeats are dropped once here, after the whole subtree has been walked; the children are asked
// through CollectRelatedInputs, which spares a pass at every level. Names the caller already had
// are left alone, and those gathered before a failure are kept.
HRESULT LumoCSGenUXBaseSemanticsObject::GetRelatedInputs(std::vector<QORUnicodeString>& names) const {
  const size_t kept = names.size();
  const HRESULT hr = CollectRelatedInputs(names);
  LumoCSGenUXDropRepeats(names, kept);
  return hr;
}

HRESULT LumoCSGenUXBaseSemanticsObject::CollectRelatedInputs(std::vector<QORUnicodeString>& names) const {
  return GetAttributesRelatedInputs(names);
}

HRESULT LumoCSGenUXBaseSemanticsObject::GetType(QORUnicodeString& type) const {
  if (type_.IsEmpty()) return E_FAIL;
  type = type_;
  return S_OK;
}

// Zero means that no subtype was set, so the caller's variable is then left unchanged.
HRESULT LumoCSGenUXBaseSemanticsObject::GetSubType(int& subType) const {
  if (subType_ == 0) return E_FAIL;
  subType = subType_;
  return S_OK;
}

// Fails on zero in the same way. Callers that ignore the result rely on their own starting value
// of 0 staying in place.
HRESULT LumoCSGenUXBaseSemanticsObject::GetMode(int& mode) const {
  if (mode_ == 0) return E_FAIL;
  mode = mode_;
  return S_OK;
}

HRESULT LumoCSGenUXBaseSemanticsObject::SetType(const QORUnicodeString& type) {
  type_ = type;
  return S_OK;
}

HRESULT LumoCSGenUXBaseSemanticsObject::SetSubType(int subType) {
  subType_ = subType;
  return S_OK;
}

HRESULT LumoCSGenUXBaseSemanticsObject::SetMode(int mode) {
  mode_ = mode;
  return S_OK;
}

// A key may be in use in either map but not in both; the two Add methods check here before
// storing.
bool LumoCSGenUXBaseSemanticsObject::AttributeExists(const QORUnicodeString& key) const {
  return single_.count(key) != 0 || lists_.count(key) != 0;
}

// Fails once a subtype is set, so a node that already has one is not read a second time.
HRESULT LumoCSGenUXBaseSemanticsObject::ParseSubTypeName(const JSON::JIStream& stream,
                                                         QORUnicodeString& name) {
  const char* key = Vocabulary.SUB_TYPE.ConvertToChar();
  if (subType_ != 0 || !stream.Exist(key)) return E_FAIL;
  name = stream.ReadString(key);
  return S_OK;
}

HRESULT LumoCSGenUXBaseSemanticsObject::GetAttributesRelatedInputs(
    std::vector<QORUnicodeString>& names) const {
  int failures = 0;
  for (const auto& [key, child] : single_)
    if (child && FAILED(child->CollectRelatedInputs(names))) ++failures;
  for (const auto& [key, list] : lists_)
    for (const LumoCSGenUXBaseSemanticsObject* child : list)
      if (child && FAILED(child->CollectRelatedInputs(names))) ++failures;
  return failures ? E_FAIL : S_OK;
}

// Fails by default, so a node whose class does not override it makes the BuildManipulators of its
// ancestors fail too, although the handles built elsewhere still reach the list.
HRESULT LumoCSGenUXBaseSemanticsObject::BuildSpecificManipulators(LumoCSGenUXSemanticsProcessorManager&,
                                                                  const std::vector<QORUnicodeString>&,
                                                                  std::vector<LumoCSGenUXBaseManipulator*>&) {
  return E_FAIL;
}

// Children come before the node's own manipulators. The list can hold new entries even when the
// result is E_FAIL.
HRESULT LumoCSGenUXBaseSemanticsObject::BuildManipulators(LumoCSGenUXSemanticsProcessorManager& manager,
                                                          const std::vector<QORUnicodeString>& names,
                                                          std::vector<LumoCSGenUXBaseManipulator*>& out) {
  // Appended where they go, in the order of a subtree's walk: gathered per
  // object and appended to its parent's, each was copied once per level
  // above it.
  int failures = 0;
  for (const auto& [key, child] : single_)
    if (child && FAILED(child->BuildManipulators(manager, names, out))) ++failures;
  for (const auto& [key, list] : lists_)
    for (LumoCSGenUXBaseSemanticsObject* child : list)
      if (child && FAILED(child->BuildManipulators(manager, names, out))) ++failures;
  if (FAILED(BuildSpecificManipulators(manager, names, out))) ++failures;
  return failures ? E_FAIL : S_OK;
}

// Hands out the stored pointer without adding a reference, so the caller must not release it.
// Success does not rule out a null child.
HRESULT LumoCSGenUXBaseSemanticsObject::GetSingleAttribute(const QORUnicodeString& key,
                                                           LumoCSGenUXBaseSemanticsObject*& child) const {
  const auto it = single_.find(key);
  if (it == single_.end()) return E_FAIL;
  child = it->second;
  return S_OK;
}

// Appends to the caller's vector, nulls included, whereas GetChildren skips them.
HRESULT LumoCSGenUXBaseSemanticsObject::GetListAttribute(
    const QORUnicodeString& key, std::vector<LumoCSGenUXBaseSemanticsObject*>& children) const {
  const auto it = lists_.find(key);
  if (it == lists_.end()) return E_FAIL;
  children.insert(children.end(), it->second.begin(), it->second.end());
  return S_OK;
}

void LumoCSGenUXBaseSemanticsObject::GetChildren(
    std::vector<LumoCSGenUXBaseSemanticsObject*>& children) const {
  for (const auto& [key, child] : single_)
    if (child) children.push_back(child);
  for (const auto& [key, list] : lists_)
    for (LumoCSGenUXBaseSemanticsObject* child : list)
      if (child) children.push_back(child);
}

// On success the caller's reference passes to this object, which releases it in the destructor. On
// failure the caller still owns the child.
HRESULT LumoCSGenUXBaseSemanticsObject::AddSingleAttribute(const QORUnicodeString& key,
                                                           LumoCSGenUXBaseSemanticsObject* child) {
  if (AttributeExists(key)) return E_FAIL;
  single_.emplace(key, child);
  return S_OK;
}

// Ownership of every child in the list moves on success, as for a single one; on failure the
// caller must release them all.
HRESULT LumoCSGenUXBaseSemanticsObject::AddListAttribute(
    const QORUnicodeString& key, const std::vector<LumoCSGenUXBaseSemanticsObject*>& children) {
  if (AttributeExists(key)) return E_FAIL;
  lists_.emplace(key, children);
  return S_OK;
}
