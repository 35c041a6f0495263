#include "QORPathElement.h"

#include <new>

#include "QORDictionary.h"

const IID IID_QORPathElement = {0x5f0c1a20, 0x3b7e, 0x4c61, {0x9d, 0x2a, 0x11, 0x4e, 0x7b, 0x90, 0x0c, 0x10}};

QORPathElement::QORPathElement() = default;

QORPathElement::~QORPathElement() = default;

void* QORPathElement::QueryOwnInterface(const IID& iid) {
  if (iid == IID_QORPathElement) return this;
  return QORBaseUnknown::QueryOwnInterface(iid);
}

QORBaseUnknown_var QORPathElement::GetElement(int index) const {
  if (index < 1 || index > GetSize()) return nullptr;
  return elements_[static_cast<size_t>(index - 1)];
}

HRESULT QORPathElement::AddChildElement(QORBaseUnknown* object) {
  if (!object) return E_INVALIDARG;
  try {
    elements_.emplace_back();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  // The object as given, not what a query would answer: the walk gives back
  // exactly what was added.
  object->AddRef();
  elements_.back().attach(object);
  return S_OK;
}

HRESULT QORPathElement::RemoveLeafElement() {
  if (elements_.empty()) return E_FAIL;
  elements_.pop_back();
  if (cursor_ > GetSize()) {
    // Off the path now: the next upward step reaches the new leaf.
    cursor_ = GetSize() + 1;
    cursorFresh_ = false;
  }
  return S_OK;
}

QORPathElement_var QORPathElement::Clone() const {
  QORPathElement_var copy;
  try {
    copy.attach(new QORPathElement());
    copy->elements_ = elements_;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  copy->cursor_ = cursor_;
  copy->cursorFresh_ = cursorFresh_;
  return copy;
}

void QORPathElement::InitToTopElement() {
  cursor_ = 1;
  cursorFresh_ = true;
}

void QORPathElement::InitToLeafElement() {
  cursor_ = GetSize();
  cursorFresh_ = true;
}

QORBaseUnknown_var QORPathElement::NextChildElement() {
  if (cursorFresh_) {
    cursorFresh_ = false;
  } else if (cursor_ <= GetSize()) {
    ++cursor_;
  }
  return GetElement(cursor_);
}

QORBaseUnknown_var QORPathElement::NextFatherElement() {
  if (cursorFresh_) {
    cursorFresh_ = false;
  } else if (cursor_ >= 1) {
    --cursor_;
  }
  return GetElement(cursor_);
}

QORBaseUnknown_var QORPathElement::GetCurrentElement() const { return GetElement(cursor_); }

namespace {

// Index of the element nearest the leaf that answers iid; 0 when none does.
int FindIndex(const QORPathElement& path, const IID& iid) {
  for (int i = path.GetSize(); i >= 1; --i) {
    const QORBaseUnknown_var element = path.GetElement(i);
    void* itf = nullptr;
    if (element && SUCCEEDED(element->QueryInterface(iid, &itf)) && itf) {
      static_cast<QORBaseUnknown*>(itf)->Release();
      return i;
    }
  }
  return 0;
}

}  // namespace

QORBaseUnknown_var QORPathElement::FindElement(const IID& iid) const {
  const int index = FindIndex(*this, iid);
  return index ? GetElement(index) : nullptr;
}

HRESULT QORPathElement::Search(const IID& iid, void** out) const {
  if (!out) return E_POINTER;
  *out = nullptr;
  const QORBaseUnknown_var element = FindElement(iid);
  if (!element) return E_FAIL;
  const HRESULT hr = element->QueryInterface(iid, out);
  return *out ? hr : E_FAIL;
}

QORPathElement_var QORPathElement::GetSubPath(const char* interfaceName) const {
  IID iid{};
  if (!interfaceName || FAILED(QORDictionary::FindInterfaceByName(interfaceName, iid))) return nullptr;
  const int index = FindIndex(*this, iid);
  if (index == 0) return nullptr;
  QORPathElement_var sub;
  try {
    sub.attach(new QORPathElement());
    sub->elements_.assign(elements_.begin(), elements_.begin() + index);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return sub;
}
