// Semantics documents that the tests and the benchmarks share.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace semanticsdocs {

// A feature described with several kinds: a line with offsets, an arc, a
// rotated line, an offset of a projected point and a translated arc, on the
// points "a" to "d" and the face "face", with the numbers "o1", "o2", "R",
// "t0", "t1", "t", "h" and "L". These are the entries of its "outputs".
inline const char* const kSeveralKinds = R"(
  {"name":"edge","value":{"type":"line","parameters":{"start":{"input":"a"},"end":{"input":"b"},
    "offsets":[{"input":"o1"},{"input":"o2"}]}}},
  {"name":"arc","value":{"type":"circle","parameters":{"center":{"input":"a"},"radius":{"input":"R"},
    "support":{"origin":{"input":"a"},"normal":[0,0,1]},"angles":[{"input":"t0"},{"input":"t1"}]}}},
  {"name":"turned","value":{"type":"curve","parameters":{"operation":"rotation","parameters":{
    "geometry":{"type":"line","parameters":{"start":{"input":"c"},"end":{"input":"d"}}},
    "axis":{"point":{"input":"a"},"direction":[0,0,1]},"angle":{"input":"t"}}}}},
  {"name":"lifted","value":{"type":"plane","parameters":{"operation":"offset","parameters":{
    "geometry":{"type":"point","parameters":{"operation":"projection","parameters":{
      "geometry":{"input":"b"},"support":{"input":"face"}}}},"length":{"input":"h"}}}}},
  {"name":"moved","value":{"type":"point","parameters":{"operation":"translation","parameters":{
    "geometry":{"type":"circle","parameters":{"center":{"input":"c"},"radius":{"input":"R"},
      "support":{"origin":{"input":"c"},"normal":[0,0,1]}}},
    "direction":[0,1,0],"length":{"input":"L"}}}}})";

// Variables v0 (the input "face") to v<count-1>, each the previous one when
// chained, else v0; the output "o" is a point at the lengths "u" and "v" on
// the last.
inline std::string Variables(int count, bool chained) {
  std::string text = R"({"variables":[{"name":"v0","value":{"type":"geometry","parameters":{"input":"face"}}})";
  for (int i = 1; i < count; ++i)
    text += R"(,{"name":"v)" + std::to_string(i) + R"(","value":{"type":"geometry","parameters":{"variable":"v)" +
            std::to_string(chained ? i - 1 : 0) + R"("}}})";
  text += R"(],"outputs":[{"name":"o","value":{"type":"point","parameters":{"support":{"variable":"v)" +
          std::to_string(count - 1) + R"("},"lengths":[{"input":"u"},{"input":"v"}]}}}]})";
  return text;
}

// Variables of the given names (JSON strings, quotes included), each the
// one before, the first the input "face"; the output "o" is a point at the
// lengths "u" and "v" on the last.
inline std::string NamedVariables(const std::vector<std::string>& names) {
  std::string text = R"({"variables":[)";
  for (size_t i = 0; i < names.size(); ++i)
    text += (i ? "," : "") + std::string(R"({"name":)") + names[i] +
            (i ? R"(,"value":{"type":"geometry","parameters":{"variable":)" + names[i - 1] + "}}}"
               : std::string(R"(,"value":{"type":"geometry","parameters":{"input":"face"}}})"));
  return text + R"(],"outputs":[{"name":"o","value":{"type":"point","parameters":{"support":{"variable":)" +
         names.back() + R"(},"lengths":[{"input":"u"},{"input":"v"}]}}}]})";
}

// A point at the ratio "u" on a support nested levels deep, each level a
// geometry on the reference of the next, the innermost the input "edge";
// with a member that no kind reads, an array of count small objects, in
// the innermost level (deep) or in the document itself (the same bytes at
// the top).
inline std::string NestedSupport(int levels, int count, bool deep) {
  std::string ignored = R"("ignored":[)";
  for (int i = 0; i < count; ++i) ignored += i ? R"(,{"k":1})" : R"({"k":1})";
  ignored += "]";
  std::string support = R"({"input":"edge")" + (deep ? "," + ignored : std::string()) + "}";
  for (int i = 0; i < levels; ++i) support = R"({"reference":)" + support + R"(,"orientation":true})";
  return R"({"outputs":[{"name":"o","value":{"type":"point","parameters":{"ratio":{"input":"u"},"support":)" +
         support + "}}}]" + (deep ? std::string() : "," + ignored) + "}";
}

// Chains of derived kinds: variables v0 to v<count-1>, each but v0 derived
// from the one before, with the output "o" taking the last. Flat documents
// (the reader's depth limit does not bound them) whose links are each a
// value of its own kind, not a plain variable:
// - references: a geometry on the reference of the one before, on the
//   input "edge"; "o" is a point at the ratio "u" on the last;
// - circles: a circle of radius "R" centred on the circle before, in the
//   plane at "a" normal to z, the first centred on "a"; "o" as above;
// - lines: a line from the line before to "b", the first from "a"; "o" as
//   above;
// - booleans: the boolean before, flipped, the first the input "flag"; "o"
//   is a point at the ratio "u" on "edge" oriented by the last;
// - numbers: the number before (with a minimum of 0), the first the input
//   "L"; "o" is a point at the lengths "u" and the last on "face";
// - plain and circles: a plain variable of the one before and a circle
//   centred on the one before, by turns, from a first circle; "o" as for
//   the references.
// With fromFirst, each link is derived from v0 instead: the same document,
// with no chain (the peer of a chain's benchmark).
enum class Chain { kReferences, kCircles, kLines, kBooleans, kNumbers, kPlainAndCircles };

