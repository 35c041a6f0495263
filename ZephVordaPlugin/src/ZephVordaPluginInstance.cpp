/*
 * Implements a windowed COM control that a container creates, loads, activates in place and
 * listens to through one event connection point. Create hands out the first reference; the
 * container then sets a client site and may restore the extent and DocumentFile from a property
 * bag, stream or storage. ActivateInPlace makes the child window, and OnWindowCreated reads the
 * container's URL, replays the stored DocumentFile and then sends the attach message.
 * InPlaceDeactivate and the destructor undo this, with m_deactivating barring a new activation
 * meanwhile. The extent, in HIMETRIC units, is shared by persistence, size queries and the
 * metafile rendering.
 */
#include "ZephVordaPluginInstance.h"

#include <olectl.h>
#include <shlobj.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "ZephPluginEnvironment.h"
#include "ZephPluginInstanceHttpRelay.h"
#include "ZephVordaPluginIds.h"

namespace {

// Raised by each control's constructor and lowered at the end of its destructor, as well as
// through LockModule. While it is nonzero, code of this module may still be needed.
std::atomic<long> g_moduleLocks{0};
// The window class belongs to the module, not to a control: the first activation registers it. A
// used once_flag does not run again, so UnregisterWindowClass suits only a time when no further
// activation can follow.
std::once_flag g_classOnce;
ATOM g_windowClass = 0;
constexpr wchar_t kWindowClass[] = L"ZephVordaPluginInstanceWindow";
// 6 by 4.5 inches.
constexpr LONG kNaturalWidth = 15240;
// HIMETRIC has 2540 units to the inch: 6 * 2540 = 15240 and 4.5 * 2540 = 11430.
constexpr LONG kNaturalHeight = 11430;
constexpr DWORD kSafetySupported = INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;

// Finds the module by the address of this very function, which gives the library's own handle;
// asking for the null module name would give the host's executable. The count is left unchanged,
// so the handle must not be freed.
HINSTANCE OwnModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&OwnModule), &module);
  return module;
}

// The length comes from the BSTR's own prefix, not from a search for a terminator. A null BSTR
// becomes an empty string, so code that must tell the two apart, like put_DocumentFile, looks at
// the BSTR itself.
ZephPluginString FromBstr(BSTR text) {
  return text ? ZephPluginString(text, static_cast<int>(SysStringLen(text))) : ZephPluginString();
}

// The caller owns the result and frees it with SysFreeString. Null means out of memory, as an
// empty text still gives a zero-length BSTR.
BSTR ToBstr(const ZephPluginString& text) {
  return SysAllocStringLen(text.GetWideCharPtr(), static_cast<UINT>(text.GetLength()));
}

// A snapshot enumerator over `Item`s (IEnumConnectionPoints, IEnumConnections).
// `Copy` adds the references an item carries for whoever receives it; `Drop`
// releases the snapshot's own.
template <typename Enum, typename Item, const IID* kIid, void (*Copy)(Item&), void (*Drop)(Item&)>
class SnapshotEnum final : public Enum {
 public:
  // The references in the passed vector stay the caller's: the constructor adds one per item for
  // the snapshot, and the destructor drops exactly those. The count of 1 is the reference of
  // whoever asked for the enumerator.
  explicit SnapshotEnum(std::vector<Item> items, size_t position = 0)
      : m_count(1), m_items(std::move(items)), m_position(position) {
    for (Item& item : m_items) Copy(item);
  }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, *kIid)) return E_NOINTERFACE;
    *out = static_cast<Enum*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_count)); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG count = InterlockedDecrement(&m_count);
    if (count == 0) delete this;
    return static_cast<ULONG>(count);
  }
  HRESULT STDMETHODCALLTYPE Next(ULONG wanted, Item* items, ULONG* fetched) override {
    // COM lets a caller leave out the fetched count only when it asks for a single item.
    if (!items || (wanted != 1 && !fetched)) return E_POINTER;
    ULONG given = 0;
    while (given < wanted && m_position < m_items.size()) {
      items[given] = m_items[m_position++];
      // The slot got a plain copy of the pointer, so it needs a reference of its own that the
      // caller can release independently of the snapshot.
      Copy(items[given]);
      ++given;
    }
    if (fetched) *fetched = given;
    // S_FALSE marks a short answer: with 1 item left and 3 wanted, one is given, fetched becomes 1
    // and the call ends with S_FALSE.
    return given == wanted ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
    const size_t left = m_items.size() - m_position;
    // Clamped to the end: with 2 items left, Skip(5) moves by 2 and answers S_FALSE. The position
    // thus stays within the size, and the subtraction above cannot wrap.
    m_position += count < left ? count : left;
    return count <= left ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    m_position = 0;
    return S_OK;
  }
  // The copy starts at the same position, and its constructor adds its own references, so the two
  // enumerators may be released in either order.
  HRESULT STDMETHODCALLTYPE Clone(Enum** copy) override {
    if (!copy) return E_POINTER;
    *copy = new (std::nothrow) SnapshotEnum(m_items, m_position);
    return *copy ? S_OK : E_OUTOFMEMORY;
  }

 private:
  ~SnapshotEnum() {
    for (Item& item : m_items) Drop(item);
  }
  LONG m_count;
  std::vector<Item> m_items;
  size_t m_position;
};

// An event point counts on its control, so an open enumerator of connection points keeps the whole
// control alive.
void CopyPoint(IConnectionPoint*& point) { point->AddRef(); }
void DropPoint(IConnectionPoint*& point) { point->Release(); }
// The pointer must not be null; EnumConnections ensures this by listing occupied slots alone.
void CopyConnection(CONNECTDATA& connection) { connection.pUnk->AddRef(); }
void DropConnection(CONNECTDATA& connection) { connection.pUnk->Release(); }

using PointEnum = SnapshotEnum<IEnumConnectionPoints, IConnectionPoint*, &IID_IEnumConnectionPoints,
                               &CopyPoint, &DropPoint>;
using ConnectionEnum =
    SnapshotEnum<IEnumConnections, CONNECTDATA, &IID_IEnumConnections, &CopyConnection, &DropConnection>;

}  // namespace

// The control's one connection point, for ZephPluginInstanceMSEvents. It
// lives as long as the control and counts on the control's count.
class ZephVordaPluginInstance::EventPoint final : public IConnectionPoint {
 public:
  // The owner is held without a reference: it deletes this object in its destructor, and a counted
  // pointer back would keep both alive for good.
  explicit EventPoint(ZephVordaPluginInstance* owner) : m_owner(owner) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IConnectionPoint)) return E_NOINTERFACE;
    *out = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
  }
  // A client that holds the connection point holds the control; under aggregation the call goes on
  // to the outer object.
  ULONG STDMETHODCALLTYPE AddRef() override { return m_owner->AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return m_owner->Release(); }
  HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override {
    if (!iid) return E_POINTER;
    *iid = zephvorda::kIID_ZephPluginInstanceMSEvents;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** container) override {
    if (!container) return E_POINTER;
    *container = static_cast<IConnectionPointContainer*>(m_owner);
    (*container)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override {
    return m_owner->AdviseSink(sink, cookie);
  }
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override { return m_owner->UnadviseSink(cookie); }
  HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** connections) override {
    if (!connections) return E_POINTER;
    *connections = nullptr;
    std::vector<CONNECTDATA> live;
    for (size_t slot = 0; slot < m_owner->m_sinks.size(); ++slot) {
      // Cookies are slot numbers plus one, as AdviseSink gave them out: sinks in slots 0 and 2 are
      // listed with cookies 1 and 3. The pointers are borrowed here, since the enumerator adds its
      // own references.
      if (IDispatch* sink = m_owner->m_sinks[slot]) live.push_back({sink, static_cast<DWORD>(slot + 1)});
    }
    *connections = new (std::nothrow) ConnectionEnum(std::move(live));
    return *connections ? S_OK : E_OUTOFMEMORY;
  }

 private:
  ZephVordaPluginInstance* m_owner;
};

// ---------------------------------------------------------------------------
// Creation and module

ZephVordaPluginInstance::ZephVordaPluginInstance()
    : m_refCount(1),
      m_outer(nullptr),
      m_inner(this),
      m_extent{kNaturalWidth, kNaturalHeight},
      m_dirty(false),
      m_safety(0),
      m_hwnd(nullptr),
      m_deactivating(false),
      m_clientSite(nullptr),
      m_inPlaceSite(nullptr),
      m_adviseHolder(nullptr),
      m_viewSink(nullptr),
      m_dataAdviseHolder(nullptr),
      m_viewAspects(0),
      m_viewFlags(0),
      m_eventPoint(new (std::nothrow) EventPoint(this)) {
  // Balanced by the last statement of the destructor, so a control that Create discards because
  // its event point is missing is also counted correctly.
  LockModule(true);
}

// Tears down in order of dependency: the window, then the threads, and after them the sinks and
// sites that hooks on those threads could still reach. The module lock is given back last, as this
// code runs until then.
ZephVordaPluginInstance::~ZephVordaPluginInstance() {
  // Messages flow while the core's threads are joined below: a balanced
  // AddRef and Release meanwhile must not free the control a second time.
  m_refCount = 1u << 30;
  // Makes ActivateInPlace refuse, so that a container's call arriving in a dispatched message
  // cannot put a new window on a dying control.
  m_deactivating = true;
  // The core's window procedure undoes the attach on WM_DESTROY.
  if (HWND window = m_hwnd) {
    // Cleared before the window is destroyed, so calls that come in meanwhile see a control
    // without a window.
    m_hwnd = nullptr;
    if (IsWindow(window)) DestroyWindow(window);
  }
  // The core's threads call this control's hooks: they stop while it is whole.
  StopThreads();
  for (IDispatch*& sink : m_sinks) {
    if (sink) sink->Release();
    sink = nullptr;
  }
  if (m_inPlaceSite) m_inPlaceSite->Release();
  if (m_clientSite) m_clientSite->Release();
  if (m_adviseHolder) m_adviseHolder->Release();
  if (m_viewSink) m_viewSink->Release();
  if (m_dataAdviseHolder) m_dataAdviseHolder->Release();
  // The point's Release would go to the control being destroyed, so the object is deleted
  // directly.
  delete m_eventPoint;
  LockModule(false);
}

