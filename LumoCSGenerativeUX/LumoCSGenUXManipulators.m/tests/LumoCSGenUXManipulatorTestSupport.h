// Helpers of the manipulator tests: serialise a handle into its own JSON
// object and read it back with an independent parser.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "JSONStreams.h"
#include "LumoCSGenUXBaseManipulator.h"
#include "LumoCSGenUXBaseSemanticsObject.h"
#include "OvnParameters.h"

namespace lumotest {

using ordered_json = nlohmann::ordered_json;

inline const DataTypesStrings& Types = LumoCSGenUXBaseManipulator::DataTypes;

// The mode a semantics object was read with; 0 for none.
inline int ModeOf(const LumoCSGenUXBaseSemanticsObject* object) {
  int mode = 0;
  if (object) object->GetMode(mode);
  return mode;
}

// The JSON text of manipulator, as the builder writes one handle.
inline std::string SerializeText(LumoCSGenUXBaseManipulator& manipulator,
                                 const Ovn::Parameters& parameters = {}) {
  JSON::JOStream output;
  EXPECT_EQ(manipulator.Serialize(parameters, output), S_OK);
  return output.Stringify().str();
}

inline ordered_json SerializeJSON(LumoCSGenUXBaseManipulator& manipulator,
                                  const Ovn::Parameters& parameters = {}) {
  return ordered_json::parse(SerializeText(manipulator, parameters));
}

// The keys of an object, in order.
inline std::vector<std::string> Keys(const ordered_json& object) {
  std::vector<std::string> keys;
  for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
  return keys;
}

inline std::vector<std::string> WithBaseKeys(std::vector<std::string> own) {
  std::vector<std::string> keys = {"parentName", "dataType", "manipDataNames", "relatedDataNames",
                                   "isHidden"};
  keys.insert(keys.end(), own.begin(), own.end());
  return keys;
}

}  // namespace lumotest
