// ZephVordaPluginInstance: the ActiveX control a browser embeds for Vorda and
// rpx documents. Window-only and apartment threaded: it creates its own child
// window when the container activates it in place, which starts the viewer
// core. Pages and scripts see one property, DocumentFile, and one event
// method that the viewer raises through the core.
//
// COM object: created with a count of 1 (use Create), destroyed by its last
// Release on the thread that created it. It may be aggregated: its interfaces
// then count on the outer object, which alone holds the inner unknown.
#pragma once

// windows.h comes first: the COM headers rely on its types.
// clang-format off
#include <windows.h>
// clang-format on
#include <objsafe.h>
#include <ocidl.h>
#include <oleidl.h>

#include <vector>

#include "ZephPluginInstanceMS.h"

// The control's dual interface.
struct ZephVordaPluginInterface : public IDispatch {
  virtual HRESULT STDMETHODCALLTYPE get_DocumentFile(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_DocumentFile(BSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Version(BSTR* value) = 0;
};

class ZephVordaPluginInstance final : public ZephPluginInstanceMS,
                                      public ZephVordaPluginInterface,
                                      public IViewObjectEx,
                                      public IOleInPlaceObjectWindowless,
                                      public IOleInPlaceActiveObject,
                                      public IOleControl,
                                      public IOleObject,
                                      public IPersistStreamInit,
                                      public IPersistPropertyBag,
                                      public IConnectionPointContainer,
                                      public ISpecifyPropertyPages,
                                      public IQuickActivate,
                                      public IPersistStorage,
                                      public IDataObject,
                                      public IProvideClassInfo2,
                                      public IObjectSafety,
                                      public ZephPluginInstanceExtent {
 public:
  enum : DISPID { kDispidDocumentFile = 1, kDispidVersion = 2 };
  enum : DISPID { kDispidEvent = 1 };
  // OLEMISC_RECOMPOSEONRESIZE | CANTLINKINSIDE | INSIDEOUT | ACTIVATEWHENVISIBLE | SETCLIENTSITEFIRST.
  static constexpr DWORD kMiscStatus = 131473;

  // A new control answering `iid` in `out`; `out` null on failure. With an
  // outer object only IID_IUnknown may be asked for (CLASS_E_NOAGGREGATION
  // otherwise), and `out` receives the inner unknown.
  static HRESULT Create(IUnknown* outer, REFIID iid, void** out);
  static HRESULT Create(REFIID iid, void** out) { return Create(nullptr, iid, out); }
  // The stream layout's version word, as the control's property-map
  // persistence writes it.
  static constexpr DWORD kStreamVersion = 0x0C00;
  // The stream a storage keeps the properties in.
  static constexpr const wchar_t* kStorageStream = L"Contents";
  // The largest picture GetData renders, in screen pixels: at most
  // kMaxDataPixels a side and kMaxDataArea in all; a larger extent gets
  // E_FAIL. Making a picture holds at most kDataBytesPerPixel bytes a pixel
  // at once (the off-screen bitmap, the display's drawing surface, the
  // metafile record and the recorder's copy of it), so one request takes at
  // most 64 MiB.
  static constexpr int kMaxDataPixels = 4096;
  static constexpr int kDataBytesPerPixel = 16;
  static constexpr long long kMaxDataArea = 64LL * 1024 * 1024 / kDataBytesPerPixel;
  // Live controls plus server locks; the library may unload at 0.
  static long ModuleLockCount();
  static void LockModule(bool lock);
  // Called when the library unloads.
  static void UnregisterWindowClass();

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // IDispatch (no type library: names are resolved from the control's table)
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* exception, UINT* argError) override;
  // ZephVordaPluginInterface
  HRESULT STDMETHODCALLTYPE get_DocumentFile(BSTR* value) override;
  HRESULT STDMETHODCALLTYPE put_DocumentFile(BSTR value) override;
  HRESULT STDMETHODCALLTYPE get_Version(BSTR* value) override;

  // IViewObjectEx
  HRESULT STDMETHODCALLTYPE Draw(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* device,
                                 HDC targetDevice, HDC draw, LPCRECTL bounds, LPCRECTL wBounds,
                                 BOOL(STDMETHODCALLTYPE* cont)(ULONG_PTR), ULONG_PTR contArg) override;
  HRESULT STDMETHODCALLTYPE GetColorSet(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* device,
                                        HDC targetDevice, LOGPALETTE** colors) override;
  HRESULT STDMETHODCALLTYPE Freeze(DWORD aspect, LONG index, void* aspectInfo, DWORD* freeze) override;
  HRESULT STDMETHODCALLTYPE Unfreeze(DWORD freeze) override;
  HRESULT STDMETHODCALLTYPE SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) override;
  HRESULT STDMETHODCALLTYPE GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) override;
  HRESULT STDMETHODCALLTYPE GetExtent(DWORD aspect, LONG index, DVTARGETDEVICE* device,
                                      LPSIZEL size) override;
  HRESULT STDMETHODCALLTYPE GetRect(DWORD aspect, LPRECTL rect) override;
  HRESULT STDMETHODCALLTYPE GetViewStatus(DWORD* status) override;
  HRESULT STDMETHODCALLTYPE QueryHitPoint(DWORD aspect, LPCRECT bounds, POINT location, LONG closeHint,
                                          DWORD* hitResult) override;
  HRESULT STDMETHODCALLTYPE QueryHitRect(DWORD aspect, LPCRECT bounds, LPCRECT location, LONG closeHint,
                                         DWORD* hitResult) override;
  HRESULT STDMETHODCALLTYPE GetNaturalExtent(DWORD aspect, LONG index, DVTARGETDEVICE* device,
                                             HDC targetDevice, DVEXTENTINFO* info, LPSIZEL size) override;

  // IOleWindow, IOleInPlaceObject(Windowless), IOleInPlaceActiveObject
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override;
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL enter) override;
  // Destroys the window (the viewer session ends, its threads joined while
  // messages flow) and tells the site. A call made while one is under way
  // answers S_OK at once: the first one finishes the work.
  HRESULT STDMETHODCALLTYPE InPlaceDeactivate() override;
  HRESULT STDMETHODCALLTYPE UIDeactivate() override;
  HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT position, LPCRECT clip) override;
  HRESULT STDMETHODCALLTYPE ReactivateAndUndo() override;
  HRESULT STDMETHODCALLTYPE OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam,
                                            LRESULT* result) override;
  HRESULT STDMETHODCALLTYPE GetDropTarget(IDropTarget** target) override;
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG message) override;
  HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(BOOL activate) override;
  HRESULT STDMETHODCALLTYPE OnDocWindowActivate(BOOL activate) override;
  HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT border, IOleInPlaceUIWindow* window, BOOL frame) override;
  HRESULT STDMETHODCALLTYPE EnableModeless(BOOL enable) override;

  // IOleControl
  HRESULT STDMETHODCALLTYPE GetControlInfo(CONTROLINFO* info) override;
  HRESULT STDMETHODCALLTYPE OnMnemonic(MSG* message) override;
  HRESULT STDMETHODCALLTYPE OnAmbientPropertyChange(DISPID id) override;
  HRESULT STDMETHODCALLTYPE FreezeEvents(BOOL freeze) override;

  // IOleObject
  HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* site) override;
  HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** site) override;
  HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR application, LPCOLESTR object) override;
  HRESULT STDMETHODCALLTYPE Close(DWORD saveOption) override;
  HRESULT STDMETHODCALLTYPE SetMoniker(DWORD which, IMoniker* moniker) override;
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) override;
  HRESULT STDMETHODCALLTYPE InitFromData(IDataObject* data, BOOL creation, DWORD reserved) override;
  HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD reserved, IDataObject** data) override;
  // The activating verbs answer E_UNEXPECTED while a deactivation or a
  // session's teardown is under way (the container's call arrives through
  // the messages they dispatch); nothing is activated then.
  HRESULT STDMETHODCALLTYPE DoVerb(LONG verb, LPMSG message, IOleClientSite* site, LONG index, HWND parent,
                                   LPCRECT position) override;
  HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB** verbs) override;
  HRESULT STDMETHODCALLTYPE Update() override;
  HRESULT STDMETHODCALLTYPE IsUpToDate() override;
  HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID* id) override;
  HRESULT STDMETHODCALLTYPE GetUserType(DWORD form, LPOLESTR* type) override;
  HRESULT STDMETHODCALLTYPE SetExtent(DWORD aspect, SIZEL* size) override;
  HRESULT STDMETHODCALLTYPE GetExtent(DWORD aspect, SIZEL* size) override;
  HRESULT STDMETHODCALLTYPE Advise(IAdviseSink* sink, DWORD* connection) override;
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD connection) override;
  HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA** advise) override;
  HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD aspect, DWORD* status) override;
  HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE* palette) override;

  // IPersist, IPersistStreamInit, IPersistPropertyBag, IPersistStorage
  HRESULT STDMETHODCALLTYPE GetClassID(CLSID* id) override;
  HRESULT STDMETHODCALLTYPE IsDirty() override;
  HRESULT STDMETHODCALLTYPE Load(LPSTREAM stream) override;
  HRESULT STDMETHODCALLTYPE Save(LPSTREAM stream, BOOL clearDirty) override;
  HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER* size) override;
  HRESULT STDMETHODCALLTYPE InitNew() override;
  HRESULT STDMETHODCALLTYPE Load(IPropertyBag* bag, IErrorLog* log) override;
  HRESULT STDMETHODCALLTYPE Save(IPropertyBag* bag, BOOL clearDirty, BOOL saveAll) override;
  HRESULT STDMETHODCALLTYPE InitNew(IStorage* storage) override;
  HRESULT STDMETHODCALLTYPE Load(IStorage* storage) override;
  HRESULT STDMETHODCALLTYPE Save(IStorage* storage, BOOL sameAsLoad) override;
  HRESULT STDMETHODCALLTYPE SaveCompleted(IStorage* storage) override;
  HRESULT STDMETHODCALLTYPE HandsOffStorage() override;

  // IConnectionPointContainer
  HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** points) override;
  HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

  // ISpecifyPropertyPages
  HRESULT STDMETHODCALLTYPE GetPages(CAUUID* pages) override;

  // IQuickActivate
  HRESULT STDMETHODCALLTYPE QuickActivate(QACONTAINER* container, QACONTROL* control) override;
  HRESULT STDMETHODCALLTYPE SetContentExtent(LPSIZEL size) override;
  HRESULT STDMETHODCALLTYPE GetContentExtent(LPSIZEL size) override;

  // IDataObject. GetData: E_FAIL when the extent in screen pixels is not
  // within 1 to kMaxDataPixels per side and kMaxDataArea in all.
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override;
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override;
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override;
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override;
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink,
                                    DWORD* connection) override;
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD connection) override;
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA** advise) override;

  // IProvideClassInfo2
  HRESULT STDMETHODCALLTYPE GetClassInfo(ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetGUID(DWORD kind, GUID* guid) override;

  // IObjectSafety
  HRESULT STDMETHODCALLTYPE GetInterfaceSafetyOptions(REFIID iid, DWORD* supported, DWORD* enabled) override;
  HRESULT STDMETHODCALLTYPE SetInterfaceSafetyOptions(REFIID iid, DWORD mask, DWORD enabled) override;

  // Hooks of the core that need the event connection point, and the viewer's
  // command line.
  HRESULT GetEventListenersCount(int& count) override;
  HRESULT ThrowEvent(const ZephPluginString& name, const ZephPluginString& data, IDispatch* first,
                     IDispatch* second) override;
  HRESULT GetViewerCommandLine(ZephPluginString& commandLine, ZephPluginStringMap& environment) override;
  void StartHook() override;
  // The extent in HIMETRIC: the window paints at it.
  SIZEL GetPaintExtent() const override { return m_extent; }

 private:
  class EventPoint;
  class InnerUnknown final : public IUnknown {
   public:
    explicit InnerUnknown(ZephVordaPluginInstance* owner) : m_owner(owner) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

   private:
    ZephVordaPluginInstance* m_owner;
  };

  ZephVordaPluginInstance();
  // The object's own identity and count, whatever the aggregation.
  HRESULT InternalQueryInterface(REFIID iid, void** out);
  ULONG InternalAddRef();
  ULONG InternalRelease();
  // Whether `format` asks for what GetData renders (a metafile picture of
  // the content); the failure code otherwise.
  static HRESULT CheckFormat(const FORMATETC* format);
  ~ZephVordaPluginInstance() override;

  HRESULT ActivateInPlace();
  void OnWindowCreated();
  // The container URL from the client site's moniker, when it has one.
  void ReadContainerUrl();
  // S_OK when a running-object-table entry named "!HalvornVeridane.Pellix"
  // took the URL; S_FALSE when there is no such entry.
  HRESULT PassToWebBridge(const ZephPluginString& value);
  HRESULT AdviseSink(IUnknown* sink, DWORD* cookie);
  HRESULT UnadviseSink(DWORD cookie);
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  ULONG m_refCount;
  // The controlling unknown: the outer object when aggregated, null otherwise.
  IUnknown* m_outer;
  InnerUnknown m_inner;
  SIZEL m_extent;
  bool m_dirty;
  DWORD m_safety;
  HWND m_hwnd;
  // Set while InPlaceDeactivate or the destructor takes the window down.
  bool m_deactivating;
  IOleClientSite* m_clientSite;
  IOleInPlaceSite* m_inPlaceSite;
  IOleAdviseHolder* m_adviseHolder;
  IAdviseSink* m_viewSink;
  IDataAdviseHolder* m_dataAdviseHolder;
  DWORD m_viewAspects;
  DWORD m_viewFlags;
  // The event sinks: 0 slots before the first advise, then 4, doubled when
  // full; an unadvised slot is null. A cookie is the slot index + 1.
  std::vector<IDispatch*> m_sinks;
  EventPoint* m_eventPoint;
};