// The new control's count of 1 belongs to this function. The query adds the caller's reference and
// the final release drops the first one: on success one is left, while for an unknown interface
// the count reaches 0 and the control is deleted.
HRESULT ZephVordaPluginInstance::Create(IUnknown* outer, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // An aggregated object hands its outer object the inner unknown only.
  if (outer && !IsEqualIID(iid, IID_IUnknown)) return CLASS_E_NOAGGREGATION;
  auto* control = new (std::nothrow) ZephVordaPluginInstance;
  if (!control) return E_OUTOFMEMORY;
  if (!control->m_eventPoint) {
    control->InternalRelease();
    return E_OUTOFMEMORY;
  }
  // Set before the query, which chooses between m_inner and the control's own interfaces by it.
  // The outer object is not counted, because it owns this control and a reference back would form
  // a cycle.
  control->m_outer = outer;
  const HRESULT hr = control->InternalQueryInterface(iid, out);
  control->InternalRelease();
  return hr;
}

long ZephVordaPluginInstance::ModuleLockCount() { return g_moduleLocks; }

void ZephVordaPluginInstance::LockModule(bool lock) {
  if (lock) {
    ++g_moduleLocks;
  } else {
    --g_moduleLocks;
  }
}

// A window class can be unregistered only once its windows are gone. Zeroing the atom makes a
// second call do nothing.
void ZephVordaPluginInstance::UnregisterWindowClass() {
  if (g_windowClass) UnregisterClassW(kWindowClass, OwnModule());
  g_windowClass = 0;
}

// ---------------------------------------------------------------------------
// IUnknown

HRESULT ZephVordaPluginInstance::InternalQueryInterface(REFIID iid, void** out) {
  // Picks a base-class pointer by interface id. The casts are needed because each COM base has its
  // own vtable pointer at its own place in the object. Related ids share a base: IViewObject and
  // IViewObject2 are answered as IViewObjectEx, which derives from both.
  if (!out) return E_POINTER;
  *out = nullptr;
  // Under aggregation IUnknown must give m_inner, whose count is the control's own. Otherwise the
  // main interface stands for it, and it has to be the same pointer at each query, as COM compares
  // object identity by this pointer.
  if (IsEqualIID(iid, IID_IUnknown)) {
    if (m_outer) {
      *out = &m_inner;
      InternalAddRef();
      return S_OK;
    }
    *out = static_cast<ZephVordaPluginInterface*>(this);
  } else if (IsEqualIID(iid, zephvorda::kIID_ZephVordaPluginInterface) || IsEqualIID(iid, IID_IDispatch)) {
    *out = static_cast<ZephVordaPluginInterface*>(this);
  } else if (IsEqualIID(iid, IID_IViewObjectEx) || IsEqualIID(iid, IID_IViewObject2) ||
             IsEqualIID(iid, IID_IViewObject)) {
    *out = static_cast<IViewObjectEx*>(this);
  } else if (IsEqualIID(iid, IID_IOleInPlaceObjectWindowless) || IsEqualIID(iid, IID_IOleInPlaceObject) ||
             IsEqualIID(iid, IID_IOleWindow)) {
    *out = static_cast<IOleInPlaceObjectWindowless*>(this);
  } else if (IsEqualIID(iid, IID_IOleInPlaceActiveObject)) {
    *out = static_cast<IOleInPlaceActiveObject*>(this);
  } else if (IsEqualIID(iid, IID_IOleControl)) {
    *out = static_cast<IOleControl*>(this);
  } else if (IsEqualIID(iid, IID_IOleObject)) {
    *out = static_cast<IOleObject*>(this);
  } else if (IsEqualIID(iid, IID_IPersistStreamInit)) {
    *out = static_cast<IPersistStreamInit*>(this);
  } else if (IsEqualIID(iid, IID_IPersistPropertyBag)) {
    *out = static_cast<IPersistPropertyBag*>(this);
  } else if (IsEqualIID(iid, IID_IPersist)) {
    *out = static_cast<IPersistStreamInit*>(this);
  } else if (IsEqualIID(iid, IID_IConnectionPointContainer)) {
    *out = static_cast<IConnectionPointContainer*>(this);
  } else if (IsEqualIID(iid, IID_ISpecifyPropertyPages)) {
    *out = static_cast<ISpecifyPropertyPages*>(this);
  } else if (IsEqualIID(iid, IID_IQuickActivate)) {
    *out = static_cast<IQuickActivate*>(this);
  } else if (IsEqualIID(iid, IID_IPersistStorage)) {
    *out = static_cast<IPersistStorage*>(this);
  } else if (IsEqualIID(iid, IID_IDataObject)) {
    *out = static_cast<IDataObject*>(this);
  } else if (IsEqualIID(iid, IID_IProvideClassInfo) || IsEqualIID(iid, IID_IProvideClassInfo2)) {
    *out = static_cast<IProvideClassInfo2*>(this);
  } else if (IsEqualIID(iid, IID_IObjectSafety)) {
    *out = static_cast<IObjectSafety*>(this);
  } else {
    return E_NOINTERFACE;
  }
  // Through the interface: an aggregated object's interfaces count on the
  // outer object.
  static_cast<IUnknown*>(*out)->AddRef();
  return S_OK;
}

ULONG ZephVordaPluginInstance::InternalAddRef() { return ++m_refCount; }

// The count is kept in a local, since the member must not be read once the object is deleted.
ULONG ZephVordaPluginInstance::InternalRelease() {
  const ULONG count = --m_refCount;
  if (count == 0) delete this;
  return count;
}

// These three are what a client reaches through the control's interfaces. With an outer object
// they forward to it, so that the aggregate has one identity and one count; otherwise they use the
// internal versions.
HRESULT ZephVordaPluginInstance::QueryInterface(REFIID iid, void** out) {
  return m_outer ? m_outer->QueryInterface(iid, out) : InternalQueryInterface(iid, out);
}

ULONG ZephVordaPluginInstance::AddRef() { return m_outer ? m_outer->AddRef() : InternalAddRef(); }

ULONG ZephVordaPluginInstance::Release() { return m_outer ? m_outer->Release() : InternalRelease(); }

// The outer object holds this inner unknown. Its calls go straight to the internal versions,
// because forwarding to m_outer would send them round in a circle.
HRESULT ZephVordaPluginInstance::InnerUnknown::QueryInterface(REFIID iid, void** out) {
  return m_owner->InternalQueryInterface(iid, out);
}

ULONG ZephVordaPluginInstance::InnerUnknown::AddRef() { return m_owner->InternalAddRef(); }

ULONG ZephVordaPluginInstance::InnerUnknown::Release() { return m_owner->InternalRelease(); }

// ---------------------------------------------------------------------------
// IDispatch and ZephVordaPluginInterface

HRESULT ZephVordaPluginInstance::GetTypeInfoCount(UINT* count) {
  // A count of 0 tells callers that there is no type information, so they have to bind through
  // GetIDsOfNames and Invoke. GetTypeInfo accordingly refuses any index.
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT ZephVordaPluginInstance::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (!info) return E_POINTER;
  *info = nullptr;
  return DISP_E_BADINDEX;
}

