/*
 * Keeps the state of one model object and synchronises it with JSON in both directions. A table
 * maps JSON keys to the addresses and kinds of members, so parsing and the keyed setters share one
 * generic path, while the value, the linked objects and the path element get steps of their own.
 * Parse rebuilds the lists of keys seen and keys changed on each run. The update methods instead
 * fill a separate list of keys waiting to be serialised, which stays until
 * CleanSerializedPropertiesMap empties it. Linked objects are child descriptors, so parsing,
 * resetting and cleaning recurse through them.
 */
#include "LumoCSGenUXModelObjectDescriptor.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "LumoCSGenUXBaseStrings.h"
#include "OrrinTypedObjectServices.h"
#include "OvnSelectionObject.h"
#include "QORUuid.h"

using S = LumoCSGenUXBaseStrings;

// {6A1C3F52-8E0B-4D7A-9B21-3C5E7F90A4D8}
const IID IID_LumoCSGenUXModelObjectDescriptor = {
    0x6a1c3f52, 0x8e0b, 0x4d7a, {0x9b, 0x21, 0x3c, 0x5e, 0x7f, 0x90, 0xa4, 0xd8}};

namespace {

constexpr const char* kFramework = "LumoCSGenerativeUX";
// Name of the typed parameter that carries the selection while it is
// resolved into a path element.
constexpr const char* kFakeName = "fakename";

bool Contains(const std::vector<QORUnicodeString>& keys, const QORUnicodeString& key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Type names that select a value type, in the order they are tried.
struct TypeName {
  const char* const* name;
  LumoCSGenUXModelObjectDescriptor::ParameterType type;
};
constexpr TypeName kValueTypes[] = {
    {&S::LENGTH, LumoCSGenUXModelObjectDescriptor::Length},
    {&S::REAL, LumoCSGenUXModelObjectDescriptor::Real},
    {&S::ANGLE, LumoCSGenUXModelObjectDescriptor::Angle},
    {&S::BOOL, LumoCSGenUXModelObjectDescriptor::Boolean},
    {&S::INT, LumoCSGenUXModelObjectDescriptor::Integer},
    {&S::STRING, LumoCSGenUXModelObjectDescriptor::String},
    {&S::VECTOR, LumoCSGenUXModelObjectDescriptor::Vector},
    {&S::MATRIX, LumoCSGenUXModelObjectDescriptor::Matrix},
};

// The value type that typeName selects; None when it selects none.
LumoCSGenUXModelObjectDescriptor::ParameterType ValueTypeOf(const QORUnicodeString& typeName) {
  for (const TypeName& entry : kValueTypes)
    if (typeName.Compare(*entry.name) > 0) return entry.type;
  return LumoCSGenUXModelObjectDescriptor::None;
}

// Reads key as a value of kind into *member; true when it differs from the
// stored value, which it then replaces.
template <class T>
bool Store(void* member, T read) {
  // The cast has no runtime check: T must be exactly the type of the object behind member, or the
  // behaviour is undefined. The callers guarantee this by pairing each property kind with one C++
  // type.
  T& stored = *static_cast<T*>(member);
  if (stored == read) return false;
  stored = std::move(read);
  return true;
}

}  // namespace

// Members are initialised in the order of their declaration, not of this list, so uuid has to be
// declared before id, whose first value is the text of the generated uuid. A parsed id later
// replaces that text.
LumoCSGenUXModelObjectDescriptor::LumoCSGenUXModelObjectDescriptor()
    : uuid(std::make_unique<QORUuid>(QORUuid::Generate())),
      id(uuid->ToString()),
      complexPropertyNames{QORUnicodeString(S::VALUE)} {
  // Each entry holds the kind that selects the read routine and the address of a member of this
  // very object. The kind must match the member's type, for example JSONPropertyInteger with an
  // int32_t, because the address is cast back without a check. Since the addresses point into this
  // object, the table is valid only for the instance that built it.
  basicProperties = {
      {S::DIMENSION, {JSONPropertyInteger, &dimension}},
      {S::ICON, {JSONPropertyString, &icon}},
      {S::ID, {JSONPropertyString, &id}},
      {S::IS_NOT_IN_MODEL, {JSONPropertyBoolean, &isNotInModel}},
      {S::LABEL, {JSONPropertyString, &label}},
      {S::LINKED_OBJECTS, {JSONPropertyObjectList, &linkedObjectsData}},
      {S::NAME, {JSONPropertyString, &name}},
      {S::OBJECT_UUID, {JSONPropertyString, &objectUUID}},
      {S::PATH_ELEMENT, {JSONPropertyObject, &pathElementData}},
      {S::ROLE, {JSONPropertyString, &role}},
      {S::SUGGESTION_PATH, {JSONPropertyStringList, &suggestionPath}},
      {S::TYPE, {JSONPropertyString, &type}},
      {S::IS_ACTIVE, {JSONPropertyBoolean, &isActive}},
      {S::GRAPHICAL_REP, {JSONPropertyString, &graphicalRep}},
      {S::IS_READ_ONLY, {JSONPropertyBoolean, &isReadOnly}},
      {S::IS_DYNAMIC, {JSONPropertyBoolean, &isDynamic}},
  };
}

// The handles release the path element and the linked objects.
LumoCSGenUXModelObjectDescriptor::~LumoCSGenUXModelObjectDescriptor() = default;

// The local static is built on the first call and shared by every instance afterwards. Its link to
// the base class's meta object is what IsAKindOf follows.
const QORMetaClass* LumoCSGenUXModelObjectDescriptor::MetaObject() {
  static const QORMetaClass meta("LumoCSGenUXModelObjectDescriptor", IID_LumoCSGenUXModelObjectDescriptor,
                                 &QORMetaClass::BaseUnknown(), kFramework);
  return &meta;
}

const QORMetaClass* LumoCSGenUXModelObjectDescriptor::GetMetaObject() const { return MetaObject(); }

bool LumoCSGenUXModelObjectDescriptor::IsA(const char* className) const {
  return className && std::strcmp(GetMetaObject()->GetName(), className) == 0;
}

// Walks from this class up through its parents, comparing names, until one matches or the chain
// ends. IsA, in contrast, accepts only the class's own name. A null name gives false in both.
bool LumoCSGenUXModelObjectDescriptor::IsAKindOf(const char* className) const {
  if (!className) return false;
  for (const QORMetaClass* meta = GetMetaObject(); meta; meta = meta->GetParent())
    if (std::strcmp(meta->GetName(), className) == 0) return true;
  return false;
}

void* LumoCSGenUXModelObjectDescriptor::QueryOwnInterface(const IID& iid) {
  // The cast fixes the address to that of this class before it turns into a void pointer; any
  // other interface is left to the base class.
  return iid == IID_LumoCSGenUXModelObjectDescriptor ? static_cast<LumoCSGenUXModelObjectDescriptor*>(this)
                                                     : QORBaseUnknown::QueryOwnInterface(iid);
}

// Lets further keys take part in Parse and in the keyed setters. The entries carry plain pointers
// that are not owned here, so the members they point to must live as long as this descriptor, and
// each kind must match its member's type.
void LumoCSGenUXModelObjectDescriptor::insertCustomBasicModelObjectProperties(
    const BasicPropertyMap& properties) {
  basicProperties.insert(properties.begin(), properties.end());  // existing keys win
}

// A complex name is only recorded as seen when the JSON has it; Parse reads no data for it through
// the table. Names are appended without a check for duplicates, which Parse handles when it fills
// dumpedProperties.
void LumoCSGenUXModelObjectDescriptor::insertCustomComplexModelObjectProperties(
    const std::vector<QORUnicodeString>& names) {
  complexPropertyNames.insert(complexPropertyNames.end(), names.begin(), names.end());
}

bool LumoCSGenUXModelObjectDescriptor::hasParsed() const { return parsed; }

bool LumoCSGenUXModelObjectDescriptor::hasPropertyBeenDumped(const QORUnicodeString& key) const {
  return Contains(dumpedProperties, key);
}

bool LumoCSGenUXModelObjectDescriptor::hasPropertyBeenModified(const QORUnicodeString& key) const {
  return Contains(modifiedProperties, key);
}

// Looks in the list that the update methods fill, which is independent of modifiedProperties: that
// one tells what the last Parse changed, this one what still has to be written out. A Compare
// result of 2 is taken as equality.
bool LumoCSGenUXModelObjectDescriptor::hasPropertyToBeSerialized(const QORUnicodeString& key) const {
  return std::any_of(propertiesToSerialize.begin(), propertiesToSerialize.end(),
                     [&](const QORUnicodeString& k) { return k.Compare(key) == 2; });
}

// Compares the text forms, so two streams count as equal only when Stringify yields the same text
// for both.
bool LumoCSGenUXModelObjectDescriptor::CompareStreams(const JSON::JIStream& a,
                                                      const JSON::JIStream& b) const {
  return a.Stringify().Compare(b.Stringify()) == 2;
}

// The order counts: the same objects in another sequence are a difference, and in Parse that leads
// to the linked objects being rebuilt.
bool LumoCSGenUXModelObjectDescriptor::CompareVectorsOfStream(const std::vector<JSON::JIStream>& a,
                                                              const std::vector<JSON::JIStream>& b) const {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!CompareStreams(a[i], b[i])) return false;
  return true;
}

