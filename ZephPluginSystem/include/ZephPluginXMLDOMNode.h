// ZephPluginXMLDOMNode: one node of a DOM document, with its element view and
// children when it is an element. Reference counted; every node handed out by
// the parser or by the child walk is new and released by the caller.
#pragma once

#include <msxml2.h>
#include <windows.h>

#include "ZephPluginObject.h"
#include "ZephPluginString.h"
#include "ZephPluginSystemExport.h"

class ZEPHPLUGINSYSTEM_API ZephPluginXMLDOMNode : public ZephPluginObject {
 public:
  // Keeps a reference on `node`; for an element also its element interface and
  // its child list.
  explicit ZephPluginXMLDOMNode(IXMLDOMNode* node);
  ~ZephPluginXMLDOMNode() override;

  // Failures answer E_FAIL and leave the out-argument untouched.
  // The tag name; fails for a node that is not an element.
  HRESULT GetNodeName(ZephPluginString& name);
  // The value of a text, attribute or comment node; fails for an element.
  HRESULT GetNodeValue(ZephPluginString& value);
  // Fails unless this is an element with the attribute.
  HRESULT GetAttribute(const ZephPluginString& name, ZephPluginString& value);
  // Children of every kind (text included), each in a new node. GetFirstChild
  // rewinds; both fail at the end and for a node that is not an element.
  HRESULT GetFirstChild(ZephPluginXMLDOMNode*& child);
  HRESULT GetNextChild(ZephPluginXMLDOMNode*& child);

 private:
  IXMLDOMNode* m_node;
  IXMLDOMElement* m_element;
  IXMLDOMNodeList* m_children;
};
