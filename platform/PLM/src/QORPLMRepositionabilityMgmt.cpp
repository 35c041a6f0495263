// The repositionability management, the editor helper's translations into
// the occurrence model, the check-and-lock of editability, and the class
// names of implementations.
#include <cstdio>
#include <functional>
#include <new>
#include <vector>

#include "QORDictionary.h"
#include "QORIAuthRepositionabilityMgmt.h"
#include "QORLPEditorHelper.h"
#include "QORPLMComponentImpl.h"
#include "QORPLMEditRecord.h"
#include "QORPLMEditabilityServices.h"
#include "QORPLMIsA.h"
#include "QORPLMObjectOperations.h"
#include "QORPLMOccurrenceImpl.h"
#include "QORPLMOccurrenceWalk.h"
#include "QORPLMRegistrationCheck.h"
#include "QORPLMSessionSpace.h"

const IID IID_QORIAuthRepositionabilityMgmt = {
    0x6a2d3e43, 0x51c7, 0x4b9e, {0x8f, 0x13, 0x27, 0x5c, 0x9a, 0x00, 0x20, 0x01}};

namespace {

constexpr const char* kFramework = "QORPLMRepositionability";

QORPLMOccurrenceImpl* OccurrenceOf(QORBaseUnknown* object) {
  return object ? dynamic_cast<QORPLMOccurrenceImpl*>(object->GetImpl()) : nullptr;
}

// Walks the session's occurrence trees, root by root in pre-order, until
// visit answers true. Listing the children brings them up to date.
HRESULT WalkOccurrences(const std::function<bool(QORPLMOccurrenceImpl*)>& visit, bool& stopped) {
  stopped = false;
  QORPLMSessionSpace* space = nullptr;
  if (FAILED(QORPLMSessionSpace::Current(space))) return S_OK;
  // A copy: the walk does not rely on the space's list staying as it is.
  const std::vector<QORPLMOccurrenceImpl*> roots = space->RootOccurrences();
  for (QORPLMOccurrenceImpl* root : roots) {
    RETURN_IF_FAILED(QORPLMWalkOccurrences(static_cast<QORIPLMNavOccurrence*>(root),
                                           [&](QORIPLMNavOccurrence* occurrence, QORPLMWalkStep& step) {
                                             QORPLMOccurrenceImpl* o = OccurrenceOf(occurrence);
                                             if (!o) {
                                               step = QORPLMWalkStep::Over;
                                             } else if (visit(o)) {
                                               stopped = true;
                                               step = QORPLMWalkStep::Stop;
                                             }
                                             return S_OK;
                                           }));
    if (stopped) break;
  }
  return S_OK;
}

// The component whose values answer for object; root tells that it stands
// for a root occurrence. Null when the object is none this access answers for.
QORPLMComponentCore* ValuesOf(QORBaseUnknown* object, bool& root) {
  root = false;
  if (!object) return nullptr;
  if (QORPLMOccurrenceImpl* occurrence = OccurrenceOf(object)) {
    root = occurrence->IsRootOccurrence();
    if (root) return occurrence->Reference();
    return occurrence->Instance();
  }
  QORPLMComponentCore* core = QORPLMCoreOf(object);
  if (auto* instance = dynamic_cast<QORPLMInstanceImpl*>(core)) return instance;
  auto* reference = dynamic_cast<QORPLMReferenceImpl*>(core);
  if (!reference) return nullptr;
  // A reference reached from one of its occurrences answers for that one;
  // otherwise it answers through its first showing in the session.
  if (QORPLMOccurrenceImpl* showing = QORPLMOccurrenceImpl::LastShowing(reference)) {
    root = showing->IsRootOccurrence();
    return root ? static_cast<QORPLMComponentCore*>(reference) : showing->Instance();
  }
  QORPLMComponentCore* found = reference;
  bool stopped = false;
  WalkOccurrences(
      [&](QORPLMOccurrenceImpl* o) {
        if (o->Reference() != reference) return false;
        root = o->IsRootOccurrence();
        if (!root) found = o->Instance();
        return true;
      },
      stopped);
  return found;
}

// Calls use with the values that answer for object. E_INVALIDARG when none
// does, E_FAIL when they were removed.
template <class Use>
HRESULT WithValues(const QORBaseUnknown_var& object, Use use) {
  try {
    bool root = false;
    QORPLMComponentCore* values = ValuesOf(object.get(), root);
    if (!values) return E_INVALIDARG;
    if (values->IsRemoved()) return E_FAIL;
    return use(*values, root);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

class QORPLMRepositionabilityMgmt final : public QORIAuthRepositionabilityMgmt {
 public:
  HRESULT GetRigidity(const QORBaseUnknown_var& object, int& rigidity) override {
    return WithValues(object, [&](QORPLMComponentCore& values, bool) {
      rigidity = values.Row().rigidity;
      return S_OK;
    });
  }

  HRESULT GetRepositionability(const QORBaseUnknown_var& object, int& value) override {
    return WithValues(object, [&](QORPLMComponentCore& values, bool root) {
      value = root ? 1 : values.Row().repositionability;
      return S_OK;
    });
  }

  HRESULT SetRigidity(const QORBaseUnknown_var& object, int rigidity) override {
    if (rigidity != 0 && rigidity != 1) return E_INVALIDARG;
    return WithValues(object, [&](QORPLMComponentCore& values, bool) {
      if (values.Row().rigidity == rigidity) return S_OK;
      try {
        QORPLMEditRecord::NoteChanging(&values);
      } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
      }
      values.MutableRow().rigidity = rigidity;
      return values.MarkChanged();
    });
  }

 protected:
  ~QORPLMRepositionabilityMgmt() override = default;
  void* QueryOwnInterface(const IID& iid) override {
    if (iid == IID_QORIAuthRepositionabilityMgmt) return static_cast<QORIAuthRepositionabilityMgmt*>(this);
    return QORIAuthRepositionabilityMgmt::QueryOwnInterface(iid);
  }
};

QORBaseUnknown* CreateManagement() {
  try {
    return new QORPLMRepositionabilityMgmt();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

struct Registration {
  Registration() {
    QORPLMCheckRegistration(QORDictionary::RegisterInterface(IID_QORIAuthRepositionabilityMgmt,
                                                             "QORIAuthRepositionabilityMgmt", kFramework),
                            "QORIAuthRepositionabilityMgmt");
    QORPLMCheckRegistration(QORRegisterClass<QORBaseUnknown>("QORPrdOccurrenceRepositionabilityMgmt",
                                                             kFramework, &CreateManagement),
                            "QORPrdOccurrenceRepositionabilityMgmt");
  }
  ~Registration() { QORDictionary::RemoveFramework(kFramework); }
};

const Registration registration;

// The occurrence of instance under the occurrence of reference that was
// navigated last, else under the first occurrence that shows reference.
QORPLMOccurrenceImpl* Translate(QORPLMInstanceImpl* instance, QORPLMReferenceImpl* reference, HRESULT& hr) {
  if (QORPLMOccurrenceImpl* showing = QORPLMOccurrenceImpl::LastShowing(reference)) {
    // Found by the instance's id among the children brought up to date: a
    // list of instances costs each a constant time.
    hr = showing->Synchronize();
    if (FAILED(hr)) return nullptr;
    QORPLMOccurrenceImpl* occurrence = nullptr;
    try {
      occurrence = showing->FindChild(instance->Id()).occurrence;
    } catch (const std::bad_alloc&) {
      hr = E_OUTOFMEMORY;
      return nullptr;
    }
    if (occurrence && occurrence->Instance() == instance) return occurrence;
    hr = E_FAIL;
    return nullptr;
  }
  QORPLMOccurrenceImpl* found = nullptr;
  bool stopped = false;
  hr = WalkOccurrences(
      [&](QORPLMOccurrenceImpl* o) {
        if (o->Reference() != reference) return false;
        for (const auto& child : o->Children()) {
          if (child->Instance() == instance) {
            found = child.get();
            return true;
          }
        }
        return false;
      },
      stopped);
  if (SUCCEEDED(hr) && !found) hr = E_FAIL;
  return found;
}

}  // namespace

QORString QORPLMIsA(QORBaseUnknown* object) {
  if (!object) return QORString();
  if (QORPLMOccurrenceImpl* occurrence = OccurrenceOf(object); occurrence && occurrence->IsRootOccurrence())
    return QORString("ZorpRootOccurrence");
  return QORString(object->GetImpl()->GetLateType());
}

HRESULT QORLPEditorHelper::TranslateObjFromRefToOccModel(const QORBaseUnknown_var& instance,
                                                         const QORBaseUnknown_var& context,
                                                         QORBaseUnknown_var& occurrence) {
  occurrence = nullptr;
  auto* i = QORPLMImplOf<QORPLMInstanceImpl>(instance.get());
  auto* r = QORPLMImplOf<QORPLMReferenceImpl>(context.get());
  if (!i || !r) return E_INVALIDARG;
  try {
    HRESULT hr = S_OK;
    QORPLMOccurrenceImpl* found = Translate(i, r, hr);
    if (found) occurrence = QORBaseUnknown_var(static_cast<QORIPLMNavOccurrence*>(found));
    return hr;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT QORLPEditorHelper::ComputeRepositionablesService(const QORBaseUnknown_var& instance,
                                                         const QORBaseUnknown_var& context,
                                                         QORIAuthRepositionabilityMgmt* management,
                                                         std::vector<QORBaseUnknown_var>& occurrences,
                                                         std::vector<int32_t>& values) {
  if (!management) return E_INVALIDARG;
  QORBaseUnknown_var translated;
  RETURN_IF_FAILED(TranslateObjFromRefToOccModel(instance, context, translated));
  try {
    std::vector<QORBaseUnknown_var> found;
    std::vector<int32_t> foundValues;
    // Below a rigid occurrence, each child and then what is below it when it
    // is rigid too.
    QORIPLMNavOccurrence* const top = OccurrenceOf(translated.get());
    RETURN_IF_FAILED(QORPLMWalkOccurrences(top, [&](QORIPLMNavOccurrence* o, QORPLMWalkStep& step) {
      if (o != top) {
        const QORBaseUnknown_var handle(o);
        int cannot = 1;
        const bool answered = SUCCEEDED(management->GetRepositionability(handle, cannot));
        found.push_back(handle);
        foundValues.push_back(answered && cannot == 1 ? 0 : 1);
      }
      int rigidity = 1;
      if (!OccurrenceOf(o) || FAILED(management->GetRigidity(QORBaseUnknown_var(o), rigidity)) ||
          rigidity != 0)
        step = QORPLMWalkStep::Over;
      return S_OK;
    }));
    occurrences.insert(occurrences.end(), found.begin(), found.end());
    values.insert(values.end(), foundValues.begin(), foundValues.end());
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT QORPLMEditabilityServices::CheckAndLock(const std::vector<QORBaseUnknown_var>& objects,
                                                std::vector<int>& statuses, int mode, void* /*errors*/) {
  statuses.clear();
  if (mode != 1 || objects.empty()) return E_INVALIDARG;
  for (const QORBaseUnknown_var& object : objects) {
    if (!object) return E_INVALIDARG;
  }
  try {
    std::vector<int> found;
    bool all = true;
    for (const QORBaseUnknown_var& object : objects) {
      // An occurrence is edited through its instance, or its reference at the root.
      QORPLMComponentCore* core = QORPLMCoreOf(object.get());
      if (QORPLMOccurrenceImpl* occurrence = OccurrenceOf(object.get())) {
        core = occurrence->IsRootOccurrence() ? static_cast<QORPLMComponentCore*>(occurrence->Reference())
                                              : occurrence->Instance();
      }
      int status = 1;
      if (core && QORPLMIsEditable(*core)) {
        if (core->State() == QORPLMComponentState::New) {
          status = 0;  // not stored yet: nobody else can hold it
        } else if (core->Repository()->IsConnected()) {
          std::vector<QORPLMRefusal> refused;
          std::vector<QORPLMPhysicalId> taken;
          const std::string& user = core->Repository()->GetUser();
          // Everything the lock needs in memory is made before the store
          // takes it: a failing command can give it back, and the session
          // says the user holds it once the store does.
          std::string holder = user;
          QORPLMEditRecord::ReserveLockNote();
          if (SUCCEEDED(core->Repository()->GetStore().LockComponents({core->Id()}, user, refused, &taken))) {
            core->MutableRow().lockHolder.swap(holder);
            if (!taken.empty()) QORPLMEditRecord::NoteLocked(core);
            status = 0;
          }
        }
      }
      found.push_back(status);
      all = all && status == 0;
    }
    statuses = std::move(found);
    return all ? S_OK : S_FALSE;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}