// Reads one table entry and reports through the result what happened: S_OK when the member took a
// new value, S_FALSE when it already had it, E_FAIL for a null member or a kind without a case.
// S_FALSE passes as success, so Parse still records the key as seen. The caller checks first that
// the key exists.
HRESULT LumoCSGenUXModelObjectDescriptor::ParseUpdateAndCheckBasicProperty(const QORUnicodeString& key,
                                                                           JSONPropertyType kind,
                                                                           void* member,
                                                                           const JSON::JIStream& json) {
  if (!member) return E_FAIL;
  const char* k = key.ConvertToChar();
  bool changed = false;
  switch (kind) {
    case JSONPropertyString:
      changed = Store(member, json.ReadString(k));
      break;
    case JSONPropertyStringList:
      changed = Store(member, json.ReadStrings(k));
      break;
    case JSONPropertyBoolean:
      changed = Store(member, json.ReadBoolean(k));
      break;
    case JSONPropertyInteger:
      // The explicit int32_t makes the cast in Store fit the member, whatever integer type
      // ReadInteger returns.
      changed = Store<int32_t>(member, json.ReadInteger(k));
      break;
    case JSONPropertyIntegerList:
      changed = Store(member, json.ReadInt32s(k));
      break;
    // Streams are compared through their text by CompareStreams, so objects and object lists
    // cannot go through Store, which relies on the equality operator.
    case JSONPropertyObject: {
      JSON::JIStream read = json.ReadObject(k);
      JSON::JIStream& stored = *static_cast<JSON::JIStream*>(member);
      changed = !CompareStreams(stored, read);
      if (changed) stored = read;
      break;
    }
    case JSONPropertyObjectList: {
      std::vector<JSON::JIStream> read = json.ReadObjects(k);
      auto& stored = *static_cast<std::vector<JSON::JIStream>*>(member);
      changed = !CompareVectorsOfStream(stored, read);
      if (changed) stored = std::move(read);
      break;
    }
    default:
      return E_FAIL;
  }
  return changed ? S_OK : S_FALSE;
}

