// JSON streams over nlohmann-json's ordered object, so that members come out
// in the order in which they were added.
#include "JSONStreams.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <utility>

#include "JSONDismantle.h"
#include "JSONKeyHash.h"

namespace JSON {

namespace {

using Json = nlohmann::ordered_json;
// The members of an object, in order: the ordered map is a vector of them.
using Members = Json::object_t::Container;

Members& MembersOf(Json& object) { return static_cast<Members&>(object.get_ref<Json::object_t&>()); }
const Members& MembersOf(const Json& object) {
  return static_cast<const Members&>(object.get_ref<const Json::object_t&>());
}

// Objects with fewer members are searched in place, faster than hashed.
constexpr size_t kIndexFrom = 16;

// Positions of an object's members by the keyed hash of their key (open
// addressing, at most half full), so that finding a key costs the same in
// an object of any size.
class KeyIndex {
 public:
  static constexpr size_t kNone = static_cast<size_t>(-1);

  bool Empty() const { return count_ == 0; }

  // The position of key, whose hash is code, among members (an object's,
  // or the pairs of one being read); kNone when absent.
  template <class List>
  size_t Find(const List& members, std::string_view key, uint64_t code) const {
    if (slots_.empty()) return kNone;
    const size_t mask = slots_.size() - 1;
    for (size_t i = static_cast<size_t>(code) & mask;; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (slot.position == 0) return kNone;
      if (slot.code == code && KeysEqual(members[slot.position - 1].first, key)) return slot.position - 1;
    }
  }

  // Enters the member at position, of a key the index does not hold.
  void Insert(uint64_t code, size_t position) {
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    Place(code, position + 1);
    ++count_;
  }

  // Indexes every member of an object that has none indexed yet.
  void Build(const Members& members) {
    slots_.clear();
    count_ = 0;
    Reserve(members.size());
    for (size_t i = 0; i < members.size(); ++i) Insert(KeyHashOf(members[i].first), i);
  }

 private:
  struct Slot {
    uint64_t code = 0;
    size_t position = 0;  // the member's position + 1; 0 for a free slot
  };

  void Reserve(size_t count) {
    size_t size = 16;
    while (size < 2 * count) size *= 2;
    if (size > slots_.size()) Rehash(size);
  }
  void Grow() { Rehash(slots_.empty() ? 16 : 2 * slots_.size()); }
  void Rehash(size_t size) {
    std::vector<Slot> old(size);
    old.swap(slots_);
    for (const Slot& slot : old)
      if (slot.position != 0) Place(slot.code, slot.position);
  }
  void Place(uint64_t code, size_t position) {
    const size_t mask = slots_.size() - 1;
    size_t i = static_cast<size_t>(code) & mask;
    while (slots_[i].position != 0) i = (i + 1) & mask;
    slots_[i] = Slot{code, position};
  }

  std::vector<Slot> slots_;
  size_t count_ = 0;
};

}  // namespace

// The values below are taken apart when they go (JSONDismantle.h): what
// they hold came from outside input, and the library's own destruction of
// a large value allocates, which ends the process when memory is short.
struct JValue {
  JValue() = default;
  JValue(const JValue&) = delete;
  JValue& operator=(const JValue&) = delete;
  ~JValue() { Dismantle(json); }

  Json json = Json::object();
  // The members' positions by key, once the object has kIndexFrom members.
  KeyIndex index;
  // Nesting of json, itself counted (an object of scalars is 1): up to
  // kMaxNestingDepth it is copied and written out by recursion, deeper by
  // walks of their own.
  int depth = 1;
};

struct JDocument {
  JDocument() = default;
  JDocument(const JDocument&) = delete;
  JDocument& operator=(const JDocument&) = delete;
  ~JDocument() { Dismantle(root); }