// Names are compared without regard to case. For {"version", "x"}, ids[0] gets the id of Version,
// ids[1] becomes DISPID_UNKNOWN and the call returns DISP_E_UNKNOWNNAME, with the known id still
// filled in.
HRESULT ZephVordaPluginInstance::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (!names || !ids || count == 0) return E_POINTER;
  static const struct {
    const wchar_t* name;
    DISPID id;
  } kNames[] = {{L"DocumentFile", kDispidDocumentFile}, {L"Version", kDispidVersion}};
  HRESULT hr = S_OK;
  for (UINT i = 0; i < count; ++i) {
    ids[i] = DISPID_UNKNOWN;
    // Only the member name (element 0) has an id; there are no named arguments.
    if (i == 0 && names[0]) {
      for (const auto& known : kNames) {
        if (_wcsicmp(names[0], known.name) == 0) ids[0] = known.id;
      }
    }
    if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

// Gives late-bound access to the two properties; there are no methods. Flags are a bit set and
// reading is tested first, so a caller that passes method and property-get together gets the
// value. Exceptions must not cross a COM boundary and become E_UNEXPECTED.
HRESULT ZephVordaPluginInstance::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                        VARIANT* result, EXCEPINFO*, UINT* argError) {
  try {
    const UINT argCount = params ? params->cArgs : 0;
    if (flags & DISPATCH_PROPERTYGET) {
      if (id != kDispidDocumentFile && id != kDispidVersion) return DISP_E_MEMBERNOTFOUND;
      if (argCount != 0) return DISP_E_BADPARAMCOUNT;
      BSTR value = nullptr;
      const HRESULT hr = id == kDispidDocumentFile ? get_DocumentFile(&value) : get_Version(&value);
      // S_FALSE passes this test: get_DocumentFile answers it together with an empty string when
      // the property is not set, and that string must still be handed over.
      if (FAILED(hr)) return hr;
      // The BSTR moves into the caller's VARIANT without a copy; when no result is wanted, it has
      // to be freed here.
      if (result) {
        VariantInit(result);
        result->vt = VT_BSTR;
        result->bstrVal = value;
      } else {
        SysFreeString(value);
      }
      return hr;
    }
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
      if (id == kDispidVersion) return DISP_E_MEMBERNOTFOUND;
      if (id != kDispidDocumentFile) return DISP_E_MEMBERNOTFOUND;
      if (argCount != 1) return DISP_E_BADPARAMCOUNT;
      VARIANT value;
      VariantInit(&value);
      // Converts into a local, so the caller's argument stays untouched; the number 12, for
      // instance, arrives as the string "12".
      if (FAILED(VariantChangeType(&value, &params->rgvarg[0], 0, VT_BSTR))) {
        // The index into rgvarg of the argument that did not convert, of which there is just the
        // one.
        if (argError) *argError = 0;
        return DISP_E_TYPEMISMATCH;
      }
      const HRESULT hr = put_DocumentFile(value.bstrVal);
      VariantClear(&value);
      return hr;
    }
    return DISP_E_MEMBERNOTFOUND;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

HRESULT ZephVordaPluginInstance::get_DocumentFile(BSTR* value) {
  // Reads the property through GetProperty, not m_documentFile, so the two may differ, for
  // instance after StartHook has taken over a full-page document. An unset property gives an empty
  // string with S_FALSE, not a null pointer.
  if (!value) return E_POINTER;
  ZephPluginString stored;
  const HRESULT hr = GetProperty(L"DocumentFile", stored);
  *value = ToBstr(hr == S_OK ? stored : ZephPluginString());
  if (!*value) return E_OUTOFMEMORY;
  return hr == S_OK ? S_OK : S_FALSE;
}

// Sets the property and, if it is accepted, keeps a copy in m_documentFile, which the Save methods
// write and StartHook replays at activation.
HRESULT ZephVordaPluginInstance::put_DocumentFile(BSTR value) {
  try {
    const ZephPluginString text = FromBstr(value);
    // Setting the present value again, in whatever letter case, does nothing. StartHook has to
    // detach m_documentFile before calling because of this test.
    if (m_documentFile && text.EqualsIgnoreCase(FromBstr(m_documentFile))) return S_OK;
    // Null and empty differ here: an empty but non-null BSTR gets no flags, whereas a null one is
    // treated like text and gets both.
    const int flags = (value && SysStringLen(value) == 0) ? 0 : PropertyRelative | PropertyEndOfInitialSet;
    ZephPluginString bridge;
    // The suffix has 9 characters, so shorter text is ruled out before its end is compared. When
    // the bridge takes the value, neither the property nor m_documentFile changes.
    if (text.GetLength() >= 9 && text.Right(9).Equals(L"&external") &&
        ZephPluginEnvironment::Get(L"PELLIX_WEB_BRIDGE", bridge)) {
      // Without the bridge's object the value is taken as an ordinary one.
      if (PassToWebBridge(text) == S_OK) return S_OK;
    }
    // Before the window the value replaces the element's own; whether it will
    // resolve against the page is known now when the container is: a value
    // the start would refuse leaves the element's.
    if (!m_hwnd && m_clientSite) ReadContainerUrl();
    const HRESULT hr = SetProperty(L"DocumentFile", text, flags);
    if (SUCCEEDED(hr)) {
      BSTR copy = value ? SysAllocStringLen(value, SysStringLen(value)) : nullptr;
      if (value && !copy) return E_OUTOFMEMORY;
      // The new copy already exists at this point, so the old string is not given up for an
      // allocation that failed. A null value is kept as null rather than as an empty string.
      SysFreeString(m_documentFile);
      m_documentFile = copy;
    }
    return hr;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

// Searches the running object table for one display name and calls LoadUrl on the object
// registered under it. S_FALSE means that no such object was found and the caller should go on
// itself; S_OK means that it was found, whatever its LoadUrl answered.
HRESULT ZephVordaPluginInstance::PassToWebBridge(const ZephPluginString& value) {
  IRunningObjectTable* table = nullptr;
  if (FAILED(GetRunningObjectTable(0, &table))) return S_FALSE;
  IBindCtx* context = nullptr;
  IEnumMoniker* monikers = nullptr;
  IUnknown* found = nullptr;
  if (SUCCEEDED(CreateBindCtx(0, &context)) && SUCCEEDED(table->EnumRunning(&monikers)) && monikers) {
    IMoniker* moniker = nullptr;
    // The loop ends at the first object obtained. Each moniker is released at the end of its
    // round, the matching one included.
    while (!found && monikers->Next(1, &moniker, nullptr) == S_OK) {
      LPOLESTR name = nullptr;
      if (SUCCEEDED(moniker->GetDisplayName(context, nullptr, &name)) && name) {
        // An item moniker made with the usual "!" delimiter shows it in front of its name, so it
        // is part of the comparison.
        if (wcscmp(name, L"!HalvornVeridane.Pellix") == 0 && FAILED(table->GetObject(moniker, &found))) {
          found = nullptr;
        }
        CoTaskMemFree(name);
      }
      moniker->Release();
    }
  }
  // The chain above stops at the first failure, so either pointer may still be null here.
  if (monikers) monikers->Release();
  if (context) context->Release();
  table->Release();
  if (!found) return S_FALSE;
  IDispatch* bridge = nullptr;
  if (SUCCEEDED(found->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&bridge))) && bridge) {
    if (!value.IsEmpty()) {
      LPOLESTR method = const_cast<LPOLESTR>(L"LoadUrl");
      DISPID id = DISPID_UNKNOWN;
      if (SUCCEEDED(bridge->GetIDsOfNames(IID_NULL, &method, 1, 0x400, &id))) {
        // Automation passes arguments last to first: args[1] is the method's first parameter, the
        // value, and args[0] is its second, "DATA_URL".
        VARIANT args[2];
        args[0].vt = VT_BSTR;
        args[0].bstrVal = SysAllocString(L"DATA_URL");
        args[1].vt = VT_BSTR;
        args[1].bstrVal = ToBstr(value);
        DISPPARAMS params{args, nullptr, 2, 0};
        bridge->Invoke(id, IID_NULL, 0x400, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
        VariantClear(&args[0]);
        VariantClear(&args[1]);
      }
    }
    bridge->Release();
  }
  found->Release();
  return S_OK;
}

// Builds "minor.build.revision" from the module's own version resource, without the major number.
// A failure on the way there leaves the zeros standing, so the answer is then "0.0.0" rather than
// an error.
HRESULT ZephVordaPluginInstance::get_Version(BSTR* value) {
  if (!value) return E_POINTER;
  int minor = 0, build = 0, revision = 0;
  wchar_t path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(OwnModule(), path, MAX_PATH);
  DWORD handle = 0;
  // A length of MAX_PATH means that the path was cut off, so no version is looked up with it.
  const DWORD size = length && length < MAX_PATH ? GetFileVersionInfoSizeW(path, &handle) : 0;
  if (size) {
    std::vector<unsigned char> data(size);
    VS_FIXEDFILEINFO* info = nullptr;
    UINT infoLength = 0;
    if (GetFileVersionInfoW(path, 0, size, data.data()) &&
        VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &infoLength) && info &&
        infoLength >= sizeof(VS_FIXEDFILEINFO)) {
      // The high and low words hold major and minor in MS, build and revision in LS. The pointer
      // leads into the data buffer, so the numbers are copied out before the buffer goes.
      minor = LOWORD(info->dwFileVersionMS);
      build = HIWORD(info->dwFileVersionLS);
      revision = LOWORD(info->dwFileVersionLS);
    }
  }
  // Takes a hundreds offset off the minor number: 412 becomes 12, 305 becomes 5 and 250 becomes
  // 50, while numbers up to 200 stay as they are.
  if (minor > 400) {
    minor -= 400;
  } else if (minor > 300) {
    minor -= 300;
  } else if (minor > 200) {
    minor -= 200;
  }
  wchar_t text[48];
  // Three ints of up to 11 characters, two dots and the terminator need at most 36 characters, so
  // 48 is enough.
  swprintf(text, 48, L"%d.%d.%d", minor, build, revision);
  *value = SysAllocString(text);
  return *value ? S_OK : E_OUTOFMEMORY;
}

// ---------------------------------------------------------------------------
// Hooks

HRESULT ZephVordaPluginInstance::GetEventListenersCount(int& count) {
  // This is the size of the slot table, free slots included: 0 before the first sink, then 4 or
  // more.
  count = static_cast<int>(m_sinks.size());
  return S_OK;
}

// Sends one event to each connected sink through IDispatch. The result is that of the sink called
// last, or S_OK when there is none; a failing sink does not keep the others from being called.
HRESULT ZephVordaPluginInstance::ThrowEvent(const ZephPluginString& name, const ZephPluginString& data,
                                            IDispatch* first, IDispatch* second) {
  HRESULT hr = S_OK;
  // A sink may unadvise during the call, so walk a snapshot with references.
  std::vector<IDispatch*> sinks;
  for (IDispatch* sink : m_sinks) {
    if (sink) {
      sink->AddRef();
      sinks.push_back(sink);
    }
  }
  for (IDispatch* sink : sinks) {
    // Filled last to first, as Invoke expects: the sink sees name, data, first, second.
    VARIANT args[4];
    args[0].vt = VT_DISPATCH;
    args[0].pdispVal = second;
    args[1].vt = VT_DISPATCH;
    args[1].pdispVal = first;
    args[2].vt = VT_BSTR;
    args[2].bstrVal = ToBstr(data);
    args[3].vt = VT_BSTR;
    args[3].bstrVal = ToBstr(name);
    // VariantClear releases what the arguments hold after each call, so the borrowed objects need
    // one fresh reference per sink.
    if (second) second->AddRef();
    if (first) first->AddRef();
    DISPPARAMS params{args, nullptr, 4, 0};
    hr = sink->Invoke(kDispidEvent, IID_NULL, 0x400, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    for (VARIANT& arg : args) VariantClear(&arg);
    // Gives back the snapshot's reference, which kept the sink alive even if it disconnected
    // during the call.
    sink->Release();
  }
  return hr;
}

HRESULT ZephVordaPluginInstance::GetViewerCommandLine(ZephPluginString& commandLine, ZephPluginStringMap&) {
  return ZephPluginInstanceHttpRelay::ReadViewerCommandLine(commandLine);
}

// Runs once the window exists but before the attach message. Load fills m_documentFile without
// setting the property, so the stored value is put through put_DocumentFile here; if there is none
// in the end, a full-page document is looked for.
void ZephVordaPluginInstance::StartHook() {
  if (m_documentFile) {
    const ZephPluginString stored = FromBstr(m_documentFile);
    if (stored.EqualsIgnoreCase(L"MAGNIFIER") || stored.EqualsIgnoreCase(L"PARTVIEWER") ||
        stored.EqualsIgnoreCase(L"DRAWINGVIEWER")) {
      SetPassive();
    }
    BSTR value = m_documentFile;
    // Detached first, since put_DocumentFile would otherwise find the value equal to the stored
    // one and return early. It keeps a copy of its own, so the old string is freed here either
    // way. A refused value leaves the member null and leads on to the full-page check.
    m_documentFile = nullptr;
    put_DocumentFile(value);
    SysFreeString(value);
  }
  if (!m_documentFile || SysStringLen(m_documentFile) == 0) {
    ZephPluginString document;
    if (IsFullPageDocument(zephvorda::kCLSID_ZephVordaPluginInstance, document) == S_OK) {
      // Goes to the property alone, not to m_documentFile, so a document found this way is not
      // saved with the control.
      SetProperty(L"DocumentFile", document, PropertyEndOfInitialSet);
    }
  }
}

// ---------------------------------------------------------------------------
// Event connection point

HRESULT ZephVordaPluginInstance::AdviseSink(IUnknown* sink, DWORD* cookie) {
  // Prefers the event interface and falls back on plain IDispatch, which is enough because events
  // are sent through Invoke. The reference gained by the query is the one the slot keeps until
  // UnadviseSink or the destructor releases it.
  if (!cookie) return E_POINTER;
  *cookie = 0;
  if (!sink) return E_POINTER;
  IDispatch* events = nullptr;
  if (FAILED(sink->QueryInterface(zephvorda::kIID_ZephPluginInstanceMSEvents,
                                  reinterpret_cast<void**>(&events))) ||
      !events) {
    events = nullptr;
    if (FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&events))) || !events) {
      return CONNECT_E_CANNOTCONNECT;
    }
  }
  size_t slot = 0;
  while (slot < m_sinks.size() && m_sinks[slot]) ++slot;
  // A freed slot is used again before the table grows from 0 to 4, then 8 and 16. Slots must not
  // move, because cookies are derived from them: with slots 0 to 3 taken, the next sink gets slot
  // 4 and cookie 5.
  if (slot == m_sinks.size()) m_sinks.resize(m_sinks.empty() ? 4 : m_sinks.size() * 2, nullptr);
  m_sinks[slot] = events;
  *cookie = static_cast<DWORD>(slot + 1);
  return S_OK;
}