void LumoCSGenUXModelObjectDescriptor::AddModified(const QORUnicodeString& key) {
  if (!Contains(modifiedProperties, key)) modifiedProperties.push_back(key);
}

HRESULT LumoCSGenUXModelObjectDescriptor::Parse(Ovn::Parameters& parameters, const JSON::JIStream& json,
                                                const bool& skipPathElement) {
  // Both lists describe the current run only. They must be empty before the table is walked,
  // because the later steps decide by them whether to rebuild linked objects, read the value or
  // resolve the path.
  dumpedProperties.clear();
  modifiedProperties.clear();

  for (const auto& [key, entry] : basicProperties) {
    // A key that the JSON lacks leaves its member as it was, so a partial JSON updates just what
    // it carries.
    if (!json.Exist(key)) continue;
    const HRESULT hr = ParseUpdateAndCheckBasicProperty(key, entry.first, entry.second, json);
    if (FAILED(hr)) continue;
    dumpedProperties.push_back(key);
    // No check for duplicates is needed here, since each key occurs once in the table and the list
    // was just emptied. Later steps use AddModified because their key may already be present.
    if (hr == S_OK) modifiedProperties.push_back(key);
  }
  for (const QORUnicodeString& key : complexPropertyNames)
    if (json.Exist(key) && !Contains(dumpedProperties, key)) dumpedProperties.push_back(key);

  // The stored data decides, not the presence of the key in this JSON: when the key is absent,
  // data from an earlier parse keeps the object in the list branch. An explicitly empty list leads
  // to the first branch, which drops the old children and reads a single value by type.
  if (linkedObjectsData.empty()) {
    if (!linkedObjects.empty()) {
      CleanLinkedObjects();
      AddModified(S::LINKED_OBJECTS);
    }
    ParseValue(json);
  } else {
    // With linked objects the value is a list of strings, whatever the type name says.
    valueType = StringList;
    // New linked objects start from an empty value; the list the JSON
    // carries is read after that, so that it is kept.
    if (hasPropertyBeenModified(S::LINKED_OBJECTS)) {
      EmptyValueBlock();
      CleanLinkedObjects();
      for (const JSON::JIStream& data : linkedObjectsData) {
        QORBaseUnknown* object = nullptr;
        CreateLinkedObject(parameters, data, object);
        if (!object) continue;
        QORBaseUnknown_var held;
        // The handle takes over the reference that came with the new object, so no separate
        // release is needed. Entries for which no object came back are skipped, and linkedObjects
        // can then be shorter than linkedObjectsData.
        held.attach(object);
        linkedObjects.push_back(std::move(held));
      }
    }
    if (hasPropertyBeenDumped(S::VALUE)) {
      std::vector<QORUnicodeString> read = json.ReadStrings(S::VALUE);
      if (read != value.stringsValue) {
        value.stringsValue = std::move(read);
        // AddModified comes only with a real difference. After a rebuild the stored list is empty,
        // so a non-empty list from the JSON counts as modified even if it equals the one before.
        AddModified(S::VALUE);
      }
    }
  }

  if (!skipPathElement && hasPropertyBeenModified(S::PATH_ELEMENT) && !pathElementData.Empty())
    RebuildPathElement(parameters);

  parsed = true;
  return S_OK;
}

