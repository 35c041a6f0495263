/*
 * Lets contributors fill the data of view-model elements within a transaction. CreateElement ties
 * one contributor to one new element, RegisterElement notes a mode on it, and UpdateElement clears
 * its data and has the contributor write it anew through BuildCustomContent. Callers get raw
 * element pointers, but the transaction owns the elements. The mechanical-feature class at the end
 * supplies default answers for derived contributors: E_NOTIMPL, or S_FALSE for a notification.
 */
#include "OvnEViewModelContributorMechanicalFeature.h"

const IID IID_OvnIViewModelContributorData = {
    0x9b2e4f70, 0x51c3, 0x4a8d, {0xb6, 0x0f, 0x23, 0x7a, 0xe1, 0x94, 0x5c, 0x05}};
const IID IID_OvnIViewModelContributorSpecTree = {
    0x9b2e4f70, 0x51c3, 0x4a8d, {0xb6, 0x0f, 0x23, 0x7a, 0xe1, 0x94, 0x5c, 0x06}};

// This setter and those after it copy the value, check nothing and return S_OK. A later call
// replaces the earlier value, so SetAliases swaps the whole list and does not add to it.
HRESULT OvnViewModelEltData::SetSubTypeId(const QORUnicodeString& id) {
  subTypeId_ = id;
  return S_OK;
}
HRESULT OvnViewModelEltData::SetType(const QORUnicodeString& type) {
  type_ = type;
  return S_OK;
}
HRESULT OvnViewModelEltData::SetAliases(const std::vector<QORUnicodeString>& aliases) {
  aliases_ = aliases;
  return S_OK;
}
HRESULT OvnViewModelEltData::SetIconName(const QORUnicodeString& name) {
  iconName_ = name;
  return S_OK;
}
HRESULT OvnViewModelEltData::SetIconModule(const QORUnicodeString& module) {
  iconModule_ = module;
  return S_OK;
}
HRESULT OvnViewModelEltData::SetError(int type, const QORUnicodeString& messageId) {
  errorType_ = type;
  errorId_ = messageId;
  return S_OK;
}

OvnViewModelElement::OvnViewModelElement() : data_(std::make_unique<OvnViewModelEltData>()) {}
OvnViewModelElement::~OvnViewModelElement() = default;

// Entries are held by pointer, so an element keeps its address when entries_ grows. Callers keep
// these addresses and Find compares them; storing entries by value would break both.
struct OvnViewModelTransaction::Entry {
  OvnIViewModelContributorSpecTree_var contributor;
  OvnViewModelElement element;
  int registration = 0;
};

OvnViewModelTransaction::OvnViewModelTransaction() = default;
OvnViewModelTransaction::~OvnViewModelTransaction() = default;

// Compares addresses only and never reads through the argument, so null or an element of another
// transaction simply gives null.
OvnViewModelTransaction::Entry* OvnViewModelTransaction::Find(const OvnViewModelElement* element) const {
  for (const auto& entry : entries_)
    if (&entry->element == element) return entry.get();
  return nullptr;
}

// S_OK does not mean found: an unknown contributor gives S_OK with a null element. Callers must
// test the element as well as the code.
HRESULT OvnViewModelTransaction::FindElement(OvnIViewModelContributorSpecTree* contributor,
                                             OvnViewModelElement*& element) {
  element = nullptr;
  if (!contributor) return E_POINTER;
  for (const auto& entry : entries_)
    if (entry->contributor.get() == contributor) element = &entry->element;
  return S_OK;
}

HRESULT OvnViewModelTransaction::CreateElement(OvnIViewModelContributorSpecTree* contributor,
                                               OvnViewModelElement*& element) {
  element = nullptr;
  OvnViewModelElement* existing = nullptr;
  if (const HRESULT hr = FindElement(contributor, existing); FAILED(hr)) return hr;
  // A contributor has at most one element here. A second request fails with a null element instead
  // of returning the first one, which FindElement gives.
  if (existing) return E_FAIL;
  auto entry = std::make_unique<Entry>();
  entry->contributor = contributor;
  element = &entry->element;
  entries_.push_back(std::move(entry));
  return S_OK;
}

HRESULT OvnViewModelTransaction::RegisterElement(OvnViewModelElement* element, int mode) {
  Entry* entry = Find(element);
  if (!entry) return E_INVALIDARG;
  entry->registration = mode;
  return S_OK;
}

HRESULT OvnViewModelTransaction::UpdateElement(OvnViewModelElement* element,
                                               const OvnViewModelNotification&) {
  Entry* entry = Find(element);
  // The entry is tested first, so element is dereferenced only once it is known to belong to this
  // transaction.
  if (!entry || !element->GetData() || !entry->contributor) return E_INVALIDARG;
  *element->GetData() = OvnViewModelEltData();
  // The data is back at its defaults by now, so what the contributor does not write again is gone.
  // If it fails midway, the element keeps the part written so far, not its former content.
  OvnViewModelContent content(element->GetData());
  return entry->contributor->BuildCustomContent(content);
}

// 0 is the answer for an element that was never registered, for one registered with mode 0 and for
// one this transaction does not know.
int OvnViewModelTransaction::GetRegistration(const OvnViewModelElement* element) const {
  const Entry* entry = Find(element);
  return entry ? entry->registration : 0;
}

OvnEViewModelContributorSpecTreeMechanicalFeature::OvnEViewModelContributorSpecTreeMechanicalFeature() =
    default;
OvnEViewModelContributorSpecTreeMechanicalFeature::~OvnEViewModelContributorSpecTreeMechanicalFeature() =
    default;

// The result is a void pointer, so it must be the address of the very base asked for. That is why
// each interface has its own cast: with two bases the addresses can differ.
void* OvnEViewModelContributorSpecTreeMechanicalFeature::QueryOwnInterface(const IID& iid) {
  if (iid == IID_OvnIViewModelContributorSpecTree)
    return static_cast<OvnIViewModelContributorSpecTree*>(this);
  if (iid == IID_OvnIViewModelContributorData) return static_cast<OvnIViewModelContributorData*>(this);
  return OvnIViewModelContributorSpecTree::QueryOwnInterface(iid);
}

HRESULT OvnEViewModelContributorSpecTreeMechanicalFeature::BuildCustomContent(OvnViewModelContent&) {
  return E_NOTIMPL;
}

// S_FALSE passes a SUCCEEDED test, unlike the E_NOTIMPL of the other defaults.
HRESULT OvnEViewModelContributorSpecTreeMechanicalFeature::TranslateNotification(
    const OvnViewModelNotification&) {
  return S_FALSE;
}

HRESULT OvnEViewModelContributorSpecTreeMechanicalFeature::CreateViewModelEltDataAndAttributes(
    OvnViewModelTransaction&, OvnViewModelElement*& element) {
  // Cleared although the call fails, so the caller is not left with an old pointer.
  element = nullptr;
  return E_NOTIMPL;
}

HRESULT OvnEViewModelContributorSpecTreeMechanicalFeature::UpdateViewTreeElementDataAndAttributes(
    OvnViewModelTransaction&, const OvnViewModelNotification&, OvnViewModelElement*) {
  return E_NOTIMPL;
}

HRESULT OvnEViewModelContributorSpecTreeMechanicalFeature::GetChildContributors(
    std::vector<OvnIViewModelContributorSpecTree*>&) {
  return E_NOTIMPL;
}
