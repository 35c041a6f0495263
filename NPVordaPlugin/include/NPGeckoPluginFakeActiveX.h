// NPGeckoPluginFakeActiveX: a small COM object that stands for a page object
// when page script hands one to an automation object of the viewer. It
// answers the element's id and the plug-in window, as the ActiveX control's
// page element would; everything else of the element is not available.
#pragma once

// windows.h comes first: the COM headers rely on its types.
// clang-format off
#include <windows.h>
// clang-format on
#include <mshtml.h>
#include <oleidl.h>

#include "NPVordaPluginAPI.h"
#include "ZephPluginString.h"

// Presents a page's script object to COM callers as an element with a window. The constructor
// takes what it needs from the page object, and get_id and GetWindow are the two calls meant to
// answer from it; the other element, dispatch and window methods return E_NOTIMPL without touching
// their arguments. Callers must therefore check the HRESULT before using an output. One set of
// IUnknown methods serves both base interfaces, so pointers of either kind share one lifetime, and
// the creator must release the reference it starts with.
class NPGeckoPluginFakeActiveX final : public IHTMLElement, public IOleWindow {
 public:
  // Holds one reference on `pageObject` and reads its "HV_PLUGIN_ID" and
  // "HV_PLUGIN_WINDOW" properties. Starts with a count of 1.
  NPGeckoPluginFakeActiveX(NPP npp, NPObject* pageObject);

  // IUnknown: IUnknown, IDispatch and IHTMLElement answer the element;
  // IOleWindow the window. The count is not atomic: page script runs on the
  // browser's main thread.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  // Overrides the method of both bases at once, so a reference taken through IOleWindow also keeps
  // the element alive.
  ULONG STDMETHODCALLTYPE AddRef() override;
  // After giving up its last reference a caller must not use any interface pointer to this object,
  // whichever base it came from.
  ULONG STDMETHODCALLTYPE Release() override;

