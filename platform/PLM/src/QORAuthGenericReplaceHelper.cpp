/*
 * Replaces product instances by instances of other references, and tells beforehand which
 * instances can be edited. The single DoGenericReplace creates the new instance under the same
 * owner, gives it the old name and position, and only then removes the old one; the list overload
 * calls it pair by pair. The editable checks and the replacement share QORPLMReplaceableInstance,
 * which recognises an instance, and QORPLMIsEditableWithOwner, which also asks for an editable
 * owner.
 */
#include "QORAuthGenericReplaceHelper.h"

#include <new>
#include <string>

#include "QORPLMObjectOperations.h"
#include "QORPLMReplaceability.h"

namespace {

constexpr const char* kReplaceCatalog = "QORAuthGenericReplace";

// Allocation does not throw here: when memory is short the error object is dropped and the caller
// still returns its code.
void PushError(HRESULT code, const char* msgId, const std::string& text) {
  QORError_var error;
  error.attach(new (std::nothrow)
                   QORError(3, QORString(kReplaceCatalog), QORString(msgId), QORUnicodeString(text)));
  if (error) QORError::PushError(code, error.get());
}

}  // namespace

// Gives the component only when it is an instance or a representation instance, and null for every
// other kind, so callers need a single null test.
QORPLMComponentCore* QORPLMReplaceableInstance(QORBaseUnknown* object) {
  QORPLMComponentCore* core = QORPLMCoreOf(object);
  if (!core) return nullptr;
  const QORPLMComponentKind kind = core->Kind();
  return kind == QORPLMComponentKind::Instance || kind == QORPLMComponentKind::RepInstance ? core : nullptr;
}

// Both ends must be editable, because replacing an instance changes its owner's content too. An
// instance without an owner is never editable in this sense.
bool QORPLMIsEditableWithOwner(const QORPLMComponentCore& instance) {
  return instance.Owner() && QORPLMIsEditable(instance) && QORPLMIsEditable(*instance.Owner());
}

bool QORAuthGenericReplaceHelper::HasFather(QORIReplaceable* replaceable) {
  const QORPLMComponentCore* instance =
      replaceable ? QORPLMReplaceableInstance(replaceable->GetImpl()) : nullptr;
  return instance && instance->Owner();
}

// Counts the editable instances and appends one error for each of the others, so for a list of
// three with one refused, editableCount is 1 less than the list and errors grows by one. S_OK
// comes back even when the count is 0; callers must read the count.
HRESULT QORAuthGenericReplaceHelper::IsThereEditableInstances(
    const std::vector<QORBaseUnknown_var>& instances, std::vector<QORError_var>& errors, int& editableCount) {
  editableCount = 0;
  if (instances.empty()) return E_INVALIDARG;
  try {
    for (const QORBaseUnknown_var& handle : instances) {
      const QORPLMComponentCore* instance = QORPLMReplaceableInstance(handle.get());
      if (instance && QORPLMIsEditableWithOwner(*instance)) {
        ++editableCount;
        continue;
      }
      const std::string name = instance ? instance->Row().displayName : std::string("The object");
      QORError_var error;
      error.attach(new QORError(3, QORString(kReplaceCatalog), "NotEditable",
                                QORUnicodeString(name + " is not editable.")));
      errors.push_back(std::move(error));
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT QORAuthGenericReplaceHelper::BuildListOfEditableInstances(
    const std::vector<QORBaseUnknown_var>& instances, std::vector<QORBaseUnknown_var>& editable,
    std::vector<int>& positions) {
  if (instances.empty()) return E_INVALIDARG;
  try {
    for (size_t i = 0; i < instances.size(); ++i) {
      const QORPLMComponentCore* instance = QORPLMReplaceableInstance(instances[i].get());
      if (!instance || !QORPLMIsEditableWithOwner(*instance)) continue;
      editable.push_back(instances[i]);
      // Positions count from 1 in the input list: with the first and third of three instances
      // editable, 1 and 3 are appended. Each position goes with the entry of editable appended
      // just before it.
      positions.push_back(static_cast<int>(i + 1));
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

// Pairs instances[i] with references[i], which is why the two lists must have equal sizes. A
// failed pair does not stop the others and nothing already replaced is undone, so a failure code
// can come with new instances. With three pairs and one failure, newInstances gains two entries,
// failures gains one, and the output reads "2 of 3 instances replaced."
HRESULT QORAuthGenericReplaceHelper::DoGenericReplace(const std::vector<QORBaseUnknown_var>& instances,
                                                      const std::vector<QORBaseUnknown_var>& references,
                                                      std::vector<QORBaseUnknown_var>& newInstances,
                                                      QORUnicodeString& output,
                                                      std::vector<HRESULT>& failures) {
  if (instances.empty() || instances.size() != references.size()) return E_INVALIDARG;
  HRESULT result = S_OK;
  int replaced = 0;
  try {
    for (size_t i = 0; i < instances.size(); ++i) {
      QORBaseUnknown_var made;
      QORUnicodeString one;
      const HRESULT hr = DoGenericReplace(instances[i], references[i], made, one);
      if (FAILED(hr)) {
        failures.push_back(hr);
        // A later failure overwrites an earlier one, so the returned code is that of the last
        // failed pair; failures keeps them all in order.
        result = hr;
        continue;
      }
      newInstances.push_back(std::move(made));
      ++replaced;
    }
    output = QORUnicodeString(std::to_string(replaced) + " of " + std::to_string(instances.size()) +
                              " instances replaced.");
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return result;
}

HRESULT QORAuthGenericReplaceHelper::DoGenericReplace(const QORBaseUnknown_var& instance,
                                                      const QORBaseUnknown_var& reference,
                                                      QORBaseUnknown_var& newInstance,
                                                      QORUnicodeString& output) {
  newInstance = nullptr;
  // QORPLMReplaceableInstance also lets representation instances through; the cast turns those
  // into null, and they are refused below with E_INVALIDARG.
  auto* old = dynamic_cast<QORPLMInstanceImpl*>(QORPLMReplaceableInstance(instance.get()));
  auto* target = QORPLMImplOf<QORPLMReferenceImpl>(reference.get());
  if (!old || !target) {
    PushError(E_INVALIDARG, "ReplaceNotSupported", "Only a product instance is replaced by a reference.");
    return E_INVALIDARG;
  }
  QORPLMReferenceImpl* owner = old->Owner();
  if (!owner || old->IsRemoved() || target->IsRemoved() || !QORPLMIsEditableWithOwner(*old)) {
    PushError(E_FAIL, "ReplaceRefused", old->Row().displayName + " cannot be replaced.");
    return E_FAIL;
  }
  try {
    QORIPLMNavInstance_var made;
    // The new instance is made while the old one still exists, so a refused creation leaves the
    // structure as it was.
    const HRESULT hr = owner->CreateInstance(target, QORUnicodeString(old->Row().displayName), *made.put());
    if (FAILED(hr)) {
      PushError(hr, "ReplaceRefused",
                old->Row().displayName + " cannot be replaced by " + target->Row().displayName + ".");
      return hr;
    }
    made->SetPosition(old->Row().position);
    if (const HRESULT removed = owner->RemoveInstance(old); FAILED(removed)) {
      // The old instance stays, so the new one is taken out again; otherwise the owner would keep
      // both.
      owner->RemoveInstance(made.get());
      PushError(removed, "ReplaceRefused", old->Row().displayName + " cannot be removed.");
      return removed;
    }
    output = QORUnicodeString(old->Row().displayName + " replaced by " + target->Row().displayName + ".");
    newInstance = QORBaseUnknown_var(made.get());
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}
