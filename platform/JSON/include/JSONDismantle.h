// Parsing into, copying, and letting go of, a value of the JSON library
// without allocating on the way out. The library's own destruction of an
// array or object allocates a stack of its elements, and a destructor that
// cannot allocate ends the process: a value that outside input made large
// is taken apart here, from its last leaves up, before it is destroyed.
// Every value of the library that holds what a request, a file or a stream
// brought is held in a Dismantled (or taken apart by hand) on every way out.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "JSONKeyHash.h"
#include "JSONStreams.h"

namespace JSON {

namespace dismantle_detail {

// The last element of a non-empty array or object; null for anything else.
template <class Json>
Json* LastOf(Json& value) noexcept {
  if (value.empty()) return nullptr;
  if (value.is_array()) return &value.template get_ref<typename Json::array_t&>().back();
  if (value.is_object()) {
    auto& members = value.template get_ref<typename Json::object_t&>();
    return &std::prev(members.end())->second;
  }
  return nullptr;
}

// Lets the last element of a non-empty array or object go. The element is a
// scalar or an empty array or object, whose destruction allocates nothing.
template <class Json>
void DropLast(Json& value) noexcept {
  if (value.is_array()) {
    value.template get_ref<typename Json::array_t&>().pop_back();
    return;
  }
  auto& members = value.template get_ref<typename Json::object_t&>();
  if constexpr (requires { members.pop_back(); })
    members.pop_back();  // the ordered object: a vector of members
  else
    members.erase(std::prev(members.end()));  // a tree's node, freed
}

template <class Json>
bool Holds(const Json& value) noexcept {
  return value.is_structured() && !value.empty();
}

// Room for one more member in the members of an ordered object: a vector
// whose keys are constant, which it copies, values and all, when it grows,
// and then destroys the values it copied from. Here the keys are copied and
// the values moved; when memory runs out part-way they are moved back.
template <class Members>
void RoomForOneMore(Members& members) {
  if (members.size() < members.capacity()) return;
  Members grown;
  grown.reserve(members.empty() ? 4 : 2 * members.size());
  try {
    for (auto& member : members) grown.emplace_back(member.first, std::move(member.second));
  } catch (...) {
    for (size_t i = 0; i < grown.size(); ++i) members[i].second = std::move(grown[i].second);
    throw;
  }
  members.swap(grown);
}

}  // namespace dismantle_detail

// Empties value from its leaves up, allocating nothing, however deep it
// nests: past the depth that the readers accept, each leaf is found by a
// walk down from the deepest place held (a cost only such writers pay).
template <class Json>
void Dismantle(Json& value) noexcept {
  using namespace dismantle_detail;
  std::array<Json*, kMaxNestingDepth + 2> path;
  size_t depth = 0;
  path[0] = &value;
  for (;;) {
    Json& top = *path[depth];
    Json* last = LastOf(top);
    if (!last) {
      if (depth == 0) return;
      --depth;
      continue;
    }
    if (!Holds(*last)) {
      DropLast(top);
      continue;
    }
    if (depth + 1 < path.size()) {
      path[++depth] = last;
      continue;
    }
    Json* parent = last;
    for (Json* child = LastOf(*parent); Holds(*child); child = LastOf(*parent)) parent = child;
    DropLast(*parent);
  }
}

// Holds a value and takes it apart when it goes.
template <class Json>
struct Dismantled {
  Json value;
  Dismantled() = default;
  explicit Dismantled(Json&& from) noexcept : value(std::move(from)) {}
  Dismantled(const Dismantled&) = delete;
  Dismantled& operator=(const Dismantled&) = delete;
  ~Dismantled() { Dismantle(value); }
};

// Gives into the value of from, taking apart what into held before: the
// library's assignment destroys the old value itself. from is left null.
template <class Json>
void Replace(Json& into, Json&& from) noexcept {
  Dismantle(into);
  into = std::move(from);
}

// Makes into (null before) a copy of from, by a walk rather than the
// library's copy, which, when memory runs out part-way, destroys the part
// it made. Throws std::bad_alloc with into holding that part: the caller
// lets it go with Dismantle. Of any depth; values are made in the order
// of the text, as the library's copy makes them.
template <class Json>
void CopyInto(const Json& from, Json& into) {
  using Object = typename Json::object_t;
  // The ordered object: a vector of members.
  constexpr bool kVectorOfMembers = requires(Object & members) { members.reserve(1); };
  into = from.is_structured() ? Json(from.type()) : from;
  struct Frame {
    const Json* source;
    Json* target;
    size_t next;
    typename Object::const_iterator member;  // of an object, the next to copy
  };
  std::vector<Frame> frames;
  // The target gets room for all its elements first, where it can: the
  // places handed out stay where they are.
  auto open = [&frames](const Json& source, Json& target) {
    Frame frame{&source, &target, 0, {}};
    if (source.is_object()) {
      if constexpr (kVectorOfMembers) target.template get_ref<Object&>().reserve(source.size());
      frame.member = source.template get_ref<const Object&>().begin();
    } else {
      target.template get_ref<typename Json::array_t&>().resize(source.size());
    }
    frames.push_back(frame);
  };
  if (dismantle_detail::Holds(from)) open(from, into);
  while (!frames.empty()) {
    Frame& frame = frames.back();
    if (frame.next == frame.source->size()) {
      frames.pop_back();
      continue;
    }
    const size_t i = frame.next++;
    const Json* element = nullptr;
    Json* place = nullptr;
    if (frame.source->is_object()) {
      const auto& member = *frame.member++;
      auto& made = frame.target->template get_ref<Object&>();
      if constexpr (kVectorOfMembers) {
        auto& members = static_cast<typename Object::Container&>(made);
        members.emplace_back(member.first, nullptr);
        place = &members.back().second;
      } else {
        place = &made.emplace_hint(made.end(), member.first, nullptr)->second;
      }
      element = &member.second;
    } else {
      element = &frame.source->template get_ref<const typename Json::array_t&>()[i];
      place = &frame.target->template get_ref<typename Json::array_t&>()[i];
    }
    if (dismantle_detail::Holds(*element)) {
      *place = Json(element->type());
      open(*element, *place);  // frame is not used after: it may move
    } else {
      *place = *element;
    }
  }
}

namespace dismantle_detail {

// Builds a parsed value as the library's own builder does, except that a
// member given twice lets its earlier value go by Dismantle (the library's
// builder destroys it, which allocates), and nesting deeper than
// kMaxNestingDepth ends the parse. Only the innermost open array or object
// grows, so the outer ones' places stay where they are meanwhile.
// The list an ordered object keeps its members in; the object itself for
// the others (never indexed).
template <class Object, class = void>
struct MembersOf {
  using type = Object;
};
template <class Object>
struct MembersOf<Object, std::void_t<typename Object::Container>> {
  using type = typename Object::Container;
};

template <class Json>
class SafeDomBuilder {
  using Members = typename MembersOf<typename Json::object_t>::type;

