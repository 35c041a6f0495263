// Interface identifiers of the knowledge reads and of the local-save editors,
// registered with the dictionary when the library loads.
#include <cstdio>

#include "QORDictionary.h"
#include "QORICkeParm.h"
#include "QORIOmyEditorStream.h"
#include "QORIOmyEditorUnstream.h"
#include "QORPLMRegistrationCheck.h"

// The identifiers share everything but the last byte, so n must be different for each interface.
// Passing 0x03, for example, gives an identifier that ends in 0x1f, 0x03; using 0x03 twice would
// make two interfaces indistinguishable to an identifier comparison.
#define QOR_PLM_SESSION_IID(n)                                                  \
  {                                                                             \
    0x7b3e4f50, 0x62d8, 0x4caf, { 0x90, 0x24, 0x38, 0x6d, 0xab, 0x11, 0x1f, n } \
  }

const IID IID_QORICkeType = QOR_PLM_SESSION_IID(0x01);
const IID IID_QORICkeInst = QOR_PLM_SESSION_IID(0x02);
const IID IID_QORICkeParm = QOR_PLM_SESSION_IID(0x03);
const IID IID_QORIOmyEditorStream = QOR_PLM_SESSION_IID(0x04);
const IID IID_QORIOmyEditorUnstream = QOR_PLM_SESSION_IID(0x05);

namespace {

constexpr const char* kFramework = "QORPLMSessionServices";

struct QORPLMSessionServicesRegistration {
  QORPLMSessionServicesRegistration() {
    // Each row pairs an identifier with the name it is registered under. An interface added to
    // this family needs a constant above and a row here, since the loop registers only what the
    // table lists.
    const struct {
      const IID* iid;
      const char* name;
    } interfaces[] = {
        {&IID_QORICkeType, "QORICkeType"},
        {&IID_QORICkeInst, "QORICkeInst"},
        {&IID_QORICkeParm, "QORICkeParm"},
        {&IID_QORIOmyEditorStream, "QORIOmyEditorStream"},
        {&IID_QORIOmyEditorUnstream, "QORIOmyEditorUnstream"},
    };
    for (const auto& i : interfaces) {
      QORPLMCheckRegistration(QORDictionary::RegisterInterface(*i.iid, i.name, kFramework), i.name);
    }
  }
  ~QORPLMSessionServicesRegistration() { QORDictionary::RemoveFramework(kFramework); }
};

// Constructed when the library is loaded and destroyed when it is unloaded, which brackets the
// time the interfaces are registered.
const QORPLMSessionServicesRegistration registration;

}  // namespace
