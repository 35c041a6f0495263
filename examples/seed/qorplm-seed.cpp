// qorplm-seed: writes the example product into the PLM store of a folder
// (created with its store when missing), for the main job and by hand.
#include <iostream>
#include <string>

#include "ExampleProductStore.h"

int main(int argc, char** argv) {
  if (argc != 2 || std::string(argv[1]).empty()) {
    std::cerr << "usage: qorplm-seed <folder>\n"
                 "Writes the example product (root "
              << ExampleProductStore::kRootId << ") and the account \"" << ExampleProductStore::kUser
              << "\" into the PLM store of folder.\n";
    return 2;
  }
  std::string error;
  const HRESULT hr = ExampleProductStore::Seed(argv[1], error);
  if (FAILED(hr)) {
    std::cerr << "qorplm-seed: " << argv[1] << ": " << error << " (0x" << std::hex
              << static_cast<uint32_t>(hr) << ")\n";
    return 1;
  }
  std::cout << "seeded " << argv[1] << ": root " << ExampleProductStore::kRootId << "\n";
  return 0;
}
