// Interface identifiers of the PLM access, and what the library registers
// when it loads: its interfaces, the session's space and persistency intent
// (extensions of the session), and the selection objects' path resolver.
#include <cstdio>

#include "OvnSelectionObject.h"
#include "QORDictionary.h"
#include "QORIAdpErrorMonitor.h"
#include "QORIAdpPLMIdentificator.h"
#include "QORIBuildPath.h"
#include "QORIPLMComponent.h"
#include "QORIPLMNavInstance.h"
#include "QORIPLMNavOccurrence.h"
#include "QORIPLMNavReference.h"
#include "QORIPLMNavRepInstance.h"
#include "QORIPLMNavRepReference.h"
#include "QORIPLMSpace.h"
#include "QORIPLMSpacePersistencyIntent.h"
#include "QORPLMRegistrationCheck.h"
#include "QORPLMSessionSpace.h"
#include "QORRootOccurrenceMgr.h"

#define QOR_PLM_IID(n)                                                          \
  {                                                                             \
    0x6a2d3e40, 0x51c7, 0x4b9e, { 0x8f, 0x13, 0x27, 0x5c, 0x9a, 0x00, 0x0d, n } \
  }

const IID IID_QORIAdpPLMIdentificator = QOR_PLM_IID(0x01);
const IID IID_QORIPLMComponent = QOR_PLM_IID(0x02);
const IID IID_QORIPLMNavReference = QOR_PLM_IID(0x03);
const IID IID_QORIPLMNavInstance = QOR_PLM_IID(0x04);
const IID IID_QORIPLMNavRepReference = QOR_PLM_IID(0x05);
const IID IID_QORIPLMNavRepInstance = QOR_PLM_IID(0x06);
const IID IID_QORIBuildPath = QOR_PLM_IID(0x07);
const IID IID_QORIPLMNavOccurrence = QOR_PLM_IID(0x08);
const IID IID_QORIPLMNavRepOccurrence = QOR_PLM_IID(0x09);
const IID IID_QORIPLMSpace = QOR_PLM_IID(0x0a);
const IID IID_QORIPLMSpacePersistencyIntent = QOR_PLM_IID(0x0b);
const IID IID_QORIAdpErrorMonitor = QOR_PLM_IID(0x0c);

namespace {

constexpr const char* kFramework = "QORPLM";

HRESULT Resolve(const std::vector<QORUnicodeString>& idPath, const QORUnicodeString& /*treeKey*/,
                QORPathElement*& path) {
  // Every tree of the session shows the same loaded objects: the key does
  // not change which objects an id path designates.
  return QORRootOccurrenceMgr::ResolveIdPath(idPath, path);
}

struct QORPLMRegistration {
  QORPLMRegistration() {
    const struct {
      const IID* iid;
      const char* name;
    } interfaces[] = {
        {&IID_QORIAdpPLMIdentificator, "QORIAdpPLMIdentificator"},
        {&IID_QORIPLMComponent, "QORIPLMComponent"},
        {&IID_QORIPLMNavReference, "QORIPLMNavReference"},
        {&IID_QORIPLMNavInstance, "QORIPLMNavInstance"},
        {&IID_QORIPLMNavRepReference, "QORIPLMNavRepReference"},
        {&IID_QORIPLMNavRepInstance, "QORIPLMNavRepInstance"},
        {&IID_QORIBuildPath, "QORIBuildPath"},
        {&IID_QORIPLMNavOccurrence, "QORIPLMNavOccurrence"},
        {&IID_QORIPLMNavRepOccurrence, "QORIPLMNavRepOccurrence"},
        {&IID_QORIPLMSpace, "QORIPLMSpace"},
        {&IID_QORIPLMSpacePersistencyIntent, "QORIPLMSpacePersistencyIntent"},
        {&IID_QORIAdpErrorMonitor, "QORIAdpErrorMonitor"},
    };
    for (const auto& i : interfaces)
      QORPLMCheckRegistration(QORDictionary::RegisterInterface(*i.iid, i.name, kFramework), i.name);
    QORPLMCheckRegistration(
        QORRegisterExtension<QORPLMSessionSpace>("QORPLMSessionSpace", QORExtensionKind::Data, "QORSession",
                                                 IID_QORIPLMSpace, kFramework),
        "QORPLMSessionSpace");
    QORPLMCheckRegistration(QORRegisterExtension<QORPLMSessionPersistencyIntent>(
                                "QORPLMSessionPersistencyIntent", QORExtensionKind::Code, "QORSession",
                                IID_QORIPLMSpacePersistencyIntent, kFramework),
                            "QORPLMSessionPersistencyIntent");
    previous_ = OvnSelectionObject::SetPathResolver(&Resolve);
  }
  ~QORPLMRegistration() {
    // Put back what was there, unless someone replaced this resolver since.
    const OvnSelectionObject::PathResolver current = OvnSelectionObject::SetPathResolver(previous_);
    if (current != &Resolve) OvnSelectionObject::SetPathResolver(current);
    QORDictionary::RemoveFramework(kFramework);
  }
  OvnSelectionObject::PathResolver previous_ = nullptr;
};

const QORPLMRegistration registration;

}  // namespace

namespace {
// A function-local counter: registrations run from other files' static
// initialisers, in no set order.
int& RegistrationFailures() {
  static int failures = 0;
  return failures;
}
}  // namespace

void QORPLMCheckRegistration(HRESULT hr, const char* what) {
  if (SUCCEEDED(hr)) return;
  ++RegistrationFailures();
  std::fprintf(stderr, "QORPLM: registration of %s failed (0x%08X)\n", what, static_cast<unsigned>(hr));
}

int QORPLMRegistrationFailures() { return RegistrationFailures(); }
