/*
 * Holds what the manipulators have in common: the operator they belong to, a data type, the inputs
 * they change, the inputs they merely relate to, a hidden flag and a diagnostic. Derived classes
 * add their own fields on top, calling the base Serialize for JSON and _UpdateResults for a
 * results object. The two name lists are kept apart by the Add methods, which skip a name found in
 * either one. The Set methods replace a list as given, without that check, so the order of Set and
 * Add calls matters.
 */
#include "LumoCSGenUXBaseManipulator.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "JSONKeyHash.h"
#include "JSONStreams.h"
#include "LumoCSGenUXBaseSemanticsResults.h"
#include "LumoCSGenUXManipulatorJSON.h"
#include "OvnParameters.h"

const DataTypesStrings LumoCSGenUXBaseManipulator::DataTypes = {"Angle",  "Length", "Ratio",  "Radius",
                                                                "Vector", "Matrix", "Boolean"};

using LumoCSGenUXManipulatorJSON::ToText;

// The class name passed on is what GetName returns; derived classes hand their own to the other
// constructor.
LumoCSGenUXBaseManipulator::LumoCSGenUXBaseManipulator()
    : LumoCSGenUXBaseManipulator(QORUnicodeString("LumoCSGenUXBaseManipulator")) {}

LumoCSGenUXBaseManipulator::LumoCSGenUXBaseManipulator(const QORUnicodeString& className)
    : className_(className) {}

LumoCSGenUXBaseManipulator::~LumoCSGenUXBaseManipulator() = default;

// The diagnostic key is written only when there is text, so a reader must accept its absence; the
// other keys are always written.
HRESULT LumoCSGenUXBaseManipulator::Serialize(const Ovn::Parameters&, JSON::JOStream& output) {
  output.Add("parentName", operatorName_);
  output.Add("dataType", dataType_);
  output.Add("manipDataNames", manipulatedInputNames_);
  output.Add("relatedDataNames", relatedInputNames_);
  LumoCSGenUXManipulatorJSON::AddFlag(output, "isHidden", isHidden_);
  if (!diagnostic_.IsEmpty()) output.Add("diagnostic", diagnostic_);
  return S_OK;
}

// Builds a plain results object, data type included. A derived class that needs a richer type
// creates it itself and passes it to _UpdateResults.
std::shared_ptr<LumoCSGenUXBaseSemanticsResults> LumoCSGenUXBaseManipulator::GetResults() {
  auto results = std::make_shared<LumoCSGenUXBaseSemanticsResults>();
  results->operatorName = operatorName_.str();
  results->dataType = dataType_.str();
  for (const std::string& name : ToText(manipulatedInputNames_))
    results->manipulatedInputNames.push_back(name);
  for (const std::string& name : ToText(relatedInputNames_)) results->relatedInputNames.push_back(name);
  results->isHidden = isHidden_ != 0;
  return results;
}

// Fills in the shared fields of an object made by a derived class. The data type is left for the
// caller to set, and names are appended, so a second call on the same object would double them. A
// null pointer is ignored.
void LumoCSGenUXBaseManipulator::_UpdateResults(std::shared_ptr<LumoCSGenUXBaseSemanticsResults> results) {
  if (!results) return;
  results->operatorName = operatorName_.str();
  for (const std::string& name : ToText(manipulatedInputNames_))
    results->manipulatedInputNames.push_back(name);
  for (const std::string& name : ToText(relatedInputNames_)) results->relatedInputNames.push_back(name);
  results->isHidden = isHidden_ != 0;
}

QORUnicodeString LumoCSGenUXBaseManipulator::GetName() { return className_; }

HRESULT LumoCSGenUXBaseManipulator::SetDataType(const QORUnicodeString& dataType) {
  dataType_ = dataType;
  return S_OK;
}

HRESULT LumoCSGenUXBaseManipulator::GetDataType(QORUnicodeString& dataType) const {
  dataType = dataType_;
  return S_OK;
}

HRESULT LumoCSGenUXBaseManipulator::SetOperatorName(const QORUnicodeString& operatorName) {
  operatorName_ = operatorName;
  return S_OK;
}

HRESULT LumoCSGenUXBaseManipulator::GetOperatorName(QORUnicodeString& operatorName) const {
  operatorName = operatorName_;
  return S_OK;
}

HRESULT LumoCSGenUXBaseManipulator::SetIsHidden(unsigned char isHidden) {
  isHidden_ = isHidden;
  return S_OK;
}