void LumoCSGenUXModelObjectDescriptor::RebuildPathElement(Ovn::Parameters& parameters) {
  // The old path goes first, so any early return below leaves the descriptor without a path
  // element rather than with one that no longer matches pathElementData.
  pathElement.reset();
  const QORUnicodeString idPath = pathElementData.ReadString(S::ID_PATH);
  const QORUnicodeString treeKey = pathElementData.ReadString(S::TREE_KEY);

  // The selection is made through the typed parameter, as a client's would
  // be, so that the registered unserialiser resolves it.
  OvnSelectionObject* fake = nullptr;
  if (FAILED(OvnSelectionObject::GetDefaultValue(fake)) || !fake) return;
  const std::unique_ptr<OvnSelectionObject> defaultSelection(fake);
  // A default selection written as a typed parameter gives a complete structure to start from. The
  // nested block read back from it then has just its ID path and tree key replaced before it is
  // unserialised. The temporary entry is written into the caller's parameters.
  if (FAILED(OrrinTypedObjectServices::WriteObject(parameters, kFakeName, OvnSelectionObject::_Type,
                                                   *defaultSelection)))
    return;
  Ovn::Parameters nested = parameters.CreateEmptyParameters();
  if (FAILED(parameters.ReadParameters(kFakeName, OvnSelectionObject::_Type, nested))) return;
  nested.WriteString(S::ID_PATH, idPath);
  nested.WriteString(S::TREE_KEY, treeKey);

  const Ovn::UnserializeFunction unserialize =
      Ovn::Parameters::GetUnserializeFunction(nested, OvnSelectionObject::_Type, typeid(OvnSelectionObject));
  // The smart pointer owns the unserialised selection and deletes it on return. A missing
  // unserialiser and one that returns null both end in the published error below.
  std::unique_ptr<OvnSelectionObject> selection(
      unserialize ? static_cast<OvnSelectionObject*>(unserialize(nested)) : nullptr);
  if (!selection) {
    parameters.PublishError(QORUnicodeString("Parameters::ReadAsObject() unserialization failed type <") +
                            OvnSelectionObject::_Type + ">");
    return;
  }
  QORPathElement* path = nullptr;
  selection->GetPathElement(path);
  // The handle takes over the path returned by the selection; a null path leaves it empty.
  pathElement.attach(path);
}