HRESULT ZephVordaPluginInstance::UnadviseSink(DWORD cookie) {
  // Cookie 0 is never given out and must be ruled out first, as subtracting 1 from it would wrap.
  if (cookie == 0 || cookie > m_sinks.size() || !m_sinks[cookie - 1]) return CONNECT_E_NOCONNECTION;
  IDispatch* sink = m_sinks[cookie - 1];
  // Emptied before the release, which may run foreign code that calls back into the control and
  // must not find the sink still listed.
  m_sinks[cookie - 1] = nullptr;
  sink->Release();
  return S_OK;
}

HRESULT ZephVordaPluginInstance::EnumConnectionPoints(IEnumConnectionPoints** points) {
  if (!points) return E_POINTER;
  *points = new (std::nothrow) PointEnum({m_eventPoint});
  return *points ? S_OK : E_OUTOFMEMORY;
}

HRESULT ZephVordaPluginInstance::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
  // Matches the event interface id exactly; asking for IDispatch finds no point, although
  // AdviseSink accepts a sink that has nothing but IDispatch.
  if (!point) return E_POINTER;
  *point = nullptr;
  if (!IsEqualIID(iid, zephvorda::kIID_ZephPluginInstanceMSEvents)) return CONNECT_E_NOCONNECTION;
  *point = m_eventPoint;
  m_eventPoint->AddRef();
  return S_OK;
}

// ---------------------------------------------------------------------------
// Window and in-place activation

LRESULT CALLBACK ZephVordaPluginInstance::WindowProc(HWND window, UINT message, WPARAM wParam,
                                                     LPARAM lParam) {
  // CreateWindowExW passes the control along as the creation parameter. It is kept in the window's
  // user data so that this static procedure can find the control again on WM_DESTROY.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  } else if (message == WM_DESTROY) {
    auto* control = reinterpret_cast<ZephVordaPluginInstance*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Matters when something other than the control destroys the window, such as its parent. In
    // the control's own teardown m_hwnd is already null and does not match.
    if (control && control->m_hwnd == window) control->m_hwnd = nullptr;
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Asks the site for permission, parent and position, then creates the child window; an active
// control answers S_OK at once. The queried site is this method's reference: the failing paths
// release it, and success moves it to m_inPlaceSite for InPlaceDeactivate.
HRESULT ZephVordaPluginInstance::ActivateInPlace() {
  // A container's call that arrives while the window goes (through the
  // messages the teardown dispatches, or from the site's report) would start
  // a session under the one being joined, whose threads then never end.
  if (m_deactivating || IsWindingDown()) return E_UNEXPECTED;
  if (m_hwnd) return S_OK;
  if (!m_clientSite) return E_UNEXPECTED;
  IOleInPlaceSite* site = nullptr;
  if (FAILED(m_clientSite->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&site))) || !site) {
    return E_NOINTERFACE;
  }
  // The site refuses with S_FALSE, which is a success code, so the test is for S_OK itself.
  if (site->CanInPlaceActivate() != S_OK) {
    site->Release();
    return E_FAIL;
  }
  HWND parent = nullptr;
  RECT position{0, 0, 0, 0};
  RECT clip{0, 0, 0, 0};
  IOleInPlaceFrame* frame = nullptr;
  IOleInPlaceUIWindow* document = nullptr;
  OLEINPLACEFRAMEINFO frameInfo{};
  frameInfo.cb = sizeof(frameInfo);
  if (FAILED(site->GetWindow(&parent)) || !parent ||
      FAILED(site->GetWindowContext(&frame, &document, &position, &clip, &frameInfo))) {
    site->Release();
    return E_FAIL;
  }
  // The call has to return these two, but the control negotiates no menus or borders with them, so
  // they are let go at once.
  if (frame) frame->Release();
  if (document) document->Release();
  // A failed registration is not reported here; it shows when CreateWindowExW finds no class and
  // returns null.
  std::call_once(g_classOnce, [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &ZephVordaPluginInstance::WindowProc;
    wc.hInstance = OwnModule();
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = kWindowClass;
    g_windowClass = RegisterClassExW(&wc);
  });
  // The site hears of the activation before the window exists, so a failed creation must be
  // answered with OnInPlaceDeactivate to keep the two calls paired.
  site->OnInPlaceActivate();
  HWND window =
      CreateWindowExW(0, kWindowClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                      position.left, position.top, position.right - position.left,
                      position.bottom - position.top, parent, nullptr, OwnModule(), this);
  if (!window) {
    site->OnInPlaceDeactivate();
    site->Release();
    return HRESULT_FROM_WIN32(GetLastError());
  }
  // Both members are set before OnWindowCreated runs, because the attach message needs the window
  // and a deactivation from there has to find the site.
  m_hwnd = window;
  m_inPlaceSite = site;
  OnWindowCreated();
  return S_OK;
}

// The order matters: the page address comes first because DocumentFile may be relative to it, the
// stored value second, and the attach message last, when both are in place.
void ZephVordaPluginInstance::OnWindowCreated() {
  ReadContainerUrl();
  StartHook();
  bool callPrevious = true;
  // OnMessage wants the flag by reference, but no window message stands behind this call, so what
  // it leaves there is not read.
  OnMessage(m_hwnd, kAttachMessage, 0, 0, callPrevious);
}

// The container's URL is the display name of its moniker. If a step fails, SetContainerUrl is not
// called and the earlier URL stands. The name is allocated by the moniker and freed here.
void ZephVordaPluginInstance::ReadContainerUrl() {
  IMoniker* moniker = nullptr;
  if (m_clientSite &&
      SUCCEEDED(m_clientSite->GetMoniker(OLEGETMONIKER_TEMPFORUSER, OLEWHICHMK_CONTAINER, &moniker)) &&
      moniker) {
    IBindCtx* context = nullptr;
    if (SUCCEEDED(CreateBindCtx(0, &context)) && context) {
      LPOLESTR name = nullptr;
      if (SUCCEEDED(moniker->GetDisplayName(context, nullptr, &name)) && name) {
        SetContainerUrl(name);
        CoTaskMemFree(name);
      }
      context->Release();
    }
    moniker->Release();
  }
}

