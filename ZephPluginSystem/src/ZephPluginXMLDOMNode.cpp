/*
 * Wraps an MSXML node and reads its name, value, attributes and children as plugin strings and
 * further wrappers. The constructor takes a reference on the node and asks for its element
 * interface and child list, and the methods depend on which of these it obtained. Children are
 * walked with GetFirstChild and then GetNextChild until a call fails, using a position kept in the
 * child list.
 */
#include "ZephPluginXMLDOMNode.h"

#include <new>

#include "ZephPluginXMLSupport.h"

namespace {

// The string held in a BSTR variant; E_FAIL for any other kind of value.
HRESULT TakeString(VARIANT* value, ZephPluginString& out) {
  if (V_VT(value) != VT_BSTR) return E_FAIL;
  const BSTR text = V_BSTR(value);
  // A null BSTR stands for an empty string, and SysStringLen returns 0 for it.
  out.Assign(text ? text : L"", static_cast<int>(SysStringLen(text)));
  return S_OK;
}

// Wraps the list's next node; E_FAIL at the end.
HRESULT NextNode(IXMLDOMNodeList* list, ZephPluginXMLDOMNode*& out) {
  ZephPluginComPtr<IXMLDOMNode> next;
  if (list->nextNode(next.put()) != S_OK || !next.get()) return E_FAIL;
  ZephPluginXMLDOMNode* node = new (std::nothrow) ZephPluginXMLDOMNode(next.get());
  if (!node) return E_FAIL;
  // Set only on success, and the caller then owns the new wrapper.
  out = node;
  return S_OK;
}

}  // namespace

ZephPluginXMLDOMNode::ZephPluginXMLDOMNode(IXMLDOMNode* node)
    : m_node(node), m_element(nullptr), m_children(nullptr) {
  if (!m_node) return;
  m_node->AddRef();
  if (FAILED(m_node->QueryInterface(zephxml::kIID_IXMLDOMElement, reinterpret_cast<void**>(&m_element)))) {
    m_element = nullptr;
    // A text node, for example, stops here: GetNodeValue works on it, while the name, attribute
    // and child methods return E_FAIL.
    return;
  }
  if (m_node->get_childNodes(&m_children) != S_OK) {
    if (m_children) m_children->Release();
    m_children = nullptr;
  }
}

ZephPluginXMLDOMNode::~ZephPluginXMLDOMNode() {
  if (m_children) m_children->Release();
  if (m_element) m_element->Release();
  if (m_node) m_node->Release();
}

HRESULT ZephPluginXMLDOMNode::GetNodeName(ZephPluginString& name) {
  if (!m_element) return E_FAIL;
  zephxml::UniqueBstr tag;
  if (m_element->get_tagName(tag.put()) != S_OK || !tag.valid()) return E_FAIL;
  name.Assign(tag.get(), static_cast<int>(SysStringLen(tag.get())));
  return S_OK;
}

// An element has a null value in the DOM, so this fails for it; its text is read from its text
// child.
HRESULT ZephPluginXMLDOMNode::GetNodeValue(ZephPluginString& value) {
  if (!m_node) return E_FAIL;
  zephxml::UniqueVariant result;
  if (FAILED(m_node->get_nodeValue(result.put()))) return E_FAIL;
  return TakeString(result.get(), value);
}

HRESULT ZephPluginXMLDOMNode::GetAttribute(const ZephPluginString& name, ZephPluginString& value) {
  if (!m_element) return E_FAIL;
  zephxml::UniqueBstr key = zephxml::ToBstr(name);
  if (!key.valid()) return E_FAIL;
  zephxml::UniqueVariant result;
  // Compared with S_OK because a missing attribute gives S_FALSE, which FAILED would let through.
  if (m_element->getAttribute(key.get(), result.put()) != S_OK) return E_FAIL;
  return TakeString(result.get(), value);
}

HRESULT ZephPluginXMLDOMNode::GetFirstChild(ZephPluginXMLDOMNode*& child) {
  // Rewinds the position shared with GetNextChild, so calling this in the middle of a walk
  // restarts it.
  if (!m_children || FAILED(m_children->reset())) return E_FAIL;
  return NextNode(m_children, child);
}

HRESULT ZephPluginXMLDOMNode::GetNextChild(ZephPluginXMLDOMNode*& child) {
  if (!m_children) return E_FAIL;
  return NextNode(m_children, child);
}