// Turns the text of nested arrays into rows by rewriting it as a JSON object with numbered keys.
// "[[1,2],[3,4]]" first becomes "[1,2],[3,4]", then {"0":[1,2],"1":[3,4]}, and each key is read as
// a list of doubles. Rows are appended to matrix, so the caller passes an empty one. Only empty
// text gives E_FAIL; text that cannot be read as rows gives S_OK and adds nothing.
HRESULT LumoCSGenUXModelObjectDescriptor::ParseMatrixAsArrays(const QORUnicodeString& text,
                                                              MatrixValue& matrix) {
  if (text.IsEmpty()) return E_FAIL;
  std::string rows = text.str();
  // Collapses the outer brackets into those of the first and last row, so that every remaining
  // pair encloses one row.
  for (const auto& [from, to] : {std::pair<const char*, const char*>{"[[", "["}, {"]]", "]"}}) {
    std::string replaced;
    for (size_t pos = 0;;) {
      const size_t hit = rows.find(from, pos);
      replaced.append(rows, pos, hit == std::string::npos ? std::string::npos : hit - pos);
      if (hit == std::string::npos) break;
      replaced += to;
      // Both patterns are two characters long, so the search resumes right behind the match and
      // the bracket just written is not examined again.
      pos = hit + 2;
    }
    rows = std::move(replaced);
  }

  // One closing bracket stands for one row: 2 for "[1,2],[3,4]". Text without brackets gives 0 and
  // so an empty object.
  const size_t count = static_cast<size_t>(std::count(rows.begin(), rows.end(), ']'));
  std::string assembled = "{";
  size_t pos = 0;
  for (size_t i = 0; i < count; ++i) {
    const size_t open = rows.find('[', pos);
    const size_t close = open == std::string::npos ? std::string::npos : rows.find(']', open);
    // A closing bracket without its opening one: the text holds no matrix.
    if (close == std::string::npos) return S_OK;
    if (i > 0) assembled += ",";
    // Only the text from bracket to bracket is copied. Whatever stands between rows is dropped,
    // and the separating commas are written anew.
    assembled += "\"" + std::to_string(i) + "\":" + rows.substr(open, close - open + 1);
    pos = close + 1;
  }
  assembled += "}";

  JSON::JIStream parsedRows;
  if (!parsedRows.Parse(assembled, true)) return S_OK;
  for (size_t i = 0; i < count; ++i) matrix.push_back(parsedRows.ReadDoubles(std::to_string(i).c_str()));
  return S_OK;
}

// Picks the value type from the type name, then reads the value into the matching part of the
// value block. Returns E_FAIL without a selectable type, S_FALSE when there is no value or it is
// unchanged, and S_OK when it changed. Parse must have filled dumpedProperties before, as that is
// how the value's presence is known.
HRESULT LumoCSGenUXModelObjectDescriptor::ParseValue(const JSON::JIStream& json) {
  const ParameterType selected = ValueTypeOf(type);
  if (selected == None) return E_FAIL;
  // Set before the check for a value, so JSON that carries a type but no value still updates the
  // value type.
  valueType = selected;
  if (!hasPropertyBeenDumped(S::VALUE)) return S_FALSE;

  bool changed = false;
  switch (valueType) {
    // Length, Real and Angle share doubleValue; only valueType tells them apart.
    case Length:
    case Real:
    case Angle:
      changed = Store(&value.doubleValue, json.ReadDouble(S::VALUE));
      break;
    case Boolean:
      changed = Store(&value.boolValue, json.ReadBoolean(S::VALUE));
      break;
    case Integer:
      changed = Store<int32_t>(&value.intValue, json.ReadInteger(S::VALUE));
      break;
    case String:
      changed = Store(&value.stringValue, json.ReadString(S::VALUE));
      break;
    case Vector:
      changed = Store(&value.vectorValue, json.ReadDoubles(S::VALUE));
      break;
    case Matrix: {
      MatrixValue read;
      // The matrix arrives as text. When it holds no rows, read stays empty and replaces a stored
      // matrix, which then counts as a change.
      ParseMatrixAsArrays(json.ReadString(S::VALUE), read);
      changed = Store(&value.matrixValue, std::move(read));
      break;
    }
    default:
      break;
  }
  if (!changed) return S_FALSE;
  AddModified(S::VALUE);
  return S_OK;
}

