// The library's one command is entered in the object modeler's dictionary
// under its class name with its exported factory when the library loads;
// createCommand makes commands through the dictionary.
#include <cstdio>
#include <string_view>

#include "BrelCommandLibrary.h"
#include "LumoPartListenerOperation.h"
#include "QORDictionary.h"

namespace {
constexpr const char* kFramework = "LumoCSServices";
}  // namespace

static_assert(std::string_view(LumoPartListenerOperation::kName) == "LumoPartListenerOperation");

// A new listener, or null when it cannot be allocated.
extern "C" BREL_COMMAND_LIBRARY_EXPORT BrelOperation* fctCreateLumoPartListenerOperation() {
  try {
    return new LumoPartListenerOperation();
  } catch (...) {
    return nullptr;
  }
}

namespace {

struct LumoCSServicesRegistration {
  LumoCSServicesRegistration() {
    // A refused entry leaves the command unknown to createCommand; say so
    // where the host's operator sees it.
    const HRESULT hr =
        QORRegisterClass(LumoPartListenerOperation::kName, kFramework, &fctCreateLumoPartListenerOperation);
    if (FAILED(hr))
      std::fprintf(stderr, "%s: registration of %s failed (0x%08X)\n", kFramework,
                   LumoPartListenerOperation::kName, static_cast<unsigned>(hr));
  }
  ~LumoCSServicesRegistration() { QORDictionary::RemoveFramework(kFramework); }
};

const LumoCSServicesRegistration registration;

}  // namespace

extern "C" {

// The node and version are not used: the listener is made without a node
// and serves every version.
BrelOperation* createCommand(Ovn::Node&, const QORUnicodeString& name, int) {
  try {
    return QORCreateExternalObject<BrelOperation>(name.ConvertToChar());
  } catch (...) {
    return nullptr;
  }
}

HRESULT declareTypes() { return S_OK; }

void deleteCommand(BrelOperation* op) { delete op; }
}