HRESULT LumoCSGenUXBaseManipulator::GetIsHidden(unsigned char& isHidden) const {
  isHidden = isHidden_;
  return S_OK;
}

HRESULT LumoCSGenUXBaseManipulator::SetDiagnostic(const QORUnicodeString& diagnostic) {
  diagnostic_ = diagnostic;
  return S_OK;
}

HRESULT LumoCSGenUXBaseManipulator::GetDiagnostic(QORUnicodeString& diagnostic) const {
  diagnostic = diagnostic_;
  return S_OK;
}

// Replaces the list without looking for repeats or for names already in the related list.
HRESULT LumoCSGenUXBaseManipulator::SetManipulatedInputNames(const std::vector<QORUnicodeString>& names) {
  if (&names != &manipulatedInputNames_) manipulatedInputNames_ = names;
  return S_OK;
}

HRESULT LumoCSGenUXBaseManipulator::GetManipulatedInputNames(std::vector<QORUnicodeString>& names) const {
  if (&names != &manipulatedInputNames_) names = manipulatedInputNames_;
  return S_OK;
}

HRESULT LumoCSGenUXBaseManipulator::SetRelatedInputNames(const std::vector<QORUnicodeString>& names) {
  if (&names != &relatedInputNames_) relatedInputNames_ = names;
  return S_OK;
}

HRESULT LumoCSGenUXBaseManipulator::GetRelatedInputNames(std::vector<QORUnicodeString>& names) const {
  if (&names != &relatedInputNames_) names = relatedInputNames_;
  return S_OK;
}

// Looks in both lists, since a name may be added to only one of them.
bool LumoCSGenUXBaseManipulator::IsKnown(const QORUnicodeString& name) const {
  return std::find(manipulatedInputNames_.begin(), manipulatedInputNames_.end(), name) !=
             manipulatedInputNames_.end() ||
         std::find(relatedInputNames_.begin(), relatedInputNames_.end(), name) != relatedInputNames_.end();
}

// Succeeds even when nothing is added: a name already held as related stays there and does not
// move to this list.
HRESULT LumoCSGenUXBaseManipulator::AddManipulatedInputNames(const QORUnicodeString& name) {
  if (!IsKnown(name)) manipulatedInputNames_.push_back(name);
  return S_OK;
}

HRESULT LumoCSGenUXBaseManipulator::AddManipulatedInputNames(const std::vector<QORUnicodeString>& names) {
  // An empty list is a failure here, whereas AddRelatedInputNames accepts one and does nothing.
  if (names.empty()) return E_FAIL;
  AddUnknown(names, manipulatedInputNames_);
  return S_OK;
}

HRESULT LumoCSGenUXBaseManipulator::AddRelatedInputNames(const QORUnicodeString& name) {
  if (!IsKnown(name)) relatedInputNames_.push_back(name);
  return S_OK;
}

HRESULT LumoCSGenUXBaseManipulator::AddRelatedInputNames(const std::vector<QORUnicodeString>& names) {
  AddUnknown(names, relatedInputNames_);
  return S_OK;
}

// Appends to one list the names that neither list holds, in the order given. With "a" manipulated
// and "b" related, adding {"b", "c", "c"} to the related names appends a single "c".
void LumoCSGenUXBaseManipulator::AddUnknown(const std::vector<QORUnicodeString>& names,
                                            std::vector<QORUnicodeString>& to) {
  if (names.empty()) return;
  // A copy, so that passing a list of this manipulator's own is safe; both
  // lists indexed once, so that many names cost no more than their number.
  const std::vector<QORUnicodeString> added = names;
  std::unordered_set<std::string_view, JSON::KeyHash, JSON::KeyEqual> known;
  known.reserve(manipulatedInputNames_.size() + relatedInputNames_.size() + added.size());
  for (const QORUnicodeString& name : manipulatedInputNames_) known.insert(name.str());
  for (const QORUnicodeString& name : relatedInputNames_) known.insert(name.str());
  std::vector<bool> fresh(added.size(), false);
  size_t count = 0;
  // The insert fails for a name in either list and also for a repeat within added, so only the
  // first occurrence is marked fresh.
  for (size_t i = 0; i < added.size(); ++i)
    if (known.insert(added[i].str()).second) {
      fresh[i] = true;
      ++count;
    }
  known.clear();  // it looks into the lists, which grow now
  // The count of fresh names is known by now, so the list needs to grow at most once.
  to.reserve(to.size() + count);
  for (size_t i = 0; i < added.size(); ++i)
    if (fresh[i]) to.push_back(added[i]);
}