void LumoCSGenUXModelObjectDescriptor::setPropertyAsSerialized(const QORUnicodeString& key) {
  if (!hasPropertyToBeSerialized(key)) propertiesToSerialize.push_back(key);
}

LumoCSGenUXModelObjectDescriptor::ParameterType LumoCSGenUXModelObjectDescriptor::GetType() const {
  return valueType;
}

template <class T>
bool LumoCSGenUXModelObjectDescriptor::UpdateValuePart(T& part, const T& newValue) {
  if (part == newValue) return hasPropertyToBeSerialized(S::VALUE);
  part = newValue;
  setPropertyAsSerialized(S::VALUE);
  return true;
}

// Keyed counterpart of UpdateValuePart, with the same meaning of the return value. An unknown key,
// another kind or a null member changes nothing. The test of the kind is what makes the cast below
// valid, so each caller must pair its kind with the type the table uses for it.
template <class T>
bool LumoCSGenUXModelObjectDescriptor::UpdateKeyed(const QORUnicodeString& key, JSONPropertyType kind,
                                                   const T& newValue) {
  const auto entry = basicProperties.find(key);
  if (entry == basicProperties.end() || entry->second.first != kind || !entry->second.second)
    return hasPropertyToBeSerialized(key);
  T& stored = *static_cast<T*>(entry->second.second);
  if (stored == newValue) return hasPropertyToBeSerialized(key);
  stored = newValue;
  setPropertyAsSerialized(key);
  return true;
}

bool LumoCSGenUXModelObjectDescriptor::updateBooleanProperty(const QORUnicodeString& key, bool newValue) {
  return UpdateKeyed(key, JSONPropertyBoolean, newValue);
}

bool LumoCSGenUXModelObjectDescriptor::updateIntProperty(const QORUnicodeString& key, int32_t newValue) {
  return UpdateKeyed(key, JSONPropertyInteger, newValue);
}

bool LumoCSGenUXModelObjectDescriptor::updateIntVectorProperty(const QORUnicodeString& key,
                                                               const std::vector<int32_t>& newValue) {
  return UpdateKeyed(key, JSONPropertyIntegerList, newValue);
}

// Has its own body because the new value is an output stream while the member is an input stream.
// The two are compared as text, and the text is then parsed into the stored form.
bool LumoCSGenUXModelObjectDescriptor::updateObjectProperty(const QORUnicodeString& key,
                                                            const JSON::JOStream& newValue) {
  const auto entry = basicProperties.find(key);
  if (entry == basicProperties.end() || entry->second.first != JSONPropertyObject || !entry->second.second)
    return hasPropertyToBeSerialized(key);
  JSON::JIStream& stored = *static_cast<JSON::JIStream*>(entry->second.second);
  const QORUnicodeString text = newValue.Stringify();
  if (stored.Stringify().Compare(text) == 2) return hasPropertyToBeSerialized(key);
  JSON::JIStream read;
  read.Parse(text, true);
  stored = read;
  setPropertyAsSerialized(key);
  return true;
}

bool LumoCSGenUXModelObjectDescriptor::updateStringProperty(const QORUnicodeString& key,
                                                            const QORUnicodeString& newValue) {
  return UpdateKeyed(key, JSONPropertyString, newValue);
}

bool LumoCSGenUXModelObjectDescriptor::updateStringVectorProperty(
    const QORUnicodeString& key, const std::vector<QORUnicodeString>& newValue) {
  return UpdateKeyed(key, JSONPropertyStringList, newValue);
}

bool LumoCSGenUXModelObjectDescriptor::updateBooleanValueProperty(bool newValue) {
  return UpdateValuePart(value.boolValue, newValue);
}

bool LumoCSGenUXModelObjectDescriptor::updateDoubleValueProperty(double newValue) {
  return UpdateValuePart(value.doubleValue, newValue);
}