  Json root;
  // The indexes of the objects of kIndexFrom members or more, by their
  // members (which stay where they are while the text lives).
  std::unordered_map<const Json::object_t*, KeyIndex> indexes;
  // The deepest nesting of the text.
  int depth = 0;
};

namespace {

// Compact text; invalid UTF-8 is replaced rather than thrown on, since a
// writer has no way to report it.
QORUnicodeString Dump(const Json& json) {
  return QORUnicodeString(json.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// The same text as Dump, for a value of any depth: written by a walk
// instead of recursion.
QORUnicodeString DumpDeep(const Json& json) {
  if (!json.is_structured()) return Dump(json);
  std::string out;
  struct Frame {
    const Json* value;
    size_t next;
  };
  std::vector<Frame> frames;
  auto open = [&](const Json& value) {
    if (value.empty()) {
      out += value.is_object() ? "{}" : "[]";
      return;
    }
    out += value.is_object() ? '{' : '[';
    frames.push_back(Frame{&value, 0});
  };
  open(json);
  while (!frames.empty()) {
    Frame& frame = frames.back();
    const Json& value = *frame.value;
    if (frame.next == value.size()) {
      out += value.is_object() ? '}' : ']';
      frames.pop_back();
      continue;
    }
    if (frame.next) out += ',';
    const Json* element = nullptr;
    if (value.is_object()) {
      const auto& member = MembersOf(value)[frame.next];
      out += Json(member.first).dump(-1, ' ', false, Json::error_handler_t::replace);
      out += ':';
      element = &member.second;
    } else {
      element = &value.get_ref<const Json::array_t&>()[frame.next];
    }
    ++frame.next;  // before open, which may move frames
    if (element->is_structured())
      open(*element);
    else
      out += element->dump(-1, ' ', false, Json::error_handler_t::replace);
  }
  return QORUnicodeString(std::move(out));
}

// A copy of json, made by a walk: the library's copy, when memory runs out
// part-way, destroys the part it made, which allocates.
Json CopyOf(const Json& json) {
  Dismantled<Json> copy;
  CopyInto(json, copy.value);
  return std::move(copy.value);
}

// The object a reader reads.
const Json& ObjectOf(const std::shared_ptr<const void>& object) { return *static_cast<const Json*>(object.get()); }

// What a reader of nothing reads: one empty object for all of them, owned
// by none.
std::shared_ptr<const void> NoObject() {
  static const Json empty = Json::object();
  return std::shared_ptr<const void>(std::shared_ptr<const void>(), &empty);
}

// The member key of object, of the document's text (null for a reader of
// nothing), or null.
const Json* Member(const JDocument* document, const Json& object, const char* key) {
  if (!key) return nullptr;
  const Members& members = MembersOf(object);
  if (document && members.size() >= kIndexFrom) {
    const auto index = document->indexes.find(&object.get_ref<const Json::object_t&>());
    if (index != document->indexes.end()) {
      const std::string_view text(key);
      const size_t position = index->second.Find(members, text, KeyHashOf(text));
      return position == KeyIndex::kNone ? nullptr : &members[position].second;
    }
  }
  for (const auto& member : members)
    if (member.first == key) return &member.second;
  return nullptr;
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
const Json* ArrayOf(const JDocument* document, const Json& object, const char* key, bool (*kind)(const Json&)) {
  const Json* m = Member(document, object, key);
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
// given twice in the place of its first with its last value. The indexes of
// the wide objects are kept for the reads by key, and the nesting is
// counted on the objects and arrays as they open, whatever the text holds
// between them (comments with quotes included): one that would open deeper
// than kMaxNestingDepth ends the parse.
class DomBuilder {
 public:
  explicit DomBuilder(JDocument& document) : document_(document) {}

  bool null() { return Put(nullptr); }
  bool boolean(bool value) { return Put(value); }
  bool number_integer(Json::number_integer_t value) { return Put(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return Put(value); }
  bool number_float(Json::number_float_t value, const std::string&) { return Put(value); }
  bool string(std::string& value) { return Put(std::move(value)); }
  bool binary(Json::binary_t& value) { return Put(std::move(value)); }
  bool start_object(std::size_t) { return Open(Json::value_t::object); }
  bool key(std::string& key) {
    bool repeated = false;
    member_ = &open_.back().Member(std::move(key), repeated);
    // The value that the repeated key replaces goes, and with it the
    // indexes of its objects, whose places a later object may take.
    if (repeated) Forget(*member_);
    return true;
  }
  bool end_object() {
    Opened& open = open_.back();
    Members& members = MembersOf(*open.value);
    members.reserve(open.members.size());
    for (auto& [key, value] : open.members) members.emplace_back(std::move(key), std::move(value));
    // The positions are those of the text's first of each key, which the
    // members keep.
    if (!open.index.Empty())
      document_.indexes.emplace(&open.value->get_ref<const Json::object_t&>(), std::move(open.index));
    open_.pop_back();
    return true;
  }
  bool start_array(std::size_t) { return Open(Json::value_t::array); }
  bool end_array() {
    open_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  // An object or array being read. Only the innermost one grows, so the
  // values that the outer ones hold stay where they are meanwhile.
  struct Opened {
    Json* value = nullptr;
    // An object's members so far, in the order of the text.
    std::vector<std::pair<std::string, Json>> members;
    // Positions of the members by their key; built when the object reaches
    // kIndexFrom members.
    KeyIndex index;

    Opened() = default;
    Opened(Opened&&) = default;
    // The members not yet put into the object, when the parse ends early.
    ~Opened() {
      for (auto& member : members) Dismantle(member.second);
    }

    // The value of the member key: a new member, or the one of that key
    // already read (repeated is then set; its value is replaced).
    Json& Member(std::string&& key, bool& repeated) {
      if (index.Empty() && members.size() < kIndexFrom) {
        for (auto& member : members)
          if (member.first == key) {
            repeated = true;
            return member.second;
          }
        members.emplace_back(std::move(key), nullptr);
        return members.back().second;
      }
      if (index.Empty()) {
        for (size_t i = 0; i < members.size(); ++i) index.Insert(KeyHashOf(members[i].first), i);
      }
      const uint64_t code = KeyHashOf(key);
      const size_t position = index.Find(members, key, code);
      if (position != KeyIndex::kNone) {
        repeated = true;
        return members[position].second;
      }
      index.Insert(code, members.size());
      members.emplace_back(std::move(key), nullptr);
      return members.back().second;
    }

  };

  // Drops the indexes of the objects that value holds, value included.
  void Forget(const Json& value) {
    if (document_.indexes.empty() || !value.is_structured()) return;
    std::vector<const Json*> pending{&value};
    while (!pending.empty()) {
      const Json& next = *pending.back();
      pending.pop_back();
      if (next.is_object()) {
        document_.indexes.erase(&next.get_ref<const Json::object_t&>());
        for (const auto& member : MembersOf(next))
          if (member.second.is_structured()) pending.push_back(&member.second);
      } else {
        for (const Json& element : next.get_ref<const Json::array_t&>())
          if (element.is_structured()) pending.push_back(&element);
      }
    }
  }

  bool Open(Json::value_t type) {
    if (open_.size() >= static_cast<size_t>(kMaxNestingDepth)) return false;
    Json* value = Place(Json(type));
    open_.emplace_back();
    open_.back().value = value;
    if (static_cast<int>(open_.size()) > document_.depth) document_.depth = static_cast<int>(open_.size());
    return true;
  }

  template <class Value>
  bool Put(Value&& value) {
    Place(Json(std::forward<Value>(value)));
    return true;
  }

  // Places value where the text has it: the root, the next element of the
  // open array, or the member whose key was read last.
  Json* Place(Json&& value) {
    if (open_.empty()) {
      Replace(document_.root, std::move(value));
      return &document_.root;
    }
    Json& open = *open_.back().value;
    if (open.is_array()) {
      auto& elements = open.get_ref<Json::array_t&>();
      elements.push_back(std::move(value));
      return &elements.back();
    }
    // A repeated key's earlier value goes (its indexes were forgotten).
    Replace(*member_, std::move(value));
    return member_;
  }

  JDocument& document_;
  std::vector<Opened> open_;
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
  document_ = nullptr;
  auto parsed = std::make_shared<JDocument>();
  DomBuilder builder(*parsed);
  if (!Json::sax_parse(text.str(), &builder, Json::input_format_t::json, /*strict=*/true,
                       /*ignore_comments=*/!strict) ||
      !parsed->root.is_object())
    return false;
  document_ = parsed.get();
  const Json* root = &parsed->root;
  object_ = std::shared_ptr<const void>(std::move(parsed), root);
  return true;
}

bool JIStream::Exist(const char* key) const { return Member(document_, ObjectOf(object_), key) != nullptr; }

bool JIStream::Empty() const { return ObjectOf(object_).empty(); }

bool JIStream::IsNullValue(const char* key) const {
  const Json* m = Member(document_, ObjectOf(object_), key);
  return m && m->is_null();
}

bool JIStream::IsEmptyArray(const char* key) const {
  const Json* m = Member(document_, ObjectOf(object_), key);
  return m && m->is_array() && m->empty();
}

bool JIStream::IsBooleanValue(const char* key) const {
  const Json* m = Member(document_, ObjectOf(object_), key);
  return m && m->is_boolean();
}

bool JIStream::IsNumberValue(const char* key) const {
  const Json* m = Member(document_, ObjectOf(object_), key);
  return m && m->is_number();
}

bool JIStream::ReadBoolean(const char* key) const {
  const Json* m = Member(document_, ObjectOf(object_), key);
  return m && m->is_boolean() && m->get<bool>();
}

int JIStream::ReadInteger(const char* key) const {
  const Json* m = Member(document_, ObjectOf(object_), key);
  return m && IsInt(*m) ? m->get<int>() : 0;
}

double JIStream::ReadDouble(const char* key) const {
  const Json* m = Member(document_, ObjectOf(object_), key);
  return m && m->is_number() ? m->get<double>() : 0.0;
}

QORUnicodeString JIStream::ReadString(const char* key) const {
  const Json* m = Member(document_, ObjectOf(object_), key);
  return m && m->is_string() ? Text(*m) : QORUnicodeString();
}

std::vector<bool> JIStream::ReadBooleans(const char* key) const {
  std::vector<bool> out;
  if (const Json* a = ArrayOf(document_, ObjectOf(object_), key, IsBool))
    for (const Json& e : *a) out.push_back(e.get<bool>());
  return out;
}

std::vector<int> JIStream::ReadIntegers(const char* key) const {
  std::vector<int> out;
  if (const Json* a = ArrayOf(document_, ObjectOf(object_), key, IsInt))
    for (const Json& e : *a) out.push_back(e.get<int>());
  return out;
}

std::vector<int32_t> JIStream::ReadInt32s(const char* key) const { return ReadIntegers(key); }

std::vector<double> JIStream::ReadDoubles(const char* key) const {
  std::vector<double> out;
  if (const Json* a = ArrayOf(document_, ObjectOf(object_), key, IsNumber))
    for (const Json& e : *a) out.push_back(e.get<double>());
  return out;
}

std::vector<QORUnicodeString> JIStream::ReadStrings(const char* key) const {
  std::vector<QORUnicodeString> out;
  if (const Json* a = ArrayOf(document_, ObjectOf(object_), key, IsText))
    for (const Json& e : *a) out.push_back(Text(e));
  return out;
}

JIStream JIStream::ReadObject(const char* key) const {
  JIStream reader;
  const Json* m = Member(document_, ObjectOf(object_), key);
  // The member in place: it shares this reader's text.
  if (m && m->is_object()) {
    reader.object_ = std::shared_ptr<const void>(object_, m);
    reader.document_ = document_;
  }
  return reader;
}

std::vector<JIStream> JIStream::ReadObjects(const char* key) const {
  std::vector<JIStream> out;
  if (const Json* a = ArrayOf(document_, ObjectOf(object_), key, IsObject)) {
    out.resize(a->size());
    for (size_t i = 0; i < a->size(); ++i) {
      out[i].object_ = std::shared_ptr<const void>(object_, &(*a)[i]);
      out[i].document_ = document_;
    }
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
      nested.document_ = document_;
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
      for (size_t i = 0; i < v.size(); ++i) {
        values[i].object_ = std::shared_ptr<const void>(object_, &v[i]);
        values[i].document_ = document_;
      }
      goOn = visitor.Visit(key, values);
    }
    // A mixed array, or one of arrays or nulls, has no operation: goOn stays false.
    if (!goOn) return false;
  }
  return visitor.VisitEnd();
}

// A parsed text nests at most kMaxNestingDepth deep.
QORUnicodeString JIStream::Stringify() const { return Dump(ObjectOf(object_)); }

// ---------------------------------------------------------------- JOStream

namespace {

// The value of the member key of value: a new member (null) at the end, or
// the one of that key added before.
Json& Slot(JValue& value, const char* key) {
  Members& members = MembersOf(value.json);
  if (value.index.Empty() && members.size() < kIndexFrom) {
    for (auto& member : members)
      if (member.first == key) return member.second;
    dismantle_detail::RoomForOneMore(members);
    members.emplace_back(key, nullptr);
    if (members.size() == kIndexFrom) value.index.Build(members);
    return members.back().second;
  }
  if (value.index.Empty()) value.index.Build(members);
  const std::string_view text(key);
  const uint64_t code = KeyHashOf(text);
  const size_t position = value.index.Find(members, text, code);
  if (position != KeyIndex::kNone) return members[position].second;
  dismantle_detail::RoomForOneMore(members);
  members.emplace_back(key, nullptr);
  try {
    value.index.Insert(code, members.size() - 1);
  } catch (...) {
    members.pop_back();  // an index without it finds no member past the end
    throw;
  }
  return members.back().second;
}

// Sets the member key of value, which then nests at least depth deep. The
// member is held from the start, so that it is taken apart if it cannot be
// put; a value that the key held before goes the same way.
void Put(JValue& value, const char* key, Json&& member, int depth) {
  Dismantled<Json> held(std::move(member));
  if (!key) return;
  Replace(Slot(value, key), std::move(held.value));
  value.depth = std::max(value.depth, depth);
}

// A copy of what a writer holds, with its index and depth.
std::unique_ptr<JValue> CopyOf(const JValue& value) {
  auto copy = std::make_unique<JValue>();
  copy->json = CopyOf(value.json);
  copy->index = value.index;
  copy->depth = value.depth;
  return copy;
}

}  // namespace

JOStream::JOStream() : value_(std::make_unique<JValue>()) {}
JOStream::JOStream(const JOStream& other) : value_(CopyOf(*other.value_)) {}
JOStream::JOStream(const JIStream& reader) : value_(std::make_unique<JValue>()) {
  // A parsed object nests no deeper than its text, which is bounded.
  Replace(value_->json, CopyOf(ObjectOf(reader.object_)));
  value_->depth = reader.document_ ? std::max(1, reader.document_->depth) : 1;
}
JOStream& JOStream::operator=(const JOStream& other) {
  if (this != &other) value_ = CopyOf(*other.value_);
  return *this;
}
JOStream::~JOStream() = default;

void JOStream::Add(const char* key, const char* value) { Put(*value_, key, Json(value ? value : ""), 1); }
void JOStream::Add(const char* key, const QORUnicodeString& value) { Put(*value_, key, Json(value.str()), 1); }
void JOStream::Add(const char* key, int value) { Put(*value_, key, Json(value), 1); }
void JOStream::Add(const char* key, double value) { Put(*value_, key, Json(value), 1); }
void JOStream::AddBoolean(const char* key, bool value) { Put(*value_, key, Json(value), 1); }
void JOStream::Add(const char* key, const JOStream& value) {
  if (!key) return;
  // Copied first: value may be this writer.
  const JValue& added = *value.value_;
  Put(*value_, key, CopyOf(added.json), added.depth + 1);
}
void JOStream::Add(const char* key, const std::vector<QORUnicodeString>& values) {
  if (!key) return;
  Dismantled<Json> array(Json::array());
  auto& elements = array.value.get_ref<Json::array_t&>();
  elements.reserve(values.size());
  for (const QORUnicodeString& v : values) elements.emplace_back(v.str());
  Put(*value_, key, std::move(array.value), 2);
}
void JOStream::Add(const char* key, const std::vector<int>& values) {
  if (key) Put(*value_, key, Json(values), 2);
}
void JOStream::Add(const char* key, const std::vector<double>& values) {
  if (key) Put(*value_, key, Json(values), 2);
}
void JOStream::Add(const char* key, const std::vector<bool>& values) {
  if (!key) return;
  Dismantled<Json> array(Json::array());
  auto& elements = array.value.get_ref<Json::array_t&>();
  elements.reserve(values.size());
  for (const bool v : values) elements.emplace_back(v);
  Put(*value_, key, std::move(array.value), 2);
}
void JOStream::Add(const char* key, const std::vector<JOStream>& values) {
  if (!key) return;
  Dismantled<Json> array(Json::array());
  auto& elements = array.value.get_ref<Json::array_t&>();
  elements.reserve(values.size());
  int depth = 0;
  for (const JOStream& v : values) {
    elements.push_back(CopyOf(v.value_->json));
    depth = std::max(depth, v.value_->depth);
  }
  Put(*value_, key, std::move(array.value), depth + 2);
}
void JOStream::AddNull(const char* key) { Put(*value_, key, Json(nullptr), 1); }

bool JOStream::Empty() const { return value_->json.empty(); }

QORUnicodeString JOStream::Stringify() const {
  return value_->depth > kMaxNestingDepth ? DumpDeep(value_->json) : Dump(value_->json);
}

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
