// Load modes of representations: PLMIRepresentationLoadMode on
// representation references and representation occurrences, as code
// extensions of their late types registered when the library loads. A
// switch is written to the store first, so a refused write leaves the mode
// as it was.
#include <cstdio>
#include <new>

#include "PLMIRepresentationLoadMode.h"
#include "QORDictionary.h"
#include "QORPLMComponentImpl.h"
#include "QORPLMEditRecord.h"
#include "QORPLMOccurrenceImpl.h"
#include "QORPLMRegistrationCheck.h"
#include "QORPLMStoreSeed.h"

const IID IID_PLMIRepresentationLoadMode = {
    0x6a2d3e41, 0x51c7, 0x4b9e, {0x8f, 0x13, 0x27, 0x5c, 0x9a, 0x00, 0x0e, 0x01}};

namespace {

constexpr const char* kFramework = "QORPLMLoadModes";

HRESULT SwitchLoadMode(QORPLMRepReferenceImpl* rep, int loadMode) {
  if (!rep) return E_FAIL;
  if (loadMode < 0 || loadMode > 5) return E_INVALIDARG;
  if (rep->IsRemoved()) return E_FAIL;
  const bool stored = rep->State() != QORPLMComponentState::New;
  // Noted before anything is written: a failing command gives the mode back.
  try {
    QORPLMEditRecord::NoteLoadMode(rep, stored);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  // An object made in this session has no row yet: its creation carries the mode.
  if (stored) {
    const std::shared_ptr<QORPLMRepository>& repository = rep->Repository();
    if (!repository || !repository->IsConnected()) return E_FAIL;
    RETURN_IF_FAILED(repository->GetStore().SetLoadMode(rep->Id(), loadMode));
  }
  RETURN_IF_FAILED(rep->SetLoadMode(loadMode));
  // A later save of the object writes the mode it has now.
  rep->MutableRow().loadMode = loadMode;
  return S_OK;
}

// The load mode of the representation reference that an object leads to:
// Rep() says which.
class LoadModeOf : public PLMIRepresentationLoadMode {
 public:
  HRESULT GetLoadMode(int& loadMode) override {
    QORPLMRepReferenceImpl* rep = Rep();
    if (!rep) return E_FAIL;
    loadMode = rep->GetLoadMode();
    return S_OK;
  }
  HRESULT SetLoadMode(int loadMode) override { return SwitchLoadMode(Rep(), loadMode); }

 protected:
  virtual QORPLMRepReferenceImpl* Rep() = 0;
  void* QueryOwnInterface(const IID& iid) override {
    if (iid == IID_PLMIRepresentationLoadMode) return static_cast<PLMIRepresentationLoadMode*>(this);
    return PLMIRepresentationLoadMode::QueryOwnInterface(iid);
  }
};

class RepReferenceLoadMode final : public LoadModeOf {
 protected:
  QORPLMRepReferenceImpl* Rep() override { return QORPLMImplOf<QORPLMRepReferenceImpl>(GetImpl()); }
};

class RepOccurrenceLoadMode final : public LoadModeOf {
 protected:
  QORPLMRepReferenceImpl* Rep() override {
    auto* occurrence = dynamic_cast<QORPLMRepOccurrenceImpl*>(GetImpl());
    if (!occurrence || !occurrence->RepInstance()) return nullptr;
    return occurrence->RepInstance()->Target();
  }
};

struct Registration {
  Registration() {
    QORPLMCheckRegistration(QORDictionary::RegisterInterface(IID_PLMIRepresentationLoadMode,
                                                             "PLMIRepresentationLoadMode", kFramework),
                            "PLMIRepresentationLoadMode");
    QORPLMCheckRegistration(
        QORRegisterExtension<RepReferenceLoadMode>("QORPLMRepReferenceLoadMode", QORExtensionKind::Code,
                                                   QORPLMStoreSeed::kRepReferenceLateType,
                                                   IID_PLMIRepresentationLoadMode, kFramework),
        "QORPLMRepReferenceLoadMode");
    QORPLMCheckRegistration(QORRegisterExtension<RepOccurrenceLoadMode>(
                                "QORPLMRepOccurrenceLoadMode", QORExtensionKind::Code,
                                kQORPLMRepOccurrenceLateType, IID_PLMIRepresentationLoadMode, kFramework),
                            "QORPLMRepOccurrenceLoadMode");
  }
  ~Registration() { QORDictionary::RemoveFramework(kFramework); }
};

const Registration registration;

}  // namespace
