// Semantics documents that the tests and the benchmarks share.
#pragma once

#include <string>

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

}  // namespace semanticsdocs