HRESULT ZephVordaPluginInstance::GetWindow(HWND* window) {
  // There is no window before activation, nor from the moment teardown starts, as m_hwnd is
  // cleared first; both cases answer E_FAIL.
  if (!window) return E_POINTER;
  *window = m_hwnd;
  return m_hwnd ? S_OK : E_FAIL;
}

HRESULT ZephVordaPluginInstance::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }

HRESULT ZephVordaPluginInstance::InPlaceDeactivate() {
  // The container may call this or Close again from a dispatched message or from its own
  // OnInPlaceDeactivate. The inner call returns at once and leaves the rest to the outer one.
  if (m_deactivating) return S_OK;
  // Destroying the window joins the core's threads while messages flow; the
  // container must not free the control meanwhile.
  AddRef();
  m_deactivating = true;
  if (HWND window = m_hwnd) {
    m_hwnd = nullptr;
    DestroyWindow(window);
  }
  // Runs even if the window was already gone, so that the site's activation is still answered. The
  // pointer leaves the member before the site is called, and code running from there cannot find
  // it again.
  if (IOleInPlaceSite* site = std::exchange(m_inPlaceSite, nullptr)) {
    site->OnInPlaceDeactivate();
    site->Release();
  }
  m_deactivating = false;
  // May delete the control, so no member is touched after it.
  Release();
  return S_OK;
}

// The control is never UI-active, so there is nothing to undo.
HRESULT ZephVordaPluginInstance::UIDeactivate() { return S_OK; }

HRESULT ZephVordaPluginInstance::SetObjectRects(LPCRECT position, LPCRECT) {
  // The clip rectangle is not used. Edges become width and height: left 10 and right 110 give 100.
  // Without a window nothing is kept, since ActivateInPlace asks the site for the position anew.
  if (!position) return E_POINTER;
  if (m_hwnd) {
    MoveWindow(m_hwnd, position->left, position->top, position->right - position->left,
               position->bottom - position->top, TRUE);
  }
  return S_OK;
}

HRESULT ZephVordaPluginInstance::ReactivateAndUndo() { return E_NOTIMPL; }

// The control has a window of its own, so the container has no messages to pass on through the
// windowless interface.
HRESULT ZephVordaPluginInstance::OnWindowMessage(UINT, WPARAM, LPARAM, LRESULT*) { return E_NOTIMPL; }

HRESULT ZephVordaPluginInstance::GetDropTarget(IDropTarget** target) {
  if (target) *target = nullptr;
  return E_NOTIMPL;
}

// Keys are the window's own; no accelerators of the control.
HRESULT ZephVordaPluginInstance::TranslateAccelerator(LPMSG) { return S_FALSE; }
HRESULT ZephVordaPluginInstance::OnFrameWindowActivate(BOOL) { return S_OK; }
HRESULT ZephVordaPluginInstance::OnDocWindowActivate(BOOL) { return S_OK; }
HRESULT ZephVordaPluginInstance::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) { return S_OK; }
HRESULT ZephVordaPluginInstance::EnableModeless(BOOL) { return S_OK; }

// ---------------------------------------------------------------------------
// IOleControl

HRESULT ZephVordaPluginInstance::GetControlInfo(CONTROLINFO*) { return E_NOTIMPL; }
HRESULT ZephVordaPluginInstance::OnMnemonic(MSG*) { return E_NOTIMPL; }
// No ambient property changes the control.
HRESULT ZephVordaPluginInstance::OnAmbientPropertyChange(DISPID) { return S_OK; }
HRESULT ZephVordaPluginInstance::FreezeEvents(BOOL) { return S_OK; }

// ---------------------------------------------------------------------------
// IOleObject

HRESULT ZephVordaPluginInstance::SetClientSite(IOleClientSite* site) {
  // The new site is counted before the old one is released, so that setting the same site again
  // cannot drop its last reference in between. Null just detaches.
  if (site) site->AddRef();
  if (m_clientSite) m_clientSite->Release();
  m_clientSite = site;
  return S_OK;
}

HRESULT ZephVordaPluginInstance::GetClientSite(IOleClientSite** site) {
  if (!site) return E_POINTER;
  *site = m_clientSite;
  if (m_clientSite) m_clientSite->AddRef();
  return S_OK;
}

HRESULT ZephVordaPluginInstance::SetHostNames(LPCOLESTR, LPCOLESTR) { return S_OK; }

// The save option is not used: saving is up to the container, which can ask IsDirty. The window is
// gone before the advise sinks hear of the close.
HRESULT ZephVordaPluginInstance::Close(DWORD) {
  InPlaceDeactivate();
  if (m_adviseHolder) m_adviseHolder->SendOnClose();
  return S_OK;
}

HRESULT ZephVordaPluginInstance::SetMoniker(DWORD, IMoniker*) { return E_NOTIMPL; }

HRESULT ZephVordaPluginInstance::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
  if (moniker) *moniker = nullptr;
  return E_NOTIMPL;
}

HRESULT ZephVordaPluginInstance::InitFromData(IDataObject*, BOOL, DWORD) { return E_NOTIMPL; }

HRESULT ZephVordaPluginInstance::GetClipboardData(DWORD, IDataObject** data) {
  if (data) *data = nullptr;
  return E_NOTIMPL;
}

HRESULT ZephVordaPluginInstance::DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND, LPCRECT) {
  try {
    // A site passed with the verb helps a container that has not set one; a site already set is
    // kept.
    if (site && !m_clientSite) SetClientSite(site);
    switch (verb) {
      // The showing verbs share one path. UI activation is among them and amounts to plain
      // in-place activation here.
      case OLEIVERB_PRIMARY:
      case OLEIVERB_SHOW:
      case OLEIVERB_INPLACEACTIVATE:
      case OLEIVERB_UIACTIVATE:
        return ActivateInPlace();
      // Hiding keeps the session: the window stays, with its threads and its site.
      case OLEIVERB_HIDE:
        if (m_hwnd) ShowWindow(m_hwnd, SW_HIDE);
        return S_OK;
      case OLEIVERB_OPEN:
        return E_NOTIMPL;
      // This is a success code, so a caller that tests with FAILED does not see an unknown verb as
      // an error.
      default:
        return OLEOBJ_S_INVALIDVERB;
    }
  } catch (...) {
    return E_UNEXPECTED;
  }
}

HRESULT ZephVordaPluginInstance::EnumVerbs(IEnumOLEVERB** verbs) {
  // The verbs come from the registry entries of the class, as GetUserType's text does, so both
  // answers depend on how the control is registered.
  if (!verbs) return E_POINTER;
  return OleRegEnumVerbs(zephvorda::kCLSID_ZephVordaPluginInstance, verbs);
}

// The control holds no links, so it is always up to date.
HRESULT ZephVordaPluginInstance::Update() { return S_OK; }
HRESULT ZephVordaPluginInstance::IsUpToDate() { return S_OK; }

HRESULT ZephVordaPluginInstance::GetUserClassID(CLSID* id) {
  if (!id) return E_POINTER;
  *id = zephvorda::kCLSID_ZephVordaPluginInstance;
  return S_OK;
}

HRESULT ZephVordaPluginInstance::GetUserType(DWORD form, LPOLESTR* type) {
  if (!type) return E_POINTER;
  return OleRegGetUserType(zephvorda::kCLSID_ZephVordaPluginInstance, form, type);
}

HRESULT ZephVordaPluginInstance::SetExtent(DWORD aspect, SIZEL* size) {
  // Sizes are in HIMETRIC and are just recorded here for persistence and rendering; the window
  // itself is resized through SetObjectRects. The new size is part of the saved state, hence the
  // dirty mark.
  if (!size) return E_POINTER;
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  m_extent = *size;
  m_dirty = true;
  return S_OK;
}

HRESULT ZephVordaPluginInstance::GetExtent(DWORD aspect, SIZEL* size) {
  if (!size) return E_POINTER;
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  *size = m_extent;
  return S_OK;
}

HRESULT ZephVordaPluginInstance::Advise(IAdviseSink* sink, DWORD* connection) {
  // The holder is made by the first Advise. Until then Unadvise and EnumAdvise have nothing to ask
  // and answer by themselves.
  if (!connection) return E_POINTER;
  *connection = 0;
  if (!m_adviseHolder) {
    const HRESULT hr = CreateOleAdviseHolder(&m_adviseHolder);
    if (FAILED(hr)) return hr;
  }
  return m_adviseHolder->Advise(sink, connection);
}

HRESULT ZephVordaPluginInstance::Unadvise(DWORD connection) {
  return m_adviseHolder ? m_adviseHolder->Unadvise(connection) : OLE_E_NOCONNECTION;
}

HRESULT ZephVordaPluginInstance::EnumAdvise(IEnumSTATDATA** advise) {
  if (!advise) return E_POINTER;
  *advise = nullptr;
  return m_adviseHolder ? m_adviseHolder->EnumAdvise(advise) : E_FAIL;
}

HRESULT ZephVordaPluginInstance::GetMiscStatus(DWORD, DWORD* status) {
  if (!status) return E_POINTER;
  *status = kMiscStatus;
  return S_OK;
}

HRESULT ZephVordaPluginInstance::SetColorScheme(LOGPALETTE*) { return E_NOTIMPL; }

