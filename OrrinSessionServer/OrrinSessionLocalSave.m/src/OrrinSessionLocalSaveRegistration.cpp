// The local save's unstreamer is created by its class name at a restore:
// registered when the library loads, taken out when it unloads.
#include <cstdio>

#include "OrrinSessionLocalSaveStream.h"
#include "OrrinSessionLocalSaveUnstream.h"
#include "QORDictionary.h"

namespace {

constexpr const char* kFramework = "OrrinSessionLocalSave";

QORBaseUnknown* CreateUnstream() { return new OrrinSessionLocalSaveUnstream(); }

struct OrrinSessionLocalSaveRegistration {
  OrrinSessionLocalSaveRegistration() {
    const HRESULT hr =
        QORRegisterClass(OrrinSessionLocalSaveStream::kUnstreamClassName, kFramework, &CreateUnstream);
    if (FAILED(hr))
      std::fprintf(stderr, "OrrinSessionServer: registration of %s failed (0x%08X)\n",
                   OrrinSessionLocalSaveStream::kUnstreamClassName, static_cast<unsigned>(hr));
  }
  ~OrrinSessionLocalSaveRegistration() { QORDictionary::RemoveFramework(kFramework); }
};

const OrrinSessionLocalSaveRegistration registration;

}  // namespace
