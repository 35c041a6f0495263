/*
 * Keeps an ordered list of strings as heap copies behind a list of untyped pointers. Appending
 * copies the text, lookups hand out references to the stored copies, and removing or clearing
 * deletes them. If the pointer list could not be allocated, the object behaves as an empty list:
 * its size is 0, additions are dropped and searches return -1.
 */
#include "ZephPluginStringList.h"

#include <new>

#include "ZephPluginList.h"

namespace {
// Gives GetAt something to refer to when there is no element, so it can return a reference in
// every case.
const ZephPluginString& SharedEmpty() {
  static const ZephPluginString empty;
  return empty;
}
}  // namespace

ZephPluginStringList::ZephPluginStringList() : m_list(new (std::nothrow) ZephPluginList(0)) {}

ZephPluginStringList::~ZephPluginStringList() {
  Clear();
  delete m_list;
}

void ZephPluginStringList::AddTail(const ZephPluginString& text) {
  if (!m_list) return;
  ZephPluginString* copy = new (std::nothrow) ZephPluginString(text);
  if (!copy) return;
  const int before = m_list->GetSize();
  m_list->AddTail(copy);
  if (m_list->GetSize() == before) delete copy;  // the list could not grow
}

void ZephPluginStringList::AddTail(const ZephPluginStringList& other) {
  // The count is taken first so that a list appended to itself doubles once.
  const int n = other.GetSize();
  for (int i = 0; i < n; ++i) AddTail(other.GetAt(i));
}

int ZephPluginStringList::GetSize() const { return m_list ? m_list->GetSize() : 0; }

// The reference is to the stored string itself and dies when that element is removed. A missing
// element reads the same as a stored empty string.
const ZephPluginString& ZephPluginStringList::GetAt(int index) const {
  const auto* text = m_list ? static_cast<const ZephPluginString*>(m_list->GetAt(index)) : nullptr;
  return text ? *text : SharedEmpty();
}

bool ZephPluginStringList::SetAt(int index, const ZephPluginString& text) {
  auto* element = m_list ? static_cast<ZephPluginString*>(m_list->GetAt(index)) : nullptr;
  if (!element) return false;
  element->Assign(text);
  return true;
}

int ZephPluginStringList::Find(const ZephPluginString& text, bool ignoreCase) const {
  const int n = GetSize();
  for (int i = 0; i < n; ++i) {
    const ZephPluginString& element = GetAt(i);
    if (ignoreCase ? element.EqualsIgnoreCase(text) : element.Equals(text)) return i;
  }
  return -1;
}

bool ZephPluginStringList::Remove(const ZephPluginString& text, bool ignoreCase) {
  const int index = Find(text, ignoreCase);
  return index >= 0 && Remove(index);
}

bool ZephPluginStringList::Remove(int index) {
  auto* element = m_list ? static_cast<ZephPluginString*>(m_list->Remove(index)) : nullptr;
  if (!element) return false;
  delete element;
  return true;
}

void ZephPluginStringList::Clear() {
  // Taking the last element each time means no later ones have to move up.
  if (!m_list) return;
  while (m_list->GetSize() > 0) delete static_cast<ZephPluginString*>(m_list->Remove(m_list->GetSize() - 1));
}