inline std::string Chained(Chain chain, int count, bool fromFirst = false) {
  auto name = [](int i) { return "v" + std::to_string(i); };
  const std::string circle = R"({"type":"circle","parameters":{"center":%C,"radius":{"input":"R"},)"
                             R"("support":{"origin":{"input":"a"},"normal":[0,0,1]}}})";
  auto circleOn = [&](const std::string& centre) {
    std::string text = circle;
    text.replace(text.find("%C"), 2, centre);
    return text;
  };
  auto link = [&](int i) -> std::string {
    const std::string previous = R"({"variable":")" + name(fromFirst ? 0 : i - 1) + R"("})";
    switch (chain) {
      case Chain::kReferences:
        return i == 0 ? R"({"type":"geometry","parameters":{"input":"edge"}})"
                      : R"({"type":"geometry","parameters":{"reference":)" + previous + R"(,"orientation":true}})";
      case Chain::kCircles:
        return circleOn(i == 0 ? R"({"input":"a"})" : previous);
      case Chain::kLines:
        return R"({"type":"line","parameters":{"start":)" + (i == 0 ? R"({"input":"a"})" : previous) +
               R"(,"end":{"input":"b"}}})";
      case Chain::kBooleans:
        return i == 0 ? R"({"type":"boolean","parameters":{"input":"flag"}})"
                      : R"({"type":"boolean","parameters":{"value":)" + previous + R"(,"flip":true}})";
      case Chain::kNumbers:
        return i == 0 ? R"({"type":"number","parameters":{"input":"L"}})"
                      : R"({"type":"number","parameters":{"value":)" + previous + R"(,"min":0}})";
      case Chain::kPlainAndCircles:
        if (i == 0) return circleOn(R"({"input":"a"})");
        return i % 2 ? R"({"type":"geometry","parameters":)" + previous + "}" : circleOn(previous);
    }
    return "";
  };
  std::string text = R"({"variables":[)";
  for (int i = 0; i < count; ++i) {
    if (i) text += ',';
    text += R"({"name":")" + name(i) + R"(","value":)" + link(i) + "}";
  }
  const std::string last = R"({"variable":")" + name(count - 1) + R"("})";
  std::string output;
  switch (chain) {
    case Chain::kBooleans:
      output = R"({"type":"point","parameters":{"ratio":{"input":"u"},)"
               R"("support":{"reference":{"input":"edge"},"orientation":)" + last + "}}}";
      break;
    case Chain::kNumbers:
      output = R"({"type":"point","parameters":{"lengths":[{"input":"u"},)" + last +
               R"(],"support":{"input":"face"}}})";
      break;
    default:
      output = R"({"type":"point","parameters":{"ratio":{"input":"u"},"support":)" + last + "}}";
      break;
  }
  return text + R"(],"outputs":[{"name":"o","value":)" + output + "}]}";
}

// A tree of projections levels deep (each a point projected onto a
// support, both the next level), whose 2^levels leaves are the inputs
// name(0), name(1), ... from left to right: one value that names many
// inputs.
template <class Name>
std::string ProjectionTree(int levels, const Name& name) {
  int next = 0;
  // Built with an explicit stack of pending parts, left to right.
  std::string text;
  std::vector<int> pending{levels};
  std::vector<const char*> after;
  while (!pending.empty()) {
    const int level = pending.back();
    pending.pop_back();
    if (level < 0) {  // the text that closes or separates parts
      text += after.back();
      after.pop_back();
      continue;
    }
    if (level == 0) {
      text += R"({"input":")" + name(next++) + R"("})";
      continue;
    }
    text += R"({"type":"point","parameters":{"operation":"projection","parameters":{"geometry":)";
    // Right subtree, then the separator, then the left: popped in reverse.
    after.push_back("}}}");
    pending.push_back(-1);
    pending.push_back(level - 1);
    after.push_back(R"(,"support":)");
    pending.push_back(-1);
    pending.push_back(level - 1);
  }
  return text;
}

// Variables v0 (the face), then count - 1 others: with a large last one,
// count - 2 single inputs and one tree of projections of 2^levels leaves;
// spread, count - 1 trees of about 2^levels / (count - 1) leaves each (the
// same bytes). The point stands on v0, which asks the variables' graph.
inline std::string LargeLast(int count, int levels, bool largeLast) {
  const auto name = [](int i) {
    char text[16];
    std::snprintf(text, sizeof text, "q%06d", i);
    return std::string(text);
  };
  int each = 0;
  while ((1 << (each + 1)) * (count - 1) <= (1 << levels)) ++each;
  std::string text = R"({"variables":[{"name":"v0","value":{"type":"geometry","parameters":{"input":"face"}}})";
  for (int i = 1; i < count; ++i) {
    const bool large = largeLast && i == count - 1;
    const int depth = largeLast ? (large ? levels : 0) : each;
    text += R"(,{"name":"v)" + std::to_string(i) + R"(","value":)" +
            (depth == 0 ? R"({"input":")" + name(i) + R"("})" : ProjectionTree(depth, name)) + "}";
  }
  return text + R"(],"outputs":[{"name":"o","value":{"type":"point","parameters":{"support":{"variable":"v0"},)"
                R"("lengths":[{"input":"u"},{"input":"v"}]}}}]})";
}

}  // namespace semanticsdocs