  // IOleWindow
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override;
  // Needed only because IOleWindow declares it pure virtual; help mode is not entered or left.
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  // No type description is offered, so a caller cannot discover the members at run time.
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  // Names cannot be turned into ids, so late-bound script access such as `element.id` fails here;
  // callers have to use the IHTMLElement methods directly.
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  // Calls by a known dispatch id fail as well. The result and exception records are not filled in,
  // so the HRESULT is the only sign of failure.
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    return E_NOTIMPL;
  }

  // IHTMLElement: the id, a new BSTR the caller frees.
  HRESULT STDMETHODCALLTYPE get_id(BSTR* id) override;
  // This and the stubs below must stay: IHTMLElement declares them pure virtual, and leaving one
  // out would make the class abstract. `override` makes the compiler reject a signature that
  // differs from mshtml.h.
  HRESULT STDMETHODCALLTYPE setAttribute(BSTR, VARIANT, LONG) override { return E_NOTIMPL; }
  // Even the id is not answered by this route; only get_id gives it. The VARIANT is not
  // initialised here.
  HRESULT STDMETHODCALLTYPE getAttribute(BSTR, LONG, VARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE removeAttribute(BSTR, LONG, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_className(BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_className(BSTR*) override { return E_NOTIMPL; }
  // The id cannot be changed through this interface, so it stays the one the object was built
  // with.
  HRESULT STDMETHODCALLTYPE put_id(BSTR) override { return E_NOTIMPL; }
  // The output string is not set to null, so a caller must not free it after this failure.
  HRESULT STDMETHODCALLTYPE get_tagName(BSTR*) override { return E_NOTIMPL; }
  // Climbing the page tree stops here. The pointer is left as it was, so releasing it without
  // checking the HRESULT would act on a stray value.
  HRESULT STDMETHODCALLTYPE get_parentElement(IHTMLElement**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_style(IHTMLStyle**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_onhelp(VARIANT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_onhelp(VARIANT*) override { return E_NOTIMPL; }
  // Handlers are refused, here and in the other event setters: the VARIANT is neither copied nor
  // kept, so no reference to a script function is held and the caller still owns it.
  HRESULT STDMETHODCALLTYPE put_onclick(VARIANT) override { return E_NOTIMPL; }
  // The event getters leave the VARIANT as passed, not VT_EMPTY, so failure must not be read as
  // "no handler set".
  HRESULT STDMETHODCALLTYPE get_onclick(VARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_ondblclick(VARIANT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ondblclick(VARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_onkeydown(VARIANT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_onkeydown(VARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_onkeyup(VARIANT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_onkeyup(VARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_onkeypress(VARIANT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_onkeypress(VARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_onmouseout(VARIANT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_onmouseout(VARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_onmouseover(VARIANT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_onmouseover(VARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_onmousemove(VARIANT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_onmousemove(VARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_onmousedown(VARIANT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_onmousedown(VARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_onmouseup(VARIANT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_onmouseup(VARIANT*) override { return E_NOTIMPL; }
  // Code that goes from an element to its document, and from there to the browser, gets no further
  // than this.
  HRESULT STDMETHODCALLTYPE get_document(IDispatch**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_title(BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_title(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_language(BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_language(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_onselectstart(VARIANT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_onselectstart(VARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE scrollIntoView(VARIANT) override { return E_NOTIMPL; }
  // The flag is not written, so this failure is not the same as an answer of "not contained".
  HRESULT STDMETHODCALLTYPE contains(IHTMLElement*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_sourceIndex(LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_recordNumber(VARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_lang(BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_lang(BSTR*) override { return E_NOTIMPL; }
  // No layout is known for the element; a caller that needs a place or size can only work from the
  // window that GetWindow gives.
  HRESULT STDMETHODCALLTYPE get_offsetLeft(LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_offsetTop(LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_offsetWidth(LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_offsetHeight(LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_offsetParent(IHTMLElement**) override { return E_NOTIMPL; }
  // The text is dropped and the page stays unchanged; the same holds for the other content setters
  // and the insertAdjacent calls.
  HRESULT STDMETHODCALLTYPE put_innerHTML(BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_innerHTML(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_innerText(BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_innerText(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_outerHTML(BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_outerHTML(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_outerText(BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_outerText(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE insertAdjacentHTML(BSTR, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE insertAdjacentText(BSTR, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_parentTextEdit(IHTMLElement**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_isTextEdit(VARIANT_BOOL*) override { return E_NOTIMPL; }
  // No click event reaches the page object.
  HRESULT STDMETHODCALLTYPE click() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_filters(IHTMLFiltersCollection**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_ondragstart(VARIANT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ondragstart(VARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE toString(BSTR*) override { return E_NOTIMPL; }
  // The data binding events that follow are refused in the same way as the mouse and key events.
  HRESULT STDMETHODCALLTYPE put_onbeforeupdate(VARIANT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_onbeforeupdate(VARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_onafterupdate(VARIANT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_onafterupdate(VARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_onerrorupdate(VARIANT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_onerrorupdate(VARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_onrowexit(VARIANT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_onrowexit(VARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_onrowenter(VARIANT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_onrowenter(VARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_ondatasetchanged(VARIANT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ondatasetchanged(VARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_ondataavailable(VARIANT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ondataavailable(VARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_ondatasetcomplete(VARIANT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ondatasetcomplete(VARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_onfilterchange(VARIANT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_onfilterchange(VARIANT*) override { return E_NOTIMPL; }
  // No collection is made, not even an empty one, so a walk down the page tree must treat the
  // failure as its end.
  HRESULT STDMETHODCALLTYPE get_children(IDispatch**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_all(IDispatch**) override { return E_NOTIMPL; }

 private:
  // Private and not virtual: deleting through an interface pointer would not run it, so
  // destruction has to happen inside the class. Objects must be created with new, never on the
  // stack.
  ~NPGeckoPluginFakeActiveX();

  ULONG m_refCount;
  // A window handle carries no reference, so holding it does not keep the window alive; it may be
  // destroyed while this object still exists.
  HWND m_window;
  // Kept as a copy because no NPP is stored, and reading a property from the page object later
  // would need one.
  ZephPluginString m_id;
  // Counted by the browser, separately from m_refCount. The one reference taken must be given back
  // exactly once, when this object ends, or the page object leaks.
  NPObject* m_pageObject;
};