// ---------------------------------------------------------------------------
// Persistence: the property map "_cx", "_cy" (VT_UI4) and "DocumentFile" (VT_BSTR)

HRESULT ZephVordaPluginInstance::GetClassID(CLSID* id) {
  if (!id) return E_POINTER;
  *id = zephvorda::kCLSID_ZephVordaPluginInstance;
  return S_OK;
}

HRESULT ZephVordaPluginInstance::IsDirty() { return m_dirty ? S_OK : S_FALSE; }

// A new control has not been saved yet, so it counts as changed. The constructor's natural extent
// stays in force.
HRESULT ZephVordaPluginInstance::InitNew() {
  m_dirty = true;
  return S_OK;
}

namespace {
struct MapEntry {
  const wchar_t* name;
  VARTYPE type;
};
// The order is also the stream layout: stream Load checks its entries against these types by
// index, and stream Save writes in this order. Moving or inserting an entry would make stored
// streams unreadable.
constexpr MapEntry kPropertyMap[] = {{L"_cx", VT_UI4}, {L"_cy", VT_UI4}, {L"DocumentFile", VT_BSTR}};
}  // namespace

HRESULT ZephVordaPluginInstance::Load(IPropertyBag* bag, IErrorLog* log) {
  if (!bag) return E_INVALIDARG;
  try {
    // Runs parallel to kPropertyMap; the null entry marks the string.
    LONG* integers[] = {&m_extent.cx, &m_extent.cy, nullptr};
    for (size_t i = 0; i < 3; ++i) {
      VARIANT value;
      VariantInit(&value);
      // A property bag takes the preset type as the type wanted.
      value.vt = kPropertyMap[i].type;
      // A missing property is no error: its member keeps the value it had.
      if (FAILED(bag->Read(kPropertyMap[i].name, &value, log))) continue;
      // A bag may answer in another type; a value that does not convert is skipped.
      if (value.vt != kPropertyMap[i].type &&
          FAILED(VariantChangeType(&value, &value, 0, kPropertyMap[i].type))) {
        VariantClear(&value);
        continue;
      }
      switch (value.vt) {
        case VT_I4:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
          if (integers[i]) *integers[i] = value.lVal;
          break;
        case VT_BSTR:
          if (!integers[i]) {
            // Copied because the VARIANT is cleared below. Only the member is filled; the property
            // itself is set when StartHook replays it at activation.
            BSTR copy = SysAllocStringLen(value.bstrVal, SysStringLen(value.bstrVal));
            SysFreeString(m_documentFile);
            m_documentFile = copy;
          }
          break;
        default:
          break;
      }
      VariantClear(&value);
    }
    m_dirty = false;
    return S_OK;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

HRESULT ZephVordaPluginInstance::Save(IPropertyBag* bag, BOOL clearDirty, BOOL) {
  if (!bag) return E_POINTER;
  VARIANT value;
  value.vt = VT_UI4;
  value.ulVal = static_cast<ULONG>(m_extent.cx);
  HRESULT hr = bag->Write(L"_cx", &value);
  if (FAILED(hr)) return hr;
  value.ulVal = static_cast<ULONG>(m_extent.cy);
  hr = bag->Write(L"_cy", &value);
  if (FAILED(hr)) return hr;
  value.vt = VT_BSTR;
  // A null document is written as an empty string, so the bag form does not tell the two apart,
  // whereas the stream form does. The member is lent without a copy; just the temporary string is
  // freed afterwards.
  value.bstrVal = m_documentFile ? m_documentFile : SysAllocString(L"");
  hr = bag->Write(L"DocumentFile", &value);
  if (!m_documentFile) SysFreeString(value.bstrVal);
  if (FAILED(hr)) return hr;
  // Reached only after the three writes have succeeded, so a partial save leaves the control
  // marked as changed.
  if (clearDirty) m_dirty = false;
  return S_OK;
}

// Stream form, as the property-map persistence of ATL writes it: a 32-bit
// version word, then each entry of the map as a variant: its VARTYPE, then its
// value (a VT_UI4 as 4 bytes; a VT_BSTR as its byte length including the
// terminator, 0 for a null string, then its characters with the terminator).
namespace {

// A stream may hand out fewer bytes than asked per call: reads on until the
// count or the end (a read of 0 bytes).
bool ReadExactly(IStream* stream, void* to, ULONG size) {
  auto* into = static_cast<unsigned char*>(to);
  ULONG done = 0;
  while (done < size) {
    ULONG got = 0;
    // Checking the reported count against the amount asked for keeps `done` from passing `size`,
    // even if a stream reports too much.
    if (FAILED(stream->Read(into + done, size - done, &got)) || got == 0 || got > size - done) return false;
    done += got;
  }
  return true;
}

// Unlike reading, a short write is not continued but counts as a failure.
bool WriteExactly(IStream* stream, const void* from, ULONG size) {
  ULONG put = 0;
  return SUCCEEDED(stream->Write(from, size, &put)) && put == size;
}

// The bytes of a fixed-size variant value; 0 for none, -1 for a type the
// layout does not carry.
int FixedSize(VARTYPE type) {
  switch (type) {
    case VT_EMPTY:
    case VT_NULL:
      return 0;
    case VT_I1:
    case VT_UI1:
      return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
      return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
      return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
      return 8;
    default:
      return -1;
  }
}

// One variant of the stream into `value` (cleared by the caller). The
// string's announced length bounds the reading, not an allocation: it grows
// as the characters arrive, so a short stream fails before much is held.
HRESULT ReadVariant(IStream* stream, VARIANT& value) {
  VARTYPE type = VT_EMPTY;
  if (!ReadExactly(stream, &type, sizeof(type))) return E_FAIL;
  if (type == VT_BSTR) {
    ULONG bytes = 0;
    if (!ReadExactly(stream, &bytes, sizeof(bytes))) return E_FAIL;
    // A length of 0 means a null string. An empty one has length 2, for its terminator, and comes
    // back as a non-null BSTR.
    if (bytes == 0) {
      value.vt = VT_BSTR;
      value.bstrVal = nullptr;
      return S_OK;
    }
    // An odd length cannot be whole characters. What passes is at least 2 bytes, so there is a
    // character to remove as the terminator after the loop.
    if (bytes % sizeof(wchar_t) != 0) return E_FAIL;
    std::wstring text;
    constexpr ULONG kChunkChars = 4096;
    wchar_t chunk[kChunkChars];
    // Reads in blocks of at most 4096 characters: 5000 characters take two rounds, of 4096 and
    // 904.
    for (ULONG left = bytes / sizeof(wchar_t); left > 0;) {
      const ULONG take = left < kChunkChars ? left : kChunkChars;
      if (!ReadExactly(stream, chunk, take * sizeof(wchar_t))) return E_FAIL;
      text.append(chunk, take);
      left -= take;
    }
    // The terminator is part of the stored length.
    text.pop_back();
    value.vt = VT_BSTR;
    value.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return value.bstrVal ? S_OK : E_OUTOFMEMORY;
  }
  const int size = FixedSize(type);
  if (size < 0) return E_FAIL;
  VARIANT read;
  VariantInit(&read);
  // The union's value members start at the same address, so reading the bytes at llVal serves each
  // fixed-size type. A 4-byte VT_UI4 thus lands in ulVal.
  if (size > 0 && !ReadExactly(stream, &read.llVal, static_cast<ULONG>(size))) return E_FAIL;
  read.vt = type;
  // A plain copy is enough, as none of the fixed-size types owns memory. The caller's value
  // changes only once the whole entry has been read.
  value = read;
  return S_OK;
}

HRESULT WriteUI4(IStream* stream, ULONG number) {
  const VARTYPE type = VT_UI4;
  return WriteExactly(stream, &type, sizeof(type)) && WriteExactly(stream, &number, sizeof(number))
             ? S_OK
             : STG_E_CANTSAVE;
}

HRESULT WriteBstr(IStream* stream, BSTR text) {
  const VARTYPE type = VT_BSTR;
  // The two letters "ab" take 4 bytes, so 6 is stored as the length and 6 bytes follow, terminator
  // included. A null string stores 0 and nothing follows.
  const ULONG bytes = text ? SysStringByteLen(text) + sizeof(wchar_t) : 0;
  if (!WriteExactly(stream, &type, sizeof(type)) || !WriteExactly(stream, &bytes, sizeof(bytes))) {
    return STG_E_CANTSAVE;
  }
  // A BSTR's characters are followed by its terminator.
  return !text || WriteExactly(stream, text, bytes) ? S_OK : STG_E_CANTSAVE;
}

}  // namespace

HRESULT ZephVordaPluginInstance::Load(LPSTREAM stream) {
  if (!stream) return E_POINTER;
  try {
    DWORD version = 0;
    // Any version: the layout has not changed.
    if (!ReadExactly(stream, &version, sizeof(version))) return E_FAIL;
    VARIANT values[3];
    // Each entry is initialized before the first read, so the clearing loop at the end is valid
    // for those a failure left unread.
    for (VARIANT& value : values) VariantInit(&value);
    HRESULT hr = S_OK;
    for (size_t i = 0; i < 3 && SUCCEEDED(hr); ++i) {
      hr = ReadVariant(stream, values[i]);
      // An entry stored in another type is taken when it converts.
      if (SUCCEEDED(hr) && values[i].vt != kPropertyMap[i].type &&
          FAILED(VariantChangeType(&values[i], &values[i], 0, kPropertyMap[i].type))) {
        hr = E_FAIL;
      }
    }
    if (SUCCEEDED(hr)) {
      // Nothing changes unless the whole map was read.
      m_extent.cx = static_cast<LONG>(values[0].ulVal);
      m_extent.cy = static_cast<LONG>(values[1].ulVal);
      SysFreeString(m_documentFile);
      m_documentFile = values[2].bstrVal;
      // The string now belongs to m_documentFile; marking the entry as empty keeps the clearing
      // loop from freeing it.
      values[2].bstrVal = nullptr;
      values[2].vt = VT_EMPTY;
      m_dirty = false;
    }
    for (VARIANT& value : values) VariantClear(&value);
    return hr;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

// Writes in the order of kPropertyMap, which stream Load relies on. A failure part way leaves an
// incomplete stream, and the dirty mark stays set.
HRESULT ZephVordaPluginInstance::Save(LPSTREAM stream, BOOL clearDirty) {
  if (!stream) return E_POINTER;
  const DWORD version = kStreamVersion;
  if (!WriteExactly(stream, &version, sizeof(version))) return STG_E_CANTSAVE;
  HRESULT hr = WriteUI4(stream, static_cast<ULONG>(m_extent.cx));
  if (SUCCEEDED(hr)) hr = WriteUI4(stream, static_cast<ULONG>(m_extent.cy));
  if (SUCCEEDED(hr)) hr = WriteBstr(stream, m_documentFile);
  if (FAILED(hr)) return hr;
  if (clearDirty) m_dirty = false;
  return S_OK;
}

HRESULT ZephVordaPluginInstance::GetSizeMax(ULARGE_INTEGER* size) {
  if (!size) return E_POINTER;
  // Must match what Save writes: 4 bytes for the version, 3 * 2 for the types and 3 * 4 for two
  // numbers and the string length make 22. With "ab" as the document, 6 more give 28.
  size->QuadPart = sizeof(DWORD) + 3 * sizeof(VARTYPE) + 3 * sizeof(ULONG) +
                   (m_documentFile ? SysStringByteLen(m_documentFile) + sizeof(wchar_t) : 0);
  return S_OK;
}

// Storage form: the stream form in the storage's stream "Contents".
HRESULT ZephVordaPluginInstance::InitNew(IStorage* storage) {
  if (!storage) return E_POINTER;
  return InitNew();
}

HRESULT ZephVordaPluginInstance::Load(IStorage* storage) {
  if (!storage) return E_POINTER;
  IStream* stream = nullptr;
  // Streams inside a storage have to be opened for exclusive sharing, which is why the stream is
  // released before returning on either outcome.
  HRESULT hr = storage->OpenStream(kStorageStream, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream);
  if (FAILED(hr)) return hr;
  hr = Load(stream);
  stream->Release();
  return hr;
}

HRESULT ZephVordaPluginInstance::Save(IStorage* storage, BOOL) {
  if (!storage) return E_POINTER;
  IStream* stream = nullptr;
  // STGM_CREATE replaces an existing stream of this name, so a shorter save leaves no old bytes
  // behind.
  HRESULT hr =
      storage->CreateStream(kStorageStream, STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream);
  if (FAILED(hr)) return hr;
  // TRUE clears the dirty mark as soon as the stream is written, which leaves SaveCompleted
  // nothing to do.
  hr = Save(stream, TRUE);
  stream->Release();
  return hr;
}

// The control keeps no storage open between calls: nothing to let go of.
HRESULT ZephVordaPluginInstance::SaveCompleted(IStorage*) { return S_OK; }
HRESULT ZephVordaPluginInstance::HandsOffStorage() { return S_OK; }

// ---------------------------------------------------------------------------
// View: the window paints itself; the view answers size and hit tests.

HRESULT ZephVordaPluginInstance::Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC draw,
                                      LPCRECTL bounds, LPCRECTL, BOOL(STDMETHODCALLTYPE*)(ULONG_PTR),
                                      ULONG_PTR) {
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  if (!draw || !bounds) return E_INVALIDARG;
  try {
    // Uses the same drawing path as GetData, but with the container's rectangle instead of one
    // derived from the extent.
    const RECT area{bounds->left, bounds->top, bounds->right, bounds->bottom};
    return DrawInto(draw, area);
  } catch (...) {
    return E_UNEXPECTED;
  }
}

HRESULT ZephVordaPluginInstance::GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** colors) {
  if (colors) *colors = nullptr;
  return E_NOTIMPL;
}

HRESULT ZephVordaPluginInstance::Freeze(DWORD, LONG, void*, DWORD*) { return E_NOTIMPL; }
HRESULT ZephVordaPluginInstance::Unfreeze(DWORD) { return E_NOTIMPL; }

HRESULT ZephVordaPluginInstance::SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) {
  // There is room for one view sink, and a new one replaces the old. As with the client site,
  // counting before releasing covers the case of the same sink passed twice.
  if (sink) sink->AddRef();
  if (m_viewSink) m_viewSink->Release();
  m_viewSink = sink;
  m_viewAspects = aspects;
  m_viewFlags = flags;
  return S_OK;
}

HRESULT ZephVordaPluginInstance::GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) {
  // Each output may be left out. The sink is returned with a reference for the caller, or as null
  // when none is set.
  if (aspects) *aspects = m_viewAspects;
  if (flags) *flags = m_viewFlags;
  if (sink) {
    *sink = m_viewSink;
    if (m_viewSink) m_viewSink->AddRef();
  }
  return S_OK;
}