bool LumoCSGenUXModelObjectDescriptor::updateIntValueProperty(int32_t newValue) {
  return UpdateValuePart(value.intValue, newValue);
}

bool LumoCSGenUXModelObjectDescriptor::updateMatrixValueProperty(const MatrixValue& newValue) {
  return UpdateValuePart(value.matrixValue, newValue);
}

bool LumoCSGenUXModelObjectDescriptor::updateStringsValueProperty(
    const std::vector<QORUnicodeString>& newValue) {
  // A list takes the place of any single value, so the other parts are emptied before it is
  // stored. The result depends on the list and on a mark already pending, not on what was emptied
  // here.
  value.matrixValue.clear();
  value.vectorValue.clear();
  value.stringValue = QORUnicodeString();
  value.doubleValue = 0.0;
  value.intValue = 0;
  value.boolValue = false;
  return UpdateValuePart(value.stringsValue, newValue);
}

bool LumoCSGenUXModelObjectDescriptor::updateStringValueProperty(const QORUnicodeString& newValue) {
  return UpdateValuePart(value.stringValue, newValue);
}

bool LumoCSGenUXModelObjectDescriptor::updateVectorValueProperty(const std::vector<double>& newValue) {
  return UpdateValuePart(value.vectorValue, newValue);
}

// A name that selects no value type leaves both the name and the value type untouched, so the two
// stay in step. The value block is not converted or emptied.
void LumoCSGenUXModelObjectDescriptor::setType(const QORUnicodeString& typeName) {
  const ParameterType selected = ValueTypeOf(typeName);
  if (selected == None) return;
  type = typeName;
  valueType = selected;
}

void LumoCSGenUXModelObjectDescriptor::EmptyValueBlock() { value = ValueBlock(); }

// Recurses: clearing the linked data calls CleanLinkedObjects, which resets each child descriptor
// in turn before letting go of it.
void LumoCSGenUXModelObjectDescriptor::Reset() {
  dumpedProperties.clear();
  valueType = None;
  name = label = role = id = objectUUID = QORUnicodeString();
  EmptyValueBlock();
  pathElement.reset();
  suggestionPath.clear();
  CleanAllLinkedObjectsData();
}

// The child is a full descriptor that parses its own JSON, including its path element and any
// linked objects of its own, so nested data builds a tree. The caller receives the new reference
// and has to release it.
HRESULT LumoCSGenUXModelObjectDescriptor::CreateLinkedObject(Ovn::Parameters& parameters,
                                                             const JSON::JIStream& json,
                                                             QORBaseUnknown*& object) {
  auto* linked = new LumoCSGenUXModelObjectDescriptor();
  linked->Parse(parameters, json, false);
  object = linked;
  return S_OK;
}

// Drops the JSON data together with the objects made from it. CleanLinkedObjects alone keeps the
// data, which Parse depends on: it calls that method and then builds the new children from
// linkedObjectsData.
void LumoCSGenUXModelObjectDescriptor::CleanAllLinkedObjectsData() {
  linkedObjectsData.clear();
  CleanLinkedObjects();
}

void LumoCSGenUXModelObjectDescriptor::CleanLinkedObjects() {
  value.stringsValue.clear();
  for (const QORBaseUnknown_var& object : linkedObjects) {
    // The handle is empty when the linked object does not offer the descriptor interface; such an
    // object is released without a reset. The reset matters when someone else still holds the
    // child: it is then left empty rather than with old data.
    LumoCSGenUXModelObjectDescriptor_var descriptor(object.get());
    if (descriptor) descriptor->Reset();
  }
  linkedObjects.clear();  // the handles release them
}

// Ends the pending state once the properties have been written out, for this descriptor and its
// whole tree of children. Until then the update methods keep returning true for the marked keys.
void LumoCSGenUXModelObjectDescriptor::CleanSerializedPropertiesMap() {
  propertiesToSerialize.clear();
  for (const QORBaseUnknown_var& object : linkedObjects) {
    LumoCSGenUXModelObjectDescriptor_var descriptor(object.get());
    if (descriptor) descriptor->CleanSerializedPropertiesMap();
  }
}