 public:
  explicit SafeDomBuilder(Json& root) : root_(root) {}

  bool null() { return Put(nullptr); }
  bool boolean(bool value) { return Put(value); }
  bool number_integer(typename Json::number_integer_t value) { return Put(value); }
  bool number_unsigned(typename Json::number_unsigned_t value) { return Put(value); }
  bool number_float(typename Json::number_float_t value, const typename Json::string_t&) {
    return Put(value);
  }
  bool string(typename Json::string_t& value) { return Put(std::move(value)); }
  bool binary(typename Json::binary_t& value) { return Put(typename Json::binary_t(std::move(value))); }
  bool start_object(std::size_t) { return Open(Json::value_t::object); }
  bool start_array(std::size_t) { return Open(Json::value_t::array); }
  bool key(typename Json::string_t& key) {
    auto& object = open_.back()->template get_ref<typename Json::object_t&>();
    if constexpr (requires { object.capacity(); }) {
      // The ordered object: its members are a list. Past a few of them a key
      // is found through an index of their places, so that an object of many
      // keys costs in proportion to them, not to their square.
      auto& members = static_cast<Members&>(object);
      std::unique_ptr<KeyIndex<Members>>& index = indexes_.back();
      if (!index && members.size() >= kIndexedFrom) {
        index = std::make_unique<KeyIndex<Members>>(members);
        for (size_t i = 0; i < members.size(); ++i) index->places.insert(i);
      }
      if (index) {
        index->probe = &key;
        const auto found = index->places.find(KeyIndex<Members>::kProbe);
        if (found != index->places.end()) {
          member_ = &members[*found].second;
          return true;
        }
      } else {
        for (auto& member : members)
          if (member.first == key) {
            member_ = &member.second;
            return true;
          }
      }
      RoomForOneMore(members);
      members.emplace_back(std::move(key), nullptr);
      member_ = &members.back().second;
      if (index) index->places.insert(members.size() - 1);
    } else {
      member_ = &object[std::move(key)];
    }
    return true;
  }
  bool end_object() {
    open_.pop_back();
    indexes_.pop_back();
    return true;
  }
  bool end_array() {
    open_.pop_back();
    indexes_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  bool Open(typename Json::value_t type) {
    if (open_.size() >= static_cast<size_t>(kMaxNestingDepth)) return false;
    // Room first: once the value is placed, it cannot be lost track of.
    open_.reserve(open_.size() + 1);
    indexes_.reserve(indexes_.size() + 1);
    open_.push_back(Place(Json(type)));
    indexes_.emplace_back();
    return true;
  }
  template <class Value>
  bool Put(Value&& value) {
    Place(Json(std::forward<Value>(value)));
    return true;
  }
  Json* Place(Json&& value) {
    if (open_.empty()) {
      Replace(root_, std::move(value));
      return &root_;
    }
    Json& open = *open_.back();
    if (open.is_array()) {
      auto& elements = open.template get_ref<typename Json::array_t&>();
      elements.push_back(std::move(value));
      return &elements.back();
    }
    Replace(*member_, std::move(value));
    return member_;
  }

  // Where each key of a list of members is: places, hashed and compared
  // by the key they hold (the one looked up stands at kProbe). Places stay
  // right while the list grows, where its keys' texts may move.
  template <class Members>
  struct KeyIndex {
    static constexpr size_t kProbe = static_cast<size_t>(-1);
    explicit KeyIndex(const Members& list) : members(list), places(16, Hash{this}, Equal{this}) {}
    const typename Json::string_t& KeyAt(size_t place) const {
      return place == kProbe ? *probe : members[place].first;
    }
    struct Hash {
      const KeyIndex* index;
      // Keyed: no text can choose keys that all fall into one bucket.
      size_t operator()(size_t place) const { return static_cast<size_t>(KeyHashOf(index->KeyAt(place))); }
    };
    struct Equal {
      const KeyIndex* index;
      bool operator()(size_t a, size_t b) const { return index->KeyAt(a) == index->KeyAt(b); }
    };
    const Members& members;
    const typename Json::string_t* probe = nullptr;
    std::unordered_set<size_t, Hash, Equal> places;
  };
  static constexpr size_t kIndexedFrom = 16;

  Json& root_;
  std::vector<Json*> open_;
  // Beside each open value: its index once it is an ordered object of many keys.
  std::vector<std::unique_ptr<KeyIndex<Members>>> indexes_;
  Json* member_ = nullptr;
};

}  // namespace dismantle_detail

// Parses strict JSON text into into (null before), which keeps what was
// built when the text is malformed or memory runs out (std::bad_alloc is
// thrown): the caller lets it go with Dismantle. False on malformed text
// and on nesting deeper than kMaxNestingDepth.
template <class Json>
bool ParseInto(std::string_view text, Json& into) {
  dismantle_detail::SafeDomBuilder<Json> builder(into);
  return Json::sax_parse(text.begin(), text.end(), &builder);
}

}  // namespace JSON