HRESULT ZephVordaPluginInstance::GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size) {
  return GetExtent(aspect, size);
}

HRESULT ZephVordaPluginInstance::GetRect(DWORD, LPRECTL) { return E_NOTIMPL; }

HRESULT ZephVordaPluginInstance::GetViewStatus(DWORD* status) {
  // Opaque tells the container that the control covers its whole rectangle, so nothing has to be
  // painted behind it.
  if (!status) return E_POINTER;
  *status = VIEWSTATUS_OPAQUE;
  return S_OK;
}

HRESULT ZephVordaPluginInstance::QueryHitPoint(DWORD aspect, LPCRECT bounds, POINT location, LONG,
                                               DWORD* hitResult) {
  // The whole rectangle counts as the control. Its left and top edges are inside and its right and
  // bottom edges outside: with bounds from 0 to 100, x = 99 hits and x = 100 does not.
  if (!bounds || !hitResult) return E_POINTER;
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  *hitResult = PtInRect(bounds, location) ? HITRESULT_HIT : HITRESULT_OUTSIDE;
  return S_OK;
}

HRESULT ZephVordaPluginInstance::QueryHitRect(DWORD aspect, LPCRECT bounds, LPCRECT location, LONG,
                                              DWORD* hitResult) {
  if (!bounds || !location || !hitResult) return E_POINTER;
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  // IntersectRect needs somewhere to put the overlap; here it only matters whether there is one.
  // Rectangles that merely touch along an edge do not hit.
  RECT overlap;
  *hitResult = IntersectRect(&overlap, bounds, location) ? HITRESULT_HIT : HITRESULT_OUTSIDE;
  return S_OK;
}

HRESULT ZephVordaPluginInstance::GetNaturalExtent(DWORD aspect, LONG, DVTARGETDEVICE*, HDC,
                                                  DVEXTENTINFO* info, LPSIZEL size) {
  if (!info || !size) return E_POINTER;
  // The answer is the fixed natural size, whatever SetExtent has stored. The integral mode, in
  // which a container proposes a size for adjustment, is refused.
  if (aspect != DVASPECT_CONTENT || info->dwExtentMode != DVEXTENT_CONTENT) return E_FAIL;
  size->cx = kNaturalWidth;
  size->cy = kNaturalHeight;
  return S_OK;
}

// ---------------------------------------------------------------------------
// Property pages, quick activation, data, class information, safety

HRESULT ZephVordaPluginInstance::GetPages(CAUUID* pages) {
  if (!pages) return E_POINTER;
  // An empty list with success says that there are no pages and leaves the caller nothing to free.
  pages->cElems = 0;
  pages->pElems = nullptr;
  return S_OK;
}

HRESULT ZephVordaPluginInstance::QuickActivate(QACONTAINER* container, QACONTROL* control) {
  if (!container || !control) return E_POINTER;
  // Larger structures are accepted, but smaller ones would be read or written past their end.
  if (container->cbSize < sizeof(QACONTAINER) || control->cbSize < sizeof(QACONTROL)) return E_INVALIDARG;
  HRESULT hr = SetClientSite(container->pClientSite);
  if (FAILED(hr)) return hr;
  control->dwMiscStatus = kMiscStatus;
  control->dwViewStatus = VIEWSTATUS_OPAQUE;
  // A cookie of 0 means no connection. The event cookie is replaced below if a sink is passed; the
  // property-notification cookie stays 0, as that connection is not made.
  control->dwEventCookie = 0;
  control->dwPropNotifyCookie = 0;
  control->dwPointerActivationPolicy = 0;
  if (container->pUnkEventSink) {
    hr = AdviseSink(container->pUnkEventSink, &control->dwEventCookie);
    if (FAILED(hr)) return hr;
  }
  if (container->pAdviseSink) SetAdvise(DVASPECT_CONTENT, 0, container->pAdviseSink);
  return S_OK;
}

HRESULT ZephVordaPluginInstance::SetContentExtent(LPSIZEL size) { return SetExtent(DVASPECT_CONTENT, size); }
HRESULT ZephVordaPluginInstance::GetContentExtent(LPSIZEL size) { return GetExtent(DVASPECT_CONTENT, size); }

