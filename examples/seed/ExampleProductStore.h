// The example product of the main job and of the session tests: a bicycle
// with two sub-assemblies and three parts that carry shape representations,
// seeded into a PLM store with fixed physical ids, so that command scripts
// can name its objects. The store also gets one account and one login ticket.
#pragma once

#include <filesystem>
#include <string>

#include "QORTypes.h"

class ExampleProductStore {
 public:
  // Physical ids of the references.
  static constexpr const char* kRootId = "5E55100000000000000000000000A001";   // "Bicycle"
  static constexpr const char* kFrameId = "5E55100000000000000000000000A002";  // "Frame assembly"
  static constexpr const char* kWheelId = "5E55100000000000000000000000A003";  // "Wheel assembly"
  static constexpr const char* kTubeId = "5E55100000000000000000000000A004";   // "Tube"
  static constexpr const char* kRimId = "5E55100000000000000000000000A005";    // "Rim"
  static constexpr const char* kSpokeId = "5E55100000000000000000000000A006";  // "Spoke"
  // The shape representations of the tube, the rim and the spoke.
  static constexpr const char* kTubeShapeId = "5E55100000000000000000000000C004";
  static constexpr const char* kRimShapeId = "5E55100000000000000000000000C005";
  static constexpr const char* kSpokeShapeId = "5E55100000000000000000000000C006";
  // The instance of the frame under the root.
  static constexpr const char* kFrameInstanceId = "5E55100000000000000000000000B001";

  static constexpr const char* kUser = "designer";
  static constexpr const char* kPassword = "designer-pw";
  static constexpr const char* kLoginTicket = "designer-ticket";

  // Opens (creating when missing) the store of folder and writes the example
  // product, its knowledge types, the account and the ticket. Returns S_OK;
  // on failure the store's code and, in error, what failed (a store that
  // holds the product already refuses it whole).
  static HRESULT Seed(const std::filesystem::path& folder, std::string& error);

 private:
  ExampleProductStore() = delete;
};
