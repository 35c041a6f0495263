// JSON streams over nlohmann-json's ordered object, so that members come out
// in the order in which they were added.
#include "JSONStreams.h"

#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <utility>

#include "JSONKeyHash.h"

namespace JSON {

struct JValue {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
};

namespace {

using Json = nlohmann::ordered_json;

// Compact text; invalid UTF-8 is replaced rather than thrown on, since a
// writer has no way to report it.
QORUnicodeString Dump(const Json& json) {
  return QORUnicodeString(json.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// The object a reader reads.
const Json& ObjectOf(const std::shared_ptr<const void>& object) { return *static_cast<const Json*>(object.get()); }

// What a reader of nothing reads: one empty object for all of them, owned
// by none.
std::shared_ptr<const void> NoObject() {
  static const Json empty = Json::object();
  return std::shared_ptr<const void>(std::shared_ptr<const void>(), &empty);
}

const Json* Member(const Json& object, const char* key) {
  if (!key) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

bool IsInt(const Json& j) {
  if (j.is_number_unsigned())
    return j.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max());
  if (j.is_number_integer()) {
    const int64_t v = j.get<int64_t>();
    return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
  }
  return false;
}

bool IsText(const Json& j) { return j.is_string(); }
bool IsBool(const Json& j) { return j.is_boolean(); }
bool IsNumber(const Json& j) { return j.is_number(); }
bool IsObject(const Json& j) { return j.is_object(); }

bool AllOf(const Json& array, bool (*kind)(const Json&)) {
  for (const Json& e : array)
    if (!kind(e)) return false;
  return true;
}

// The member as an array whose every element passes kind, or null.
const Json* ArrayOf(const Json& object, const char* key, bool (*kind)(const Json&)) {
  const Json* m = Member(object, key);
  return m && m->is_array() && AllOf(*m, kind) ? m : nullptr;
}

QORUnicodeString Text(const Json& j) { return QORUnicodeString(j.get_ref<const std::string&>()); }

// Builds the parsed value from the parser's events, as nlohmann's own DOM
// builder does, but in time linear in the text:
// - that builder finds each key among the members already read (a linear
//   search of the ordered map), which makes an object of n members cost
//   n * n. Here a key is looked for in an index of the object's keys by
//   hash, built once the object has more than a few members (a few are
//   searched faster in place). The hash is keyed per process (KeyHashOf),
//   so that no text can give its keys one hash value and make the index a
//   list again;
// - the ordered map's members have a constant key, so its vector copies
//   every member, values and all, each time it grows: an object holding a
//   large member copied it once per member added after it, at every level
//   of nesting. Here the members are gathered with keys that move and put
//   into the map, moved, once the object ends.
// The value built is the same: the members in the order of the text, a key
// given twice in the place of its first with its last value.
class DomBuilder {
 public:
  explicit DomBuilder(Json& root) : root_(root) {}

  bool null() { return Put(nullptr); }
  bool boolean(bool value) { return Put(value); }
  bool number_integer(Json::number_integer_t value) { return Put(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return Put(value); }
  bool number_float(Json::number_float_t value, const std::string&) { return Put(value); }
  bool string(std::string& value) { return Put(std::move(value)); }
  bool binary(Json::binary_t& value) { return Put(std::move(value)); }
  bool start_object(std::size_t) {
    Json* object = Place(Json(Json::value_t::object));
    open_.emplace_back();
    open_.back().value = object;
    return true;
  }
  bool key(std::string& key) {
    member_ = &open_.back().Member(std::move(key));
    return true;
  }
  bool end_object() {
    Open& open = open_.back();
    auto& members = static_cast<Json::object_t::Container&>(open.value->get_ref<Json::object_t&>());
    members.reserve(open.members.size());
    for (auto& [key, value] : open.members) members.emplace_back(std::move(key), std::move(value));
    open_.pop_back();
    return true;
  }
  bool start_array(std::size_t) {
    Json* array = Place(Json(Json::value_t::array));
    open_.emplace_back();
    open_.back().value = array;
    return true;
  }
  bool end_array() {
    open_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  // An object or array being read. Only the innermost one grows, so the
  // values that the outer ones hold stay where they are meanwhile.
  struct Open {
    Json* value = nullptr;
    // An object's members so far, in the order of the text.
    std::vector<std::pair<std::string, Json>> members;
    // Positions of the members by the hash of their key; built when the
    // object passes kIndexFrom members.
    std::unique_ptr<std::unordered_multimap<size_t, size_t>> index;

    static constexpr size_t kIndexFrom = 16;

    // The value of the member key: a new member, or the one of that key
    // already read (its value is then replaced).
    Json& Member(std::string&& key) {
      const KeyHash hash;
      if (!index && members.size() >= kIndexFrom) {
        index = std::make_unique<std::unordered_multimap<size_t, size_t>>();
        index->reserve(members.size() * 2);
        for (size_t i = 0; i < members.size(); ++i) index->emplace(hash(members[i].first), i);
      }
      if (index) {
        const size_t code = hash(key);
        const auto [first, last] = index->equal_range(code);
        for (auto it = first; it != last; ++it)
          if (KeysEqual(members[it->second].first, key)) return members[it->second].second;
        index->emplace(code, members.size());
      } else {
        for (auto& member : members)
          if (member.first == key) return member.second;
      }
      members.emplace_back(std::move(key), nullptr);
      return members.back().second;
    }
  };

  template <class Value>
  bool Put(Value&& value) {
    Place(Json(std::forward<Value>(value)));
    return true;
  }

  // Places value where the text has it: the root, the next element of the
  // open array, or the member whose key was read last.
  Json* Place(Json&& value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Json& open = *open_.back().value;
    if (open.is_array()) {
      auto& elements = open.get_ref<Json::array_t&>();
      elements.push_back(std::move(value));
      return &elements.back();
    }
    *member_ = std::move(value);
    return member_;
  }

  Json& root_;
  std::vector<Open> open_;
  Json* member_ = nullptr;
};

}  // namespace

int NestingDepth(std::string_view text) {
  int depth = 0;
  int deepest = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '{':
      case '[':
        if (++depth > deepest) deepest = depth;
        if (deepest > kMaxNestingDepth) return kMaxNestingDepth + 1;
        break;
      case '}':
      case ']':
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return deepest;
}

// ---------------------------------------------------------------- JIStream

JIStream::JIStream() : object_(NoObject()) {}
JIStream::JIStream(const JIStream& other) = default;
JIStream& JIStream::operator=(const JIStream& other) = default;
JIStream::~JIStream() = default;

bool JIStream::Parse(const QORUnicodeString& text, bool strict) {
  object_ = NoObject();
  if (NestingDepth(text.str()) > kMaxNestingDepth) return false;
  auto parsed = std::make_shared<Json>();
  DomBuilder builder(*parsed);
  if (!Json::sax_parse(text.str(), &builder, Json::input_format_t::json, /*strict=*/true,
                       /*ignore_comments=*/!strict) ||
      !parsed->is_object())
    return false;
  object_ = std::move(parsed);
  return true;
}

bool JIStream::Exist(const char* key) const { return Member(ObjectOf(object_), key) != nullptr; }

bool JIStream::Empty() const { return ObjectOf(object_).empty(); }

bool JIStream::IsNullValue(const char* key) const {
  const Json* m = Member(ObjectOf(object_), key);
  return m && m->is_null();
}

bool JIStream::IsEmptyArray(const char* key) const {
  const Json* m = Member(ObjectOf(object_), key);
  return m && m->is_array() && m->empty();
}

bool JIStream::IsBooleanValue(const char* key) const {
  const Json* m = Member(ObjectOf(object_), key);
  return m && m->is_boolean();
}

bool JIStream::IsNumberValue(const char* key) const {
  const Json* m = Member(ObjectOf(object_), key);
  return m && m->is_number();
}

bool JIStream::ReadBoolean(const char* key) const {
  const Json* m = Member(ObjectOf(object_), key);
  return m && m->is_boolean() && m->get<bool>();
}

int JIStream::ReadInteger(const char* key) const {
  const Json* m = Member(ObjectOf(object_), key);
  return m && IsInt(*m) ? m->get<int>() : 0;
}

double JIStream::ReadDouble(const char* key) const {
  const Json* m = Member(ObjectOf(object_), key);
  return m && m->is_number() ? m->get<double>() : 0.0;
}

QORUnicodeString JIStream::ReadString(const char* key) const {
  const Json* m = Member(ObjectOf(object_), key);
  return m && m->is_string() ? Text(*m) : QORUnicodeString();
}

std::vector<bool> JIStream::ReadBooleans(const char* key) const {
  std::vector<bool> out;
  if (const Json* a = ArrayOf(ObjectOf(object_), key, IsBool))
    for (const Json& e : *a) out.push_back(e.get<bool>());
  return out;
}

std::vector<int> JIStream::ReadIntegers(const char* key) const {
  std::vector<int> out;
  if (const Json* a = ArrayOf(ObjectOf(object_), key, IsInt))
    for (const Json& e : *a) out.push_back(e.get<int>());
  return out;
}

std::vector<int32_t> JIStream::ReadInt32s(const char* key) const { return ReadIntegers(key); }

std::vector<double> JIStream::ReadDoubles(const char* key) const {
  std::vector<double> out;
  if (const Json* a = ArrayOf(ObjectOf(object_), key, IsNumber))
    for (const Json& e : *a) out.push_back(e.get<double>());
  return out;
}

std::vector<QORUnicodeString> JIStream::ReadStrings(const char* key) const {
  std::vector<QORUnicodeString> out;
  if (const Json* a = ArrayOf(ObjectOf(object_), key, IsText))
    for (const Json& e : *a) out.push_back(Text(e));
  return out;
}

JIStream JIStream::ReadObject(const char* key) const {
  JIStream reader;
  const Json* m = Member(ObjectOf(object_), key);
  // The member in place: it shares this reader's text.
  if (m && m->is_object()) reader.object_ = std::shared_ptr<const void>(object_, m);
  return reader;
}

std::vector<JIStream> JIStream::ReadObjects(const char* key) const {
  std::vector<JIStream> out;
  if (const Json* a = ArrayOf(ObjectOf(object_), key, IsObject)) {
    out.resize(a->size());
    for (size_t i = 0; i < a->size(); ++i) out[i].object_ = std::shared_ptr<const void>(object_, &(*a)[i]);
  }
  return out;
}

bool JIStream::Apply(JVisitor& visitor) const {
  for (const auto& [name, v] : ObjectOf(object_).items()) {
    const QORUnicodeString key(name);
    bool goOn = false;
    if (v.is_string()) {
      goOn = visitor.Visit(key, Text(v));
    } else if (v.is_boolean()) {
      goOn = visitor.Visit(key, v.get<bool>());
    } else if (v.is_number()) {
      goOn = visitor.Visit(key, v.get<double>());
    } else if (v.is_null()) {
      goOn = visitor.VisitNullValue(key);
    } else if (v.is_object()) {
      JIStream nested;
      nested.object_ = std::shared_ptr<const void>(object_, &v);
      goOn = visitor.Visit(key, nested);
    } else if (AllOf(v, IsNumber)) {  // an empty array lands here too
      std::vector<double> values;
      for (const Json& e : v) values.push_back(e.get<double>());
      goOn = visitor.Visit(key, values);
    } else if (AllOf(v, IsText)) {
      std::vector<QORUnicodeString> values;
      for (const Json& e : v) values.push_back(Text(e));
      goOn = visitor.Visit(key, values);
    } else if (AllOf(v, IsBool)) {
      std::vector<bool> values;
      for (const Json& e : v) values.push_back(e.get<bool>());
      goOn = visitor.Visit(key, values);
    } else if (AllOf(v, IsObject)) {
      std::vector<JIStream> values(v.size());
      for (size_t i = 0; i < v.size(); ++i) values[i].object_ = std::shared_ptr<const void>(object_, &v[i]);
      goOn = visitor.Visit(key, values);
    }
    // A mixed array, or one of arrays or nulls, has no operation: goOn stays false.
    if (!goOn) return false;
  }
  return visitor.VisitEnd();
}

QORUnicodeString JIStream::Stringify() const { return Dump(ObjectOf(object_)); }

// ---------------------------------------------------------------- JOStream

JOStream::JOStream() : value_(std::make_unique<JValue>()) {}
JOStream::JOStream(const JOStream& other) : value_(std::make_unique<JValue>(*other.value_)) {}
JOStream::JOStream(const JIStream& reader) : value_(std::make_unique<JValue>(JValue{ObjectOf(reader.object_)})) {}
JOStream& JOStream::operator=(const JOStream& other) {
  if (this != &other) *value_ = *other.value_;
  return *this;
}
JOStream::~JOStream() = default;

void JOStream::Add(const char* key, const char* value) {
  if (key) value_->json[key] = value ? value : "";
}
void JOStream::Add(const char* key, const QORUnicodeString& value) {
  if (key) value_->json[key] = value.str();
}
void JOStream::Add(const char* key, int value) {
  if (key) value_->json[key] = value;
}
void JOStream::Add(const char* key, double value) {
  if (key) value_->json[key] = value;
}
void JOStream::AddBoolean(const char* key, bool value) {
  if (key) value_->json[key] = value;
}
void JOStream::Add(const char* key, const JOStream& value) {
  if (key) value_->json[key] = value.value_->json;
}
void JOStream::Add(const char* key, const std::vector<QORUnicodeString>& values) {
  if (!key) return;
  Json array = Json::array();
  for (const QORUnicodeString& v : values) array.push_back(v.str());
  value_->json[key] = std::move(array);
}
void JOStream::Add(const char* key, const std::vector<int>& values) {
  if (key) value_->json[key] = values;
}
void JOStream::Add(const char* key, const std::vector<double>& values) {
  if (key) value_->json[key] = values;
}
void JOStream::Add(const char* key, const std::vector<bool>& values) {
  if (!key) return;
  Json array = Json::array();
  for (const bool v : values) array.push_back(v);
  value_->json[key] = std::move(array);
}
void JOStream::Add(const char* key, const std::vector<JOStream>& values) {
  if (!key) return;
  Json array = Json::array();
  for (const JOStream& v : values) array.push_back(v.value_->json);
  value_->json[key] = std::move(array);
}
void JOStream::AddNull(const char* key) {
  if (key) value_->json[key] = nullptr;
}

bool JOStream::Empty() const { return value_->json.empty(); }

QORUnicodeString JOStream::Stringify() const { return Dump(value_->json); }

// ---------------------------------------------------------------- JVisitor

bool JVisitor::Visit(const QORUnicodeString&, const QORUnicodeString&) { return true; }
bool JVisitor::Visit(const QORUnicodeString&, double) { return true; }
bool JVisitor::Visit(const QORUnicodeString&, bool) { return true; }
bool JVisitor::Visit(const QORUnicodeString&, const std::vector<double>&) { return true; }
bool JVisitor::Visit(const QORUnicodeString&, const std::vector<QORUnicodeString>&) { return true; }
bool JVisitor::Visit(const QORUnicodeString&, const std::vector<bool>&) { return true; }
bool JVisitor::Visit(const QORUnicodeString&, const JIStream&) { return true; }
bool JVisitor::Visit(const QORUnicodeString&, const std::vector<JIStream>&) { return true; }
bool JVisitor::VisitNullValue(const QORUnicodeString&) { return true; }
bool JVisitor::VisitEnd() { return true; }

}  // namespace JSON