// Data: the content as a metafile picture, drawn as the view draws it.
HRESULT ZephVordaPluginInstance::CheckFormat(const FORMATETC* format) {
  // Shared by GetData and QueryGetData, so what the query accepts is what rendering accepts. The
  // medium is a bit set: a caller that names several passes as long as TYMED_MFPICT is among them.
  if (!format) return E_POINTER;
  if (format->dwAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  if (format->cfFormat != CF_METAFILEPICT) return DV_E_FORMATETC;
  if (!(format->tymed & TYMED_MFPICT)) return DV_E_TYMED;
  return S_OK;
}

// Draws the content into a 32-bit bitmap, records the bitmap in a metafile and wraps the metafile
// in global memory for the caller. Until that last step each handle belongs to this method, so
// each failing path frees what exists by then.
HRESULT ZephVordaPluginInstance::GetData(FORMATETC* format, STGMEDIUM* medium) {
  if (!medium) return E_POINTER;
  // Cleared first, so a caller that releases the medium after a failure finds nothing in it.
  std::memset(medium, 0, sizeof(*medium));
  HRESULT hr = CheckFormat(format);
  if (FAILED(hr)) return hr;
  try {
    int size[2] = {0, 0};
    HDC screen = GetDC(nullptr);
    const int ppiX = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
    const int ppiY = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    // Converts HIMETRIC to pixels: at 96 dots per inch the natural extent gives 15240 * 96 / 2540
    // = 576 by 11430 * 96 / 2540 = 432. The same 96 is assumed when there is no screen context.
    size[0] = MulDiv(ppiX, m_extent.cx, 2540);
    size[1] = MulDiv(ppiY, m_extent.cy, 2540);
    // The picture is drawn whole off-screen: an extent beyond what a picture
    // of the content may take is refused rather than allocated.
    if (size[0] <= 0 || size[1] <= 0 || size[0] > kMaxDataPixels || size[1] > kMaxDataPixels ||
        static_cast<long long>(size[0]) * size[1] > kMaxDataArea) {
      if (screen) ReleaseDC(nullptr, screen);
      return E_FAIL;
    }
    // Drawn off-screen first: GDI+ does not record into a metafile.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = size[0];
    info.bmiHeader.biHeight = size[1];  // bottom-up, as metafile players expect
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // The recorder copies this many bytes of pixels into the metafile: 0
    // would leave a record without them, which players read past.
    info.bmiHeader.biSizeImage = static_cast<DWORD>(size[0]) * static_cast<DWORD>(size[1]) * 4;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = CreateCompatibleDC(screen);
    if (screen) ReleaseDC(nullptr, screen);
    if (!bitmap || !memory) {
      if (bitmap) DeleteObject(bitmap);
      if (memory) DeleteDC(memory);
      return E_OUTOFMEMORY;
    }
    // The earlier bitmap has to be selected back before the cleanup, because a bitmap still
    // selected into a device context cannot be deleted.
    HGDIOBJ previous = SelectObject(memory, bitmap);
    const RECT area{0, 0, size[0], size[1]};
    hr = DrawInto(memory, area);
    // GDI may hold drawing calls back in a batch. The pixels are read directly from memory below,
    // so the batch must be finished first.
    GdiFlush();
    HMETAFILE metafile = nullptr;
    if (SUCCEEDED(hr)) {
      HDC recorder = CreateMetaFileW(nullptr);
      if (recorder) {
        // Makes one logical unit of the metafile one pixel of the bitmap, so a player can scale
        // the picture to whatever size it maps this window to.
        SetWindowOrgEx(recorder, 0, 0, nullptr);
        SetWindowExtEx(recorder, size[0], size[1], nullptr);
        StretchDIBits(recorder, 0, 0, size[0], size[1], 0, 0, size[0], size[1], bits, &info, DIB_RGB_COLORS,
                      SRCCOPY);
        metafile = CloseMetaFile(recorder);
      }
    }
    SelectObject(memory, previous);
    DeleteDC(memory);
    DeleteObject(bitmap);
    if (FAILED(hr)) return hr;
    if (!metafile) return E_OUTOFMEMORY;
    HGLOBAL picture = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, sizeof(METAFILEPICT));
    auto* record = picture ? static_cast<METAFILEPICT*>(GlobalLock(picture)) : nullptr;
    if (!record) {
      if (picture) GlobalFree(picture);
      // The record does not hold the metafile yet, so freeing the global memory would not free it.
      DeleteMetaFile(metafile);
      return E_OUTOFMEMORY;
    }
    // In this mapping mode the record's extents give the suggested size in HIMETRIC, the unit of
    // m_extent, so they are stored unconverted.
    record->mm = MM_ANISOTROPIC;
    record->xExt = m_extent.cx;
    record->yExt = m_extent.cy;
    record->hMF = metafile;
    GlobalUnlock(picture);
    medium->tymed = TYMED_MFPICT;
    medium->hMetaFilePict = picture;
    // With no release object named, ReleaseStgMedium frees both the metafile and the memory, so
    // ownership passes to the receiver.
    medium->pUnkForRelease = nullptr;
    return S_OK;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

// Into a caller's medium: a metafile handle cannot be filled in place.
HRESULT ZephVordaPluginInstance::GetDataHere(FORMATETC*, STGMEDIUM*) { return E_NOTIMPL; }

HRESULT ZephVordaPluginInstance::QueryGetData(FORMATETC* format) { return CheckFormat(format); }

HRESULT ZephVordaPluginInstance::GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) {
  if (!in || !out) return E_POINTER;
  *out = *in;
  // The rendering does not depend on a target device, so formats that differ only in it give the
  // same data. The return code tells the caller not to ask for each one.
  out->ptd = nullptr;
  return DATA_S_SAMEFORMATETC;
}

// The control takes no data from outside.
HRESULT ZephVordaPluginInstance::SetData(FORMATETC*, STGMEDIUM*, BOOL) { return E_NOTIMPL; }

HRESULT ZephVordaPluginInstance::EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) {
  if (!formats) return E_POINTER;
  *formats = nullptr;
  if (direction != DATADIR_GET) return E_NOTIMPL;
  // Must stay in step with CheckFormat. The index -1 stands for the whole content.
  FORMATETC offered{CF_METAFILEPICT, nullptr, DVASPECT_CONTENT, -1, TYMED_MFPICT};
  return SHCreateStdEnumFmtEtc(1, &offered, formats);
}

HRESULT ZephVordaPluginInstance::DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink,
                                         DWORD* connection) {
  if (!connection) return E_POINTER;
  *connection = 0;
  if (!format || !sink) return E_INVALIDARG;
  if (!m_dataAdviseHolder) {
    const HRESULT hr = CreateDataAdviseHolder(&m_dataAdviseHolder);
    if (FAILED(hr)) return hr;
  }
  // The holder gets the data object as well, so that it can send a new sink the data at once when
  // the flags ask for it.
  return m_dataAdviseHolder->Advise(static_cast<IDataObject*>(this), format, flags, sink, connection);
}

HRESULT ZephVordaPluginInstance::DUnadvise(DWORD connection) {
  return m_dataAdviseHolder ? m_dataAdviseHolder->Unadvise(connection) : OLE_E_NOCONNECTION;
}

HRESULT ZephVordaPluginInstance::EnumDAdvise(IEnumSTATDATA** advise) {
  if (!advise) return E_POINTER;
  *advise = nullptr;
  return m_dataAdviseHolder ? m_dataAdviseHolder->EnumAdvise(advise) : OLE_E_ADVISENOTSUPPORTED;
}

// The library carries no type library.
HRESULT ZephVordaPluginInstance::GetClassInfo(ITypeInfo** info) {
  if (!info) return E_POINTER;
  *info = nullptr;
  return TYPE_E_CANTLOADLIBRARY;
}

HRESULT ZephVordaPluginInstance::GetGUID(DWORD kind, GUID* guid) {
  if (!guid) return E_POINTER;
  // The one kind known is the default event interface, by which a container finds the connection
  // point to advise. The id is the one EventPoint reports.
  if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) {
    *guid = GUID_NULL;
    return E_INVALIDARG;
  }
  *guid = zephvorda::kIID_ZephPluginInstanceMSEvents;
  return S_OK;
}

// The query checks that the control itself answers the interface, and its reference is dropped at
// once. It is the internal one, so interfaces that only an outer object has do not count. The
// options are one value for the whole control, not one per interface.
HRESULT ZephVordaPluginInstance::GetInterfaceSafetyOptions(REFIID iid, DWORD* supported, DWORD* enabled) {
  if (!supported || !enabled) return E_POINTER;
  IUnknown* answered = nullptr;
  const HRESULT hr = InternalQueryInterface(iid, reinterpret_cast<void**>(&answered));
  if (FAILED(hr)) {
    *supported = 0;
    *enabled = 0;
    return hr;
  }
  answered->Release();
  *supported = kSafetySupported;
  *enabled = m_safety;
  return S_OK;
}

HRESULT ZephVordaPluginInstance::SetInterfaceSafetyOptions(REFIID iid, DWORD mask, DWORD enabled) {
  // The supported bits are 1 and 2, so the valid masks are exactly 0 to 3; a larger value contains
  // an unknown bit.
  if (mask > kSafetySupported) return E_FAIL;
  IUnknown* answered = nullptr;
  if (FAILED(InternalQueryInterface(iid, reinterpret_cast<void**>(&answered)))) return E_NOINTERFACE;
  answered->Release();
  // Changes just the bits named in the mask. With m_safety at 1, mask 2 and enabled 2 give 3; mask
  // 1 and enabled 0 then give 2.
  m_safety = (m_safety & ~mask) | (enabled & mask);
  return S_OK;
}
