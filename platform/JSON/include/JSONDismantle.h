// Parsing into, and letting go of, a value of the JSON library without
// allocating on the way out. The library's own destruction of an array or
// object allocates a stack of its elements, and a destructor that cannot
// allocate ends the process: a value that outside input made large is
// taken apart here, from its last leaves up, before it is destroyed.
#pragma once

#include <array>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string_view>

#include "JSONStreams.h"

namespace JSON {

// Empties value from its leaves up, allocating nothing. Nesting deeper than
// kMaxNestingDepth (which the readers refuse) is let go by the library.
template <class Json>
void Dismantle(Json& value) noexcept {
  std::array<Json*, kMaxNestingDepth + 2> path;
  size_t depth = 0;
  path[0] = &value;
  for (;;) {
    Json& top = *path[depth];
    Json* last = nullptr;
    if (top.is_array() && !top.empty()) last = &top.template get_ref<typename Json::array_t&>().back();
    if (top.is_object() && !top.empty()) last = &top.template get_ref<typename Json::object_t&>().back().second;
    if (!last) {
      if (depth == 0) return;
      --depth;
      continue;
    }
    if (last->is_structured() && !last->empty() && depth + 1 < path.size()) {
      path[++depth] = last;
      continue;
    }
    // A scalar, an empty array or object: let go without allocating.
    if (top.is_array())
      top.template get_ref<typename Json::array_t&>().pop_back();
    else
      top.template get_ref<typename Json::object_t&>().pop_back();
  }
}

// Holds a value and takes it apart when it goes.
template <class Json>
struct Dismantled {
  Json value;
  Dismantled() = default;
  Dismantled(const Dismantled&) = delete;
  Dismantled& operator=(const Dismantled&) = delete;
  ~Dismantled() { Dismantle(value); }
};

// Parses strict JSON text into into (empty before), which keeps what was
// built when the text is malformed or memory runs out (std::bad_alloc is
// thrown): the caller lets it go with Dismantle. False on malformed text.
template <class Json>
bool ParseInto(std::string_view text, Json& into) {
  nlohmann::detail::json_sax_dom_parser<Json> builder(into, /*allow_exceptions=*/false);
  return Json::sax_parse(text.begin(), text.end(), &builder) && !builder.is_errored();
}

}  // namespace JSON
