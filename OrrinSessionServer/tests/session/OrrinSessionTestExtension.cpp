/*
 * Registers two code extensions on the reference late type, an open filter and a model provider,
 * and exposes C hooks that steer and observe them. The hooks and the extension objects meet only
 * in namespace-level variables: a test sets the filter's answer there and reads back the last edit
 * mode and the preparation count. Registration runs when the library is loaded and can be undone
 * and repeated through the hooks while it stays loaded.
 */
#include "OrrinSessionTestExtension.h"

#include <cstdio>
#include <vector>

#include "OrrinISessionModelProvider.h"
#include "OrrinISessionOpenFilter.h"
#include "OrrinSessionErrorMgr.h"
#include "QORDictionary.h"
#include "QORIPLMNavOccurrence.h"
#include "QORIPLMNavReference.h"
#include "QORPLMStoreSeed.h"
#include "QORRootOccurrenceMgr.h"

namespace {

// Both registrations carry this name and RemoveFramework takes them out by it, so the two uses
// must stay the same.
constexpr const char* kFramework = "OrrinSessionTestExtension";

struct FilterAnswer {
  HRESULT code = S_OK;
  bool accepted = true;
  bool recordRefusal = false;
};
FilterAnswer filterAnswer;
int lastFilterEditMode = -1;
int prepareCount = 0;

class TestOpenFilter : public OrrinISessionOpenFilter {
 public:
  // The edit mode is noted before the answer is given, so refused and failing calls count too. The
  // accepted flag is written even when the code is a failure.
  HRESULT Filter(bool editMode, bool& accepted, OrrinSessionErrorMgr* errors) override {
    lastFilterEditMode = editMode ? 1 : 0;
    accepted = filterAnswer.accepted;
    // Recording does not depend on the accepted flag, and a null collector is passed over.
    if (filterAnswer.recordRefusal && errors)
      errors->AddError(0, QORString(), "TestRootRefused", "Refused by the test filter", QORUnicodeString());
    return filterAnswer.code;
  }

 protected:
  void* QueryOwnInterface(const IID& iid) override {
    // The cast to the interface comes before the conversion to void*, so the caller gets the
    // address of that interface's part of the object.
    if (iid == IID_OrrinISessionOpenFilter) return static_cast<OrrinISessionOpenFilter*>(this);
    return OrrinISessionOpenFilter::QueryOwnInterface(iid);
  }
};

// Keeps no occurrence itself: the scene holds the one it shows, and a held
// occurrence would hold the reference that holds this extension.
class TestModelProvider : public OrrinISessionModelProvider {
 public:
  // Reuses the first root occurrence that the reference already has and creates one only when
  // there is none, so repeated calls do not add roots. Fails with E_FAIL when the extended object
  // is not a reference.
  HRESULT GetRootOccurrence(QORIPLMNavOccurrence*& rootOccurrence) override {
    rootOccurrence = nullptr;
    const QORIPLMNavReference_var reference(GetImpl());
    if (!reference) return E_FAIL;
    std::vector<QORIPLMNavOccurrence_var> existing;
    RETURN_IF_FAILED(QORRootOccurrenceMgr::GetRootOccList(reference.get(), 1, existing));
    if (!existing.empty()) {
      rootOccurrence = existing.front().release();
      return S_OK;
    }
    return QORRootOccurrenceMgr::CreateAndUnfold(reference.get(), rootOccurrence);
  }

  // Goes through GetRootOccurrence, so asking for the path can create the occurrence.
  HRESULT GetRootContextPath(QORPathElement*& rootContextPath) override {
    rootContextPath = nullptr;
    QORIPLMNavOccurrence_var root;
    RETURN_IF_FAILED(GetRootOccurrence(*root.put()));
    return root->BuildPathElement(nullptr, rootContextPath);
  }

  HRESULT PrepareRootVisualization() override {
    ++prepareCount;
    return S_OK;
  }

 protected:
  void* QueryOwnInterface(const IID& iid) override {
    if (iid == IID_OrrinISessionModelProvider) return static_cast<OrrinISessionModelProvider*>(this);
    return OrrinISessionModelProvider::QueryOwnInterface(iid);
  }
};

// Only prints, because registration also runs from a static constructor, where no caller could
// take a result.
void Check(HRESULT hr, const char* what) {
  if (FAILED(hr))
    std::fprintf(stderr, "%s: registration of %s failed (0x%08X)\n", kFramework, what, unsigned(hr));
}

bool registered = false;

void Register() {
  if (registered) return;
  // Set before the registrations, so a failed one is not tried again until Unregister clears the
  // flag.
  registered = true;
  Check(QORRegisterExtension<TestOpenFilter>("OrrinSessionTestOpenFilter", QORExtensionKind::Code,
                                             QORPLMStoreSeed::kReferenceLateType, IID_OrrinISessionOpenFilter,
                                             kFramework),
        "OrrinSessionTestOpenFilter");
  Check(QORRegisterExtension<TestModelProvider>("OrrinSessionTestModelProvider", QORExtensionKind::Code,
                                                QORPLMStoreSeed::kReferenceLateType,
                                                IID_OrrinISessionModelProvider, kFramework),
        "OrrinSessionTestModelProvider");
}

struct Registration {
  // Runs once per load. LoadExtension also calls the Register hook: on the first load that call
  // does nothing, in later tests it does the work.
  Registration() { Register(); }
  ~Registration() { QORDictionary::RemoveFramework(kFramework); }
};

const Registration registration;

}  // namespace

void OrrinSessionTestExtensionSetFilter(int32_t code, bool accepted, bool recordRefusal) {
  filterAnswer = {code, accepted, recordRefusal};
}

int OrrinSessionTestExtensionLastFilterEditMode() { return lastFilterEditMode; }

int OrrinSessionTestExtensionPrepareCount() { return prepareCount; }

void OrrinSessionTestExtensionRegister() { Register(); }

void OrrinSessionTestExtensionUnregister() {
  QORDictionary::RemoveFramework(kFramework);
  // Without this, Register would return early and the next test's root would have neither filter
  // nor provider.
  registered = false;
  filterAnswer = FilterAnswer();
  lastFilterEditMode = -1;
  prepareCount = 0;
}
