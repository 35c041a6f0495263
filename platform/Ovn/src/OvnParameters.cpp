// Parameter sets: values kept with the kind they were written with, nested
// sets under a type name, the serialiser registry and the JSON wire form.
#include "OvnParameters.h"

#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <new>
#include <nlohmann/json.hpp>
#include <typeindex>
#include <variant>

#include "JSONDismantle.h"
#include "JSONStreams.h"

namespace Ovn {

namespace {

// One nested set with the type name it was written under; a read must ask for that same name.
struct NestedSet {
  std::string typeName;
  Parameters set;
};

// The type name is held once for the whole array, which is why an array from the wire that mixes
// type names is refused.
struct NestedSets {
  std::string typeName;
  std::vector<Parameters> sets;
};

// An empty array read from the wire, where nothing tells its element kind.
struct UntypedEmptyArray {};

}  // namespace

// The alternative held is the value's kind, and reads match it exactly: 5 written as int32_t is
// not readable as a double. Values are held as const behind shared pointers, so copies of a set
// can share them; a write puts in a new value and never alters one in place.
struct ParameterValue {
  std::variant<QORUnicodeString, bool, int32_t, double, std::vector<QORUnicodeString>, std::vector<bool>,
               std::vector<double>, std::vector<int32_t>, NestedSet, NestedSets, UntypedEmptyArray>
      value;
};

namespace {

using Json = nlohmann::ordered_json;

// T has to be one of the variant's alternatives, as its type alone decides the kind that later
// reads must ask for.
template <class T>
std::shared_ptr<const ParameterValue> Make(T value) {
  return std::make_shared<const ParameterValue>(ParameterValue{std::move(value)});
}

template <class T>
constexpr bool kIsArray = false;
template <class E>
constexpr bool kIsArray<std::vector<E>> = true;

// Leaves out untouched on failure, so a caller can preset a default. An empty array from the wire
// fits each array kind: after "[]", ReadInt32Array and ReadStringArray both give S_OK and an empty
// list, while ReadDouble gives E_INVALIDARG.
template <class T>
HRESULT ReadAs(const ParameterValue* found, T& out) {
  if (!found) return E_INVALIDARG;
  if (const T* v = std::get_if<T>(&found->value)) {
    out = *v;
    return S_OK;
  }
  if constexpr (kIsArray<T>) {
    if (std::holds_alternative<UntypedEmptyArray>(found->value)) {
      out.clear();
      return S_OK;
    }
  }
  return E_INVALIDARG;
}

// JSON has no NaN or infinity: the library would write null for them, which FromJSON refuses.
// Keeping them out at the write lets a set's text be read back.
bool AllFinite(const std::vector<double>& values) {
  for (const double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

// ---- serialiser registry

struct Registration {
  SerializeFunction serialize = nullptr;
  UnserializeFunction unserialize = nullptr;
};

// Keyed by type name and C++ type together, so one name can carry separate functions for several
// C++ types. The mutex guards entries, as libraries may register while other threads look up.
struct Registry {
  std::mutex mutex;
  std::map<std::pair<std::string, std::type_index>, Registration> entries;
};

Registry& TheRegistry() {
  static Registry registry;  // built at first use, whatever the load order of the libraries
  return registry;
}

// Returns a copy, so the lock is released before the caller runs either function, and a serialiser
// may itself use the registry without deadlock. A null name or an unknown pair gives two null
// functions.
Registration Lookup(const char* typeName, const std::type_info& type) {
  if (!typeName) return {};
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  const auto it = r.entries.find({typeName, std::type_index(type)});
  return it == r.entries.end() ? Registration{} : it->second;
}

}  // namespace

// ---- access to the set's members for the reads and the wire form

struct ParametersAccess {
  // The null check comes first because Find compares the name as text and needs a real pointer.
  template <class T>
  static HRESULT Read(const Parameters& set, ParameterName name, T& out) {
    if (!name.get()) return E_POINTER;
    return ReadAs(set.Find(name.get()), out);
  }
  static void AppendWire(const Parameters& set, std::string& text);
  static void AppendWire(const ParameterValue& value, std::string& text);
  static bool FromJson(const Json& object, Parameters& set, const std::string& path, std::string& error);
  static bool ValueFromJson(const Json& json, std::shared_ptr<const ParameterValue>& value,
                            const std::string& path, std::string& error);
  static bool NestedFromJson(const Json& json, NestedSet& nested, const std::string& path,
                             std::string& error);
};

namespace {

// One scalar's wire text. A scalar value lets its memory go without
// allocating, unlike an array or object of the JSON library, whose
// destruction allocates (and ends the process when that fails).
template <class T>
void AppendScalar(const T& value, std::string& text) {
  // The -1 asks for compact text without line breaks; the replace handler puts a substitute
  // character for invalid UTF-8 where the default would throw.
  text += Json(value).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A JSON array of the list's elements, each written by write.
template <class List, class Write>
void AppendList(const List& list, std::string& text, Write write) {
  text += '[';
  bool first = true;
  for (const auto& element : list) {
    if (!first) text += ',';
    first = false;
    write(element);
  }
  text += ']';
}

}  // namespace

// Writes the values in the order their names were first put, for example {"a":1,"b":[true,false]}.
// Names go through AppendScalar too, so quotes and control characters in them are escaped.
// Published errors are not part of the wire form.
void ParametersAccess::AppendWire(const Parameters& set, std::string& text) {
  text += '{';
  bool first = true;
  for (const auto& [name, value] : set.values_) {
    if (!first) text += ',';
    first = false;
    AppendScalar(name, text);
    text += ':';
    AppendWire(*value, text);
  }
  text += '}';
}

// One overload for each alternative of the variant: a kind added to ParameterValue does not
// compile until it has a wire form here. Nested sets come back to the overload for sets, so the
// recursion is as deep as the nesting.
void ParametersAccess::AppendWire(const ParameterValue& value, std::string& text) {
  struct Visitor {
    std::string& text;
    void operator()(const QORUnicodeString& v) const { AppendScalar(v.str(), text); }
    void operator()(bool v) const { AppendScalar(v, text); }
    void operator()(int32_t v) const { AppendScalar(v, text); }
    void operator()(double v) const { AppendScalar(v, text); }
    void operator()(const std::vector<QORUnicodeString>& v) const {
      AppendList(v, text, [this](const QORUnicodeString& s) { AppendScalar(s.str(), text); });
    }
    void operator()(const std::vector<bool>& v) const {
      AppendList(v, text, [this](bool b) { AppendScalar(b, text); });
    }
    void operator()(const std::vector<double>& v) const {
      AppendList(v, text, [this](double d) { AppendScalar(d, text); });
    }
    void operator()(const std::vector<int32_t>& v) const {
      AppendList(v, text, [this](int32_t i) { AppendScalar(i, text); });
    }
    void operator()(const NestedSet& v) const { Wrap(v.typeName, v.set); }
    void operator()(const NestedSets& v) const {
      AppendList(v.sets, text, [this, &v](const Parameters& p) { Wrap(v.typeName, p); });
    }
    // A typed array without elements gives the same text through AppendList, so its element kind,
    // or the type name of its nested sets, does not survive the wire.
    void operator()(const UntypedEmptyArray&) const { text += "[]"; }
    // The envelope that NestedFromJson expects, with exactly these two members:
    // {"$type":"T","value":{...}}. The two forms have to change together.
    void Wrap(const std::string& typeName, const Parameters& set) const {
      text += "{\"$type\":";
      AppendScalar(typeName, text);
      text += ",\"value\":";
      AppendWire(set, text);
      text += '}';
    }
  };
  std::visit(Visitor{text}, value.value);
}

// Accepts the envelope only with its two members and nothing more, so a plain object is refused
// rather than taken for a set without a type. The path is passed on as it is, and FromJson adds
// the member names to it.
bool ParametersAccess::NestedFromJson(const Json& json, NestedSet& nested, const std::string& path,
                                      std::string& error) {
  const auto type = json.find("$type");
  const auto value = json.find("value");
  if (json.size() != 2 || type == json.end() || value == json.end() || !type->is_string() ||
      !value->is_object()) {
    error = "parameter \"" + path +
            "\": an object must be a nested set {\"$type\": \"<type name>\", \"value\": {...}}";
    return false;
  }
  nested.typeName = type->get<std::string>();
  return FromJson(*value, nested.set, path, error);
}

// Picks the kind from the JSON type alone, since the wire carries no kinds: 5 becomes an int32_t
// and 5.0 a double. On failure value is not set, and error names the parameter by its path.
bool ParametersAccess::ValueFromJson(const Json& json, std::shared_ptr<const ParameterValue>& value,
                                     const std::string& path, std::string& error) {
  auto fail = [&](const char* why) {
    error = "parameter \"" + path + "\": " + why;
    return false;
  };
  // The library holds non-negative integers as unsigned, so these are compared as uint64_t first:
  // read as int64_t, 18446744073709551615 would turn into -1 and pass the range test. 2147483647
  // and -2147483648 are accepted, 2147483648 is not.
  auto toInt32 = [](const Json& j, int32_t& out) {
    if (j.is_number_unsigned()) {
      if (j.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
    } else if (!j.is_number_integer()) {
      return false;
    } else {
      const int64_t v = j.get<int64_t>();
      if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
    }
    out = j.get<int32_t>();
    return true;
  };
  // True for an array without elements as well, so the empty case has to be settled before the
  // first use; otherwise "[]" would become a list of texts.
  auto all = [&](bool (Json::*kind)() const noexcept) {
    for (const Json& e : json)
      if (!(e.*kind)()) return false;
    return true;
  };

  switch (json.type()) {
    case Json::value_t::string:
      value = Make(QORUnicodeString(json.get<std::string>()));
      return true;
    case Json::value_t::boolean:
      value = Make(json.get<bool>());
      return true;
    case Json::value_t::number_float:
      value = Make(json.get<double>());
      return true;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: {
      int32_t v = 0;
      if (!toInt32(json, v)) return fail("integer beyond 32 bits");
      value = Make(v);
      return true;
    }
    case Json::value_t::object: {
      NestedSet nested;
      if (!NestedFromJson(json, nested, path, error)) return false;
      value = Make(std::move(nested));
      return true;
    }
    case Json::value_t::array:
      break;
    default:
      // Of the types that JSON text can give, only null gets here.
      return fail("null has no parameter kind");
  }

  if (json.empty()) {
    value = Make(UntypedEmptyArray{});
    return true;
  }
  if (all(&Json::is_string)) {
    std::vector<QORUnicodeString> v;
    for (const Json& e : json) v.emplace_back(e.get<std::string>());
    value = Make(std::move(v));
  } else if (all(&Json::is_boolean)) {
    std::vector<bool> v;
    for (const Json& e : json) v.push_back(e.get<bool>());
    // One fractional number makes the whole list doubles: [1, 2.5] is read as 1.0 and 2.5, while
    // [1, 2] goes on to the int32_t branch. Integers in such a mixed list are not held to 32 bits,
    // as they become doubles.
    value = Make(std::move(v));
  } else if (all(&Json::is_number) && !all(&Json::is_number_integer)) {
    std::vector<double> v;
    for (const Json& e : json) v.push_back(e.get<double>());
    value = Make(std::move(v));
  } else if (all(&Json::is_number_integer)) {
    std::vector<int32_t> v(json.size());
    for (size_t i = 0; i < json.size(); ++i)
      if (!toInt32(json[i], v[i])) return fail("integer beyond 32 bits");
    value = Make(std::move(v));
  } else if (all(&Json::is_object)) {
    NestedSets sets;
    // The index in the path counts from 0, so a fault in member "x" of the second set of "items"
    // is reported for "items[1].x".
    for (size_t i = 0; i < json.size(); ++i) {
      NestedSet nested;
      if (!NestedFromJson(json[i], nested, path + "[" + std::to_string(i) + "]", error)) return false;
      // The first element sets the type name and the later ones must repeat it; at index 0 there
      // is nothing to compare with yet.
      if (i > 0 && nested.typeName != sets.typeName)
        return fail("nested sets of one array have different type names");
      sets.typeName = std::move(nested.typeName);
      sets.sets.push_back(std::move(nested.set));
    }
    value = Make(std::move(sets));
  } else {
    // Also the end for arrays inside arrays and for lists with a null in them.
    return fail("an array must hold only texts, only booleans, only numbers or only nested sets");
  }
  return true;
}

// Fills set member by member and stops at the first failure, with the earlier members already in
// it; a caller that must not show half a set passes a temporary one. Nested values come back here
// through ValueFromJson and NestedFromJson.
bool ParametersAccess::FromJson(const Json& object, Parameters& set, const std::string& path,
                                std::string& error) {
  // A parsed object's names are each once: into a set that holds none yet
  // they are appended without a search, which made a request of many names
  // cost the square of their number.
  const bool fresh = set.values_.empty();
  if (fresh) set.values_.reserve(object.size());
  for (const auto& [name, json] : object.items()) {
    std::shared_ptr<const ParameterValue> value;
    // The top level has an empty path, so its names stand alone; below it they are joined by dots,
    // as in "a.b".
    if (!ValueFromJson(json, value, path.empty() ? name : path + "." + name, error)) return false;
    if (fresh)
      set.values_.emplace_back(name, std::move(value));
    else
      set.Put(name.c_str(), std::move(value));
  }
  return true;
}

// ---- Parameters

Parameters::Parameters() = default;
// A copy shares the values themselves and duplicates just the list of names and pointers. Writing
// to either set afterwards replaces a pointer in that set alone, so the other keeps its value.
Parameters::Parameters(const Parameters& other) = default;
Parameters& Parameters::operator=(const Parameters& other) = default;
Parameters::Parameters(Parameters&& other) noexcept = default;
Parameters& Parameters::operator=(Parameters&& other) noexcept = default;
Parameters::~Parameters() = default;

// A linear search; name must not be null, which the callers check. The result belongs to the set
// and is good until that name is written again or the set changes or goes.
const ParameterValue* Parameters::Find(const char* name) const {
  for (const Entry& e : values_)
    if (e.first == name) return e.second.get();
  return nullptr;
}

// A name already present keeps its place in the order and gets the new value, even one of another
// kind, so a name occurs once in the set.
HRESULT Parameters::Put(ParameterName name, std::shared_ptr<const ParameterValue> value) {
  if (!name.get()) return E_POINTER;
  for (Entry& e : values_) {
    if (e.first == name.get()) {
      e.second = std::move(value);
      return S_OK;
    }
  }
  values_.emplace_back(name.get(), std::move(value));
  return S_OK;
}

// This and the reads below answer E_POINTER for a null name and E_INVALIDARG for a name that is
// absent or of another kind; the kind is chosen by the type of the output argument.
HRESULT Parameters::ReadString(ParameterName name, QORUnicodeString& value) const {
  return ParametersAccess::Read(*this, name, value);
}
HRESULT Parameters::ReadBool(ParameterName name, bool& value) const {
  return ParametersAccess::Read(*this, name, value);
}
HRESULT Parameters::ReadInt32(ParameterName name, int32_t& value) const {
  return ParametersAccess::Read(*this, name, value);
}
HRESULT Parameters::ReadDouble(ParameterName name, double& value) const {
  return ParametersAccess::Read(*this, name, value);
}
HRESULT Parameters::ReadStringArray(ParameterName name, std::vector<QORUnicodeString>& values) const {
  return ParametersAccess::Read(*this, name, values);
}
HRESULT Parameters::ReadBoolArray(ParameterName name, std::vector<bool>& values) const {
  return ParametersAccess::Read(*this, name, values);
}
HRESULT Parameters::ReadDoubleArray(ParameterName name, std::vector<double>& values) const {
  return ParametersAccess::Read(*this, name, values);
}
HRESULT Parameters::ReadInt32Array(ParameterName name, std::vector<int32_t>& values) const {
  return ParametersAccess::Read(*this, name, values);
}

HRESULT Parameters::WriteString(ParameterName name, const QORUnicodeString& value) {
  return Put(name, Make(value));
}
HRESULT Parameters::WriteBoolean(ParameterName name, bool value) { return Put(name, Make(value)); }
HRESULT Parameters::WriteInt32(ParameterName name, int32_t value) { return Put(name, Make(value)); }
// A value that is not finite is refused before Put, so an earlier value of that name stays. A null
// name still gives E_POINTER, as in the other writes.
HRESULT Parameters::WriteDouble(ParameterName name, double value) {
  if (!std::isfinite(value)) return name.get() ? E_INVALIDARG : E_POINTER;
  return Put(name, Make(value));
}
HRESULT Parameters::WriteStringArray(ParameterName name, const std::vector<QORUnicodeString>& values) {
  return Put(name, Make(values));
}
HRESULT Parameters::WriteBoolArray(ParameterName name, const std::vector<bool>& values) {
  return Put(name, Make(values));
}
// One element that is not finite refuses the whole list, and what the name held before stays.
HRESULT Parameters::WriteDoubleArray(ParameterName name, const std::vector<double>& values) {
  if (!AllFinite(values)) return name.get() ? E_INVALIDARG : E_POINTER;
  return Put(name, Make(values));
}
HRESULT Parameters::WriteInt32Array(ParameterName name, const std::vector<int32_t>& values) {
  return Put(name, Make(values));
}

Parameters Parameters::CreateEmptyParameters() const { return Parameters(); }
// The caller owns the new set and has to delete it.
Parameters* Parameters::NewEmptyParameters() const { return new Parameters(); }

// Replaces the whole of nested with a copy, but only once the name, the kind and the type name all
// match; before that it is left alone.
HRESULT Parameters::ReadParameters(ParameterName name, ParameterName typeName, Parameters& nested) const {
  if (!name.get() || !typeName.get()) return E_POINTER;
  const ParameterValue* found = Find(name.get());
  const NestedSet* set = found ? std::get_if<NestedSet>(&found->value) : nullptr;
  if (!set || set->typeName != typeName.get()) return E_INVALIDARG;
  nested = set->set;
  return S_OK;
}

// Appends to nested without clearing it, and the caller owns the sets added. An empty array from
// the wire carries no type name, so it succeeds for whichever one is asked and adds nothing.
HRESULT Parameters::ReadParametersArray(ParameterName name, ParameterName typeName,
                                        std::vector<Parameters*>& nested) const {
  if (!name.get() || !typeName.get()) return E_POINTER;
  const ParameterValue* found = Find(name.get());
  if (!found) return E_INVALIDARG;
  if (std::holds_alternative<UntypedEmptyArray>(found->value)) return S_OK;
  const NestedSets* sets = std::get_if<NestedSets>(&found->value);
  if (!sets || sets->typeName != typeName.get()) return E_INVALIDARG;
  // All that can throw happens while the copies are still owned here. After the reserve, push_back
  // needs no memory, so each release hands its set over without a leak: if the third copy fails,
  // the first two are freed and nested has gained nothing.
  std::vector<std::unique_ptr<Parameters>> copies;
  copies.reserve(sets->sets.size());
  for (const Parameters& p : sets->sets) copies.push_back(std::make_unique<Parameters>(p));
  nested.reserve(nested.size() + copies.size());
  for (auto& p : copies) nested.push_back(p.release());
  return S_OK;
}

// The nested set is copied before Put, so later changes to it do not show here, and a set may even
// be nested into itself, as it was before the write.
HRESULT Parameters::WriteObjectPrivate(ParameterName name, ParameterName typeName, const Parameters& nested) {
  if (!name.get() || !typeName.get()) return E_POINTER;
  return Put(name, Make(NestedSet{typeName.get(), nested}));
}

HRESULT Parameters::WriteObjectArrayPrivate(ParameterName name, ParameterName typeName,
                                            const std::vector<Parameters*>& nested) {
  if (!name.get() || !typeName.get()) return E_POINTER;
  NestedSets sets{typeName.get(), {}};
  sets.sets.reserve(nested.size());
  for (const Parameters* p : nested) {
    // Nothing has been put yet, so one null element leaves this set as it was.
    if (!p) return E_POINTER;
    sets.sets.push_back(*p);
  }
  return Put(name, Make(std::move(sets)));
}

// The last registration of a pair wins; S_FALSE tells that it replaced an earlier one and, being a
// success code, passes a FAILED test.
HRESULT Parameters::RegisterSerializer(ParameterName typeName, const std::type_info& type,
                                       SerializeFunction serialize, UnserializeFunction unserialize) {
  if (!typeName.get()) return E_POINTER;
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  const auto [it, inserted] = r.entries.insert_or_assign({typeName.get(), std::type_index(type)},
                                                         Registration{serialize, unserialize});
  (void)it;
  return inserted ? S_OK : S_FALSE;
}

SerializeFunction Parameters::GetSerializeFunction(ParameterName typeName, const std::type_info& type) {
  return Lookup(typeName.get(), type).serialize;
}

UnserializeFunction Parameters::GetUnserializeFunction(const Parameters&, ParameterName typeName,
                                                       const std::type_info& type) {
  return Lookup(typeName.get(), type).unserialize;
}

// Returns E_FAIL so that a caller can report and fail in one statement, as BrelOperation::Run
// does. Being const, it also works on input sets that are passed as const.
HRESULT Parameters::PublishError(const QORUnicodeString& text) const {
  errors_.push_back(text);
  return E_FAIL;
}

// A null name counts as absent here, where the reads give E_POINTER.
bool Parameters::Exists(ParameterName name) const { return name.get() && Find(name.get()); }

std::string Parameters::ToJSON() const {
  // Text that is not valid UTF-8 is replaced rather than thrown on.
  // Written as it goes, with no value of the JSON library holding the whole.
  std::string text;
  ParametersAccess::AppendWire(*this, text);
  return text;
}

// Turns a shortage of memory into E_OUTOFMEMORY; other exceptions pass through.
HRESULT Parameters::FromJSON(const std::string& text, std::string* error) {
  try {
    return FromJSONOrThrow(text, error);
  } catch (const std::bad_alloc&) {
    // Storing the text may itself run out of memory; the code is returned all the same.
    try {
      if (error) *error = "out of memory";
    } catch (...) {
    }
    return E_OUTOFMEMORY;
  }
}

// All or nothing: the text is read into a temporary set, and on failure the values held before
// remain. On success they are replaced as a whole, not merged, and error, if given, is emptied.
HRESULT Parameters::FromJSONOrThrow(const std::string& text, std::string* error) {
  std::string why;
  HRESULT hr = S_OK;
  // Measured on the text before parsing, because the conversion calls itself for each nested set
  // and a deep enough text would exhaust the stack.
  if (JSON::NestingDepth(text) > JSON::kMaxNestingDepth) {
    why = "nesting deeper than " + std::to_string(JSON::kMaxNestingDepth) + " levels";
    hr = E_INVALIDARG;
  } else {
    // Taken apart on every way out: letting the library destroy a large
    // value allocates, and fails when memory is short.
    JSON::Dismantled<Json> held;
    // Bound before the parse, and a reference, so it shows what ParseInto puts into held.value.
    const Json& json = held.value;
    Parameters parsed;
    if (!JSON::ParseInto(text, held.value)) {
      why = "malformed JSON text";
      hr = E_INVALIDARG;
    } else if (!json.is_object()) {
      why = "the parameters must be a JSON object";
      hr = E_INVALIDARG;
    } else if (!ParametersAccess::FromJson(json, parsed, "", why)) {
      hr = E_INVALIDARG;
    } else {
      // Moves the values alone, so errors already published on this set stay.
      values_ = std::move(parsed.values_);
    }
  }
  if (error) *error = why;
  return hr;
}

}  // namespace Ovn
