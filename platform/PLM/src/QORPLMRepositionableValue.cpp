// QORIPLMRepositionableValue on occurrences, as a code extension of their
// late type registered when the library loads.
#include <cstdio>

#include "QORDictionary.h"
#include "QORIPLMRepositionableValue.h"
#include "QORPLMComponentImpl.h"
#include "QORPLMOccurrenceImpl.h"
#include "QORPLMRegistrationCheck.h"

const IID IID_QORIPLMRepositionableValue = {
    0x6a2d3e41, 0x51c7, 0x4b9e, {0x8f, 0x13, 0x27, 0x5c, 0x9a, 0x00, 0x0e, 0x02}};

namespace {

constexpr const char* kFramework = "QORPLMRepositionableValue";

// Nothing is stored in the extension. Each call reads the rows of the components behind the
// occurrence, so a changed rigidity or repositionability shows in the next answer.
class OccurrenceRepositionableValue final : public QORIPLMRepositionableValue {
 public:
  HRESULT GetRepositionableValue(uint8_t& state) override {
    auto* occurrence = dynamic_cast<QORPLMOccurrenceImpl*>(GetImpl());
    if (!occurrence) return E_FAIL;
    // A root has no father that could place it, so it is answered here with 0. Further down, the
    // test for a missing father would turn it into E_FAIL.
    if (occurrence->IsRootOccurrence()) {
      state = 0;
      return S_OK;
    }
    QORPLMOccurrenceImpl* father = occurrence->Father();
    if (!father || !occurrence->Instance()) return E_FAIL;
    // The sub-assembly is seen through the instance that places it, or is the
    // root reference itself.
    const QORPLMComponentCore* subAssembly = father->Instance();
    if (!subAssembly) subAssembly = father->Reference();
    if (!subAssembly) return E_FAIL;
    const bool flexible = subAssembly->Row().rigidity == 0;
    const bool movable = occurrence->Instance()->Row().repositionability == 0;
    // Both row values count as a yes when they are 0. A father with rigidity 0 and an instance
    // with repositionability 0 give state 1. With a father's rigidity of 1 the state is 0,
    // whatever the instance's own row holds.
    state = flexible && movable ? 1 : 0;
    return S_OK;
  }

 protected:
  void* QueryOwnInterface(const IID& iid) override {
    if (iid == IID_QORIPLMRepositionableValue) return static_cast<QORIPLMRepositionableValue*>(this);
    return QORIPLMRepositionableValue::QueryOwnInterface(iid);
  }
};

struct Registration {
  Registration() {
    QORPLMCheckRegistration(QORDictionary::RegisterInterface(IID_QORIPLMRepositionableValue,
                                                             "QORIPLMRepositionableValue", kFramework),
                            "QORIPLMRepositionableValue");
    QORPLMCheckRegistration(QORRegisterExtension<OccurrenceRepositionableValue>(
                                "QORPLMOccurrenceRepositionableValue", QORExtensionKind::Code,
                                kQORPLMOccurrenceLateType, IID_QORIPLMRepositionableValue, kFramework),
                            "QORPLMOccurrenceRepositionableValue");
  }
  // Both registrations above pass kFramework, so this one name has to stay common to them for the
  // removal to match.
  ~Registration() { QORDictionary::RemoveFramework(kFramework); }
};

const Registration registration;

}  // namespace
