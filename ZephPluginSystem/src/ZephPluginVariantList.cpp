/*
 * Keeps an ordered list of variants by storing heap copies in a list of untyped pointers. This
 * class owns the copies, so whatever leaves the list through SetAt, Remove or Clear is deleted
 * here. If the inner list could not be allocated, the object acts as an empty list.
 */
#include "ZephPluginVariantList.h"

#include <new>

#include "ZephPluginList.h"

namespace {
const ZephPluginVariant& SharedUndefined() {
  static const ZephPluginVariant undefined;
  return undefined;
}
}  // namespace

ZephPluginVariantList::ZephPluginVariantList() : m_list(new (std::nothrow) ZephPluginList(0)) {}

ZephPluginVariantList::~ZephPluginVariantList() {
  // Must precede the delete: the inner list holds untyped pointers and cannot run the variants'
  // destructors.
  Clear();
  delete m_list;
}

void ZephPluginVariantList::AddTail(const ZephPluginVariant& value) {
  if (!m_list) return;
  auto* copy = new (std::nothrow) ZephPluginVariant(value);
  if (!copy) return;
  const int before = m_list->GetSize();
  m_list->AddTail(copy);
  if (m_list->GetSize() == before) delete copy;  // the list could not grow
}

int ZephPluginVariantList::GetSize() const { return m_list ? m_list->GetSize() : 0; }

const ZephPluginVariant& ZephPluginVariantList::GetAt(int index) const {
  const auto* value = m_list ? static_cast<const ZephPluginVariant*>(m_list->GetAt(index)) : nullptr;
  // The reference points into the list and dangles once that element is replaced or removed.
  return value ? *value : SharedUndefined();
}

bool ZephPluginVariantList::SetAt(int index, const ZephPluginVariant& value) {
  if (!m_list || index < 0 || index >= m_list->GetSize()) return false;
  auto* copy = new (std::nothrow) ZephPluginVariant(value);
  if (!copy) return false;
  // The inner SetAt hands back the pointer it replaced.
  delete static_cast<ZephPluginVariant*>(m_list->SetAt(index, copy));
  return true;
}

bool ZephPluginVariantList::Remove(int index) {
  auto* value = m_list ? static_cast<ZephPluginVariant*>(m_list->Remove(index)) : nullptr;
  if (!value) return false;
  delete value;
  return true;
}

void ZephPluginVariantList::Clear() {
  if (!m_list) return;
  while (m_list->GetSize() > 0) delete static_cast<ZephPluginVariant*>(m_list->Remove(m_list->GetSize() - 1));
}
