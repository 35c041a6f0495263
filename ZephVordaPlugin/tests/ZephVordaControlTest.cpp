// The ActiveX host: the library's entry points and registration, the control
// through its COM interfaces in a fake container (client site, property bag,
// event sink), and the control's hooks of the viewer core.
#include <gtest/gtest.h>
#include <objbase.h>
#include <objsafe.h>
#include <ocidl.h>
#include <olectl.h>
#include <urlmon.h>
#include <wininet.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ZephPluginInstanceHttp.h"
#include "ZephPluginInstanceHttpRelay.h"
#include "ZephPluginMemoryBuffer.h"
#include "ZephPluginStringMap.h"
#include "ZephTestStream.h"
#include "ZephTestSupport.h"
#include "ZephVordaDocumentCases.h"
#include "ZephVordaPixelCanvas.h"
#include "ZephVordaPluginIds.h"
#include "ZephVordaPluginInstance.h"
#include "ZephVordaTestInstance.h"
#include "ZephVordaViewerReport.h"

namespace {

using zephtest::BinFolder;
using zephtest::PumpUntil;

// StringFromGUID2 writes the braced form, 38 characters and a terminator, so 64 is ample. The
// braces matter: the text is used as it stands both as a registry key name under CLSID or AppID
// and as the expected value of keys that refer to a class.
std::wstring GuidText(const GUID& id) {
  wchar_t text[64] = {};
  StringFromGUID2(id, text, 64);
  return text;
}

// The default or named value of a key under the classes root; "<missing>" when
// the key or value is absent.
std::wstring ClassesValue(const std::wstring& path, const wchar_t* name = nullptr) {
  // The size goes in and comes back in bytes, not characters. A value of another kind, such as a
  // number, or one too long for the 1024 characters also fails the call and so reads as
  // "<missing>"; a test that compares against a real text then fails with that word in its
  // message.
  wchar_t data[1024] = {};
  DWORD size = sizeof(data);
  if (RegGetValueW(HKEY_CLASSES_ROOT, path.c_str(), name, RRF_RT_REG_SZ, nullptr, data, &size) !=
      ERROR_SUCCESS) {
    return L"<missing>";
  }
  return data;
}

// Any failure to open counts as absence, a refused access included. The handle is closed at once:
// a key that is still open while it is deleted lives on until its last handle goes, which would
// blur the checks made after unregistration.
bool ClassesKeyExists(const std::wstring& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// Registers `commandLine` as the viewer's local server (per machine, which is
// what Wine's class lookup sees), REG_EXPAND_SZ.
void RegisterViewer(const std::wstring& commandLine) {
  const std::wstring path =
      L"Software\\Classes\\CLSID\\" + GuidText(zephvorda::kCLSID_VordaViewer) + L"\\LocalServer32";
  HKEY key = nullptr;
  // A failed ASSERT leaves this helper alone, not the test that called it, so the caller runs on
  // without a registered viewer and fails later at the viewer's start or command line.
  ASSERT_EQ(
      RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
      ERROR_SUCCESS);
  // The value without a name is the key's default value. Its size is in bytes and must include the
  // terminator: 10 characters are stored as (10 + 1) * 2 = 22 bytes. As REG_EXPAND_SZ the text
  // keeps its %NAME% parts, and whoever reads the registration expands them against its own
  // environment.
  ASSERT_EQ(RegSetValueExW(key, nullptr, 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(commandLine.c_str()),
                           static_cast<DWORD>((commandLine.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

// Deletes the class key with everything below it, not just LocalServer32. The result is ignored on
// purpose, since the fixtures call this at the end of each test, whether or not that test
// registered a viewer.
void UnregisterViewer() {
  RegDeleteTreeW(HKEY_LOCAL_MACHINE,
                 (L"Software\\Classes\\CLSID\\" + GuidText(zephvorda::kCLSID_VordaViewer)).c_str());
}

// Owns one reference and releases it at the end of the scope. It has no copy handling, so a copy
// would release the same reference twice: hand it on by reference or as the raw p. Code that
// releases p by hand must set it to null afterwards, as several tests do before they check a
// count.
template <typename T>
struct ComPtr {
  T* p = nullptr;
  ~ComPtr() {
    if (p) p->Release();
  }
  // Gives the address for calls that take void**, such as QueryInterface; put2 does the same for
  // calls that take a typed pointer. Neither releases what p already holds, so both are meant for
  // an empty pointer.
  void** put() { return reinterpret_cast<void**>(&p); }
  T** put2() { return &p; }
  T* operator->() const { return p; }
};

// A page's parameters.
class PropertyBag final : public IPropertyBag {
 public:
  // What Read hands to the control; the tests fill it through PutString and PutUI4. The other map,
  // written, takes what the control passes to Write. Both own their variants, strings included,
  // and the destructor clears them, so pointers into them are good for as long as the bag lives.
  std::map<std::wstring, VARIANT> values;
  std::map<std::wstring, VARIANT> written;
  ~PropertyBag() {
    for (auto& [name, value] : values) VariantClear(&value);
    for (auto& [name, value] : written) VariantClear(&value);
  }
  void PutString(const wchar_t* name, const wchar_t* text) {
    VARIANT value;
    value.vt = VT_BSTR;
    value.bstrVal = SysAllocString(text);
    values[name] = value;
  }
  // The number is unsigned, so a negative extent has to be cast by the caller: -1 travels as
  // 0xFFFFFFFF, which is how the test of tiny extents passes it.
  void PutUI4(const wchar_t* name, ULONG number) {
    VARIANT value;
    value.vt = VT_UI4;
    value.ulVal = number;
    values[name] = value;
  }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IPropertyBag)) return E_NOINTERFACE;
    *out = this;
    return S_OK;
  }
  // The counts are constants because the bag lives on the test's stack and ends with its scope.
  // For the same reason QueryInterface hands out the pointer without counting. A reference kept by
  // the control past that scope would dangle, so the bag has to outlive the calls it is passed to.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  // As a browser does: the value in the type asked for, converted if need be.
  HRESULT STDMETHODCALLTYPE Read(LPCOLESTR name, VARIANT* value, IErrorLog*) override {
    // The map compares names exactly, letter case included, so a parameter is found when the
    // control asks for "_cx" or "DocumentFile" in just that spelling. A name that was not put into
    // the bag answers E_INVALIDARG and leaves the caller's variant as it was.
    auto found = values.find(name);
    if (found == values.end()) return E_INVALIDARG;
    // The wanted type has to be read before VariantInit, which resets it to VT_EMPTY. With
    // VT_EMPTY the value is copied in its own type; otherwise it is converted. Asking for VT_UI4
    // where the bag holds the text "not a number" makes the conversion fail, and that error is the
    // answer.
    const VARTYPE wanted = value->vt;
    VariantInit(value);
    if (wanted == VT_EMPTY) return VariantCopy(value, &found->second);
    return VariantChangeType(value, &found->second, 0, wanted);
  }
  HRESULT STDMETHODCALLTYPE Write(LPCOLESTR name, VARIANT* value) override {
    VARIANT copy;
    // VariantCopy first clears its destination, so the local has to be initialised before the
    // call. The copy duplicates the string, which lets the saved value outlive the one the control
    // passed in.
    VariantInit(&copy);
    VariantCopy(&copy, value);
    written[name] = copy;
    return S_OK;
  }
};

// The container: a client site that is also the in-place site, a page window,
// and the page's URL as the container moniker (none when empty).
class Site final : public IOleClientSite, public IOleInPlaceSite {
 public:
  // Where the container places the control's window.
  RECT placement{10, 20, 330, 260};
  // Every Site registers the window class again. After the first one the registration fails
  // because the class exists, which is harmless: the window is created by class name. The page
  // starts hidden, and tests that need painting show it first.
  explicit Site(std::wstring pageUrl) : m_pageUrl(std::move(pageUrl)) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZephVordaControlTestPage";
    RegisterClassW(&wc);
    page = CreateWindowExW(0, wc.lpszClassName, L"page", WS_OVERLAPPEDWINDOW, 0, 0, 500, 400, nullptr,
                           nullptr, wc.hInstance, nullptr);
  }
  ~Site() {
    // A test or the window procedure may have ended the page window before, so the handle is
    // checked. Destroying the page also destroys child windows still in it, which is why tests
    // deactivate the control while the site is alive.
    if (IsWindow(page)) DestroyWindow(page);
  }
  HWND page = nullptr;
  int activated = 0;
  int deactivated = 0;
  // Run when the control reports its in-place deactivation.
  std::function<void()> onDeactivate;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    *out = nullptr;
    // The two interface bases lie at different addresses within the object, so each answer needs
    // its own cast before it is stored as void*. IUnknown goes through IOleClientSite whichever
    // base was asked, which keeps one identity for the site.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleClientSite)) {
      *out = static_cast<IOleClientSite*>(this);
    } else if (IsEqualIID(iid, IID_IOleInPlaceSite) || IsEqualIID(iid, IID_IOleWindow)) {
      *out = static_cast<IOleInPlaceSite*>(this);
    } else {
      return E_NOINTERFACE;
    }
    return S_OK;
  }
  // Constant counts, as the site lives on the test's stack. Where the control outlives the site,
  // as in the hook tests, it has to be told to let go with SetClientSite(nullptr) before the scope
  // ends. Elsewhere the site is declared before the control and so is destroyed after it.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE SaveObject() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) override {
    *moniker = nullptr;
    // An empty page URL stands for a container that cannot name itself. With a URL, the two
    // expectations below fix how the control must ask: a moniker for temporary use, and the
    // container's moniker rather than the object's own.
    if (m_pageUrl.empty()) return E_NOTIMPL;
    EXPECT_EQ(assign, static_cast<DWORD>(OLEGETMONIKER_TEMPFORUSER));
    EXPECT_EQ(which, static_cast<DWORD>(OLEWHICHMK_CONTAINER));
    return CreateURLMoniker(nullptr, m_pageUrl.c_str(), moniker);
  }
  HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** container) override {
    *container = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
    *window = page;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override {
    // The count lets a test tell a refused activation from a real one: a second activation that is
    // refused leaves it at 1, and an accepted one brings it to 2.
    ++activated;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnUIActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                             LPRECT position, LPRECT clip, LPOLEINPLACEFRAMEINFO) override {
    *frame = nullptr;
    *document = nullptr;
    *position = placement;
    // No frame and no document window are offered, only a position and a clip. The clip is the 500
    // by 400 page, and the default placement lies wholly inside it, so the control's window comes
    // out at 330 - 10 = 320 by 260 - 20 = 240 pixels.
    SetRect(clip, 0, 0, 500, 400);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Scroll(SIZE) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override {
    // The count goes up before the handler runs, so a handler that calls back into the control
    // sees the deactivation as reported. At that moment the control is still inside its own
    // InPlaceDeactivate, and this is the place from which one test tries to activate it again.
    ++deactivated;
    if (onDeactivate) onDeactivate();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DiscardUndoState() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT) override { return S_OK; }

 private:
  std::wstring m_pageUrl;
};

// An event sink recording every call with its arguments in call order.
class EventSink final : public IDispatch {
 public:
  // The strings are copies and stay readable for the sink's life. The two object pointers are
  // stored without a reference: they are good for comparing addresses, but a handler that wants to
  // use an object after the event has to add its own reference while the event runs.
  struct Call {
    DISPID id;
    LCID locale;
    WORD flags;
    std::vector<std::wstring> strings;  // array elements 3 and 2 (name, data)
    IDispatch* first;
    IDispatch* second;
  };
  std::vector<Call> calls;
  HRESULT answer = S_OK;
  // Starts at 1 for the test itself. Since the sink is a local that no count deletes, a value of 1
  // at the end proves that the control gave back each reference it took through Advise.
  LONG refs = 1;
  // The page's handler, run after the call is recorded.
  std::function<void()> onEvent;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch)) return E_NOINTERFACE;
    *out = this;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID locale, WORD flags, DISPPARAMS* params, VARIANT*,
                                   EXCEPINFO*, UINT*) override {
    Call call{id, locale, flags, {}, nullptr, nullptr};
    // The expectation reports a wrong count but does not stop the call, so the test below guards
    // the indexing: with fewer than four arguments the call is still recorded, with no strings and
    // null objects.
    EXPECT_EQ(params->cArgs, 4u);
    if (params->cArgs == 4) {
      // COM passes arguments in reverse, so the first argument is the last element. For an event
      // (name, data, object1, object2) element 3 holds the name, 2 the data, 1 the first object
      // and 0 the second.
      EXPECT_EQ(params->rgvarg[3].vt, VT_BSTR);
      EXPECT_EQ(params->rgvarg[2].vt, VT_BSTR);
      EXPECT_EQ(params->rgvarg[1].vt, VT_DISPATCH);
      EXPECT_EQ(params->rgvarg[0].vt, VT_DISPATCH);
      call.strings = {params->rgvarg[3].bstrVal, params->rgvarg[2].bstrVal};
      call.first = params->rgvarg[1].pdispVal;
      call.second = params->rgvarg[0].pdispVal;
    }
    // Recorded before the handler runs, so that a handler can look at calls.back() for the event
    // it is handling. The handler may remove the control or activate it again, and the sink's
    // answer is returned after that.
    calls.push_back(call);
    if (onEvent) onEvent();
    return answer;
  }
};

// An object that aggregates the control: its own identity and count, every
// other interface from the inner object.
class Outer final : public IUnknown {
 public:
  LONG refs = 1;
  IUnknown* inner = nullptr;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    *out = nullptr;
    // Answering IUnknown with the outer object is what makes aggregation visible: whichever
    // interface of the control is asked for its identity, it must lead back here. Handing this
    // request to the inner object would give the pair two identities.
    if (IsEqualIID(iid, IID_IUnknown)) {
      *out = this;
      AddRef();
      return S_OK;
    }
    // The inner object counts the returned interface on this outer object, so no AddRef belongs
    // here. Until CreateInstance has filled in inner, a request for another interface is refused
    // instead of following a null pointer.
    return inner ? inner->QueryInterface(iid, out) : E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
};

// A container's view of data changes.
class DataSink final : public IAdviseSink {
 public:
  // Starts at 1 for the test's own hold and deletes nothing. The test of the data object compares
  // it with 1 after DUnadvise to see that the advise connection kept no reference. The
  // notifications themselves are ignored.
  LONG refs = 1;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IAdviseSink)) return E_NOINTERFACE;
    *out = this;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  void STDMETHODCALLTYPE OnDataChange(FORMATETC*, STGMEDIUM*) override {}
  void STDMETHODCALLTYPE OnViewChange(DWORD, LONG) override {}
  void STDMETHODCALLTYPE OnRename(IMoniker*) override {}
  void STDMETHODCALLTYPE OnSave() override {}
  void STDMETHODCALLTYPE OnClose() override {}
};

// A read-only stream over bytes that hands out at most `most` bytes per
// Read, as IStream allows.
class TricklingStream final : public zephtest::TestStream {
 public:
  TricklingStream(std::string bytes, ULONG most) : m_bytes(std::move(bytes)), m_most(most) {}
  HRESULT STDMETHODCALLTYPE Read(void* into, ULONG count, ULONG* read) override {
    const size_t left = m_bytes.size() - m_at;
    // The least of three limits: what was asked for, what is left, and the most per call. Asked
    // for 4 bytes with 10 left and 3 at most, it gives 3; with 1 left it gives 1; at the end it
    // gives 0.
    const ULONG give = static_cast<ULONG>(std::min<size_t>({count, left, m_most}));
    std::memcpy(into, m_bytes.data() + m_at, give);
    m_at += give;
    if (read) *read = give;
    // S_FALSE marks any short read, not just the end of the data. A loader that took it for the
    // end, or took a success code to mean a full buffer, would fail on this stream; it has to go
    // by the number of bytes and ask again.
    return give < count ? S_FALSE : S_OK;
  }

 private:
  std::string m_bytes;
  size_t m_at = 0;
  ULONG m_most;
};

using vordatest::PixelCanvas;

constexpr DWORD kWhite = 0xFFFFFF;
// A colour no display draws.
constexpr DWORD kUnpainted = 0x13579B;

// The picture a Windows metafile carries in its device-independent bitmap
// record (META_STRETCHDIB), read from the record's own bytes: empty pixels
// when there is no such record or when its pixels do not lie within it.
struct MetafileBitmap {
  LONG width = 0, height = 0;
  WORD bitCount = 0;
  DWORD sizeImage = 0;
  size_t recordBytes = 0;     // the record's size, header and pixels
  std::vector<DWORD> pixels;  // 32-bit pixels, bottom-up, when whole
};
MetafileBitmap ReadMetafileBitmap(HMETAFILE metafile) {
  MetafileBitmap found;
  // With no buffer the call returns the size needed. A size of 0 means the handle gave nothing,
  // and a second call that copies a different number of bytes is treated the same way: the result
  // stays empty.
  const UINT size = GetMetaFileBitsEx(metafile, 0, nullptr);
  std::vector<unsigned char> bytes(size);
  if (size == 0 || GetMetaFileBitsEx(metafile, size, bytes.data()) != size) return found;
  constexpr WORD kStretchDib = 0x0F43;
  // The header's size is in 16-bit words; each record starts with its own
  // size in words (32-bit) and its function (16-bit).
  size_t at = (bytes.size() >= 4 ? *reinterpret_cast<const WORD*>(&bytes[2]) : 0) * size_t{2};
  // Six bytes hold a record's size and function, the least that can be read here. A standard
  // header of 9 words puts the first record at byte 18. If the data is too short for a header, the
  // walk starts at 0 and ends at once or at the first record that does not fit.
  while (at + 6 <= bytes.size()) {
    const size_t recordBytes = size_t{*reinterpret_cast<const DWORD*>(&bytes[at])} * 2;
    const WORD function = *reinterpret_cast<const WORD*>(&bytes[at + 4]);
    // A record has at least 3 words, so anything below 6 bytes is not one, and a size of 0 would
    // keep the loop on the same spot for ever. A record that claims to go past the end stops the
    // walk before its contents are read.
    if (recordBytes < 6 || at + recordBytes > bytes.size()) break;
    // Raster operation (32-bit), usage and eight coordinates (16-bit each),
    // then the bitmap's header and its pixels.
    constexpr size_t kInfoAt = 6 + 4 + 2 + 8 * 2;
    // The bitmap header starts 6 + 4 + 2 + 16 = 28 bytes into the record. The record must also
    // hold the 40 bytes of the header itself before it is copied out; a shorter one is stepped
    // over like any other record.
    if (function == kStretchDib && recordBytes >= kInfoAt + sizeof(BITMAPINFOHEADER)) {
      BITMAPINFOHEADER header;
      // Records are aligned to 16-bit words only, so the header is copied into a proper structure
      // rather than read through a pointer to it.
      std::memcpy(&header, &bytes[at + kInfoAt], sizeof(header));
      found.width = header.biWidth;
      found.height = header.biHeight;
      found.bitCount = header.biBitCount;
      found.sizeImage = header.biSizeImage;
      found.recordBytes = recordBytes;
      const size_t pixelsAt = kInfoAt + header.biSize;
      // Both factors are widened to size_t so that the product cannot wrap in 32 bits. A negative
      // height, as a top-down bitmap has, counts as 0, which leaves the pixels empty: this reader
      // accepts bottom-up rows alone. A picture of 192 by 96 needs 192 * 96 * 4 = 73,728 bytes.
      const size_t pixelBytes = size_t{4} * static_cast<size_t>(std::max<LONG>(0, header.biWidth)) *
                                static_cast<size_t>(std::max<LONG>(0, header.biHeight));
      // Pixels are taken only when they lie wholly inside the record. That is the point of reading
      // the bytes by hand: a picture whose header promises more than was recorded shows up here as
      // an empty vector.
      if (header.biBitCount == 32 && pixelBytes > 0 && pixelsAt + pixelBytes <= recordBytes) {
        found.pixels.resize(pixelBytes / 4);
        std::memcpy(found.pixels.data(), &bytes[at + pixelsAt], pixelBytes);
      }
      // The first bitmap record decides, even if its pixels were not whole. The header fields are
      // filled in by then, so the caller can report the record's size next to the missing pixels.
      return found;
    }
    at += recordBytes;
  }
  return found;
}

// The bytes of the control's stream as its property-map persistence lays
// them out: version word, then _cx and _cy as VT_UI4 variants and
// DocumentFile as a VT_BSTR variant (byte length with the terminator, then
// the characters and the terminator; 0 and nothing for a null string).
std::string StreamBytes(DWORD version, ULONG cx, ULONG cy, const wchar_t* document) {
  // The size follows from the layout: 4 bytes of version, twice 2 + 4 for the numbers, then 2 + 4
  // for the string's type and length make 22 bytes without a document. With "x.rpx", five
  // characters and a terminator, 12 more bytes follow, 34 in all. Tests that damage a stream rely
  // on these offsets.
  std::string bytes;
  auto put = [&bytes](const void* data, size_t size) { bytes.append(static_cast<const char*>(data), size); };
  put(&version, 4);
  const VARTYPE ui4 = VT_UI4;
  const VARTYPE bstr = VT_BSTR;
  put(&ui4, 2);
  put(&cx, 4);
  put(&ui4, 2);
  put(&cy, 4);
  put(&bstr, 2);
  // The length counts bytes and includes the terminator, so it is even and at least 2 for any real
  // string, an empty one included. A length of 0 is therefore free to stand for a null string.
  const ULONG length = document ? static_cast<ULONG>((wcslen(document) + 1) * sizeof(wchar_t)) : 0;
  put(&length, 4);
  if (document) put(document, length);
  return bytes;
}

// The caller gets the one reference and has to release it; the tests place it straight into a
// ComPtr. The memory behind the stream is freed with its last release. Null means the stream could
// not be made, which the callers assert against.
IStream* StreamOver(const std::string& bytes) {
  IStream* stream = nullptr;
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) return nullptr;
  stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr);
  LARGE_INTEGER start{};
  // Writing leaves the position at the end. Without the way back to the start, the control's Load
  // would find nothing to read.
  stream->Seek(start, STREAM_SEEK_SET, nullptr);
  return stream;
}

// Reads the whole stream from its start wherever the position was, and leaves the position at the
// end, so a caller that wants to load from the same stream afterwards has to seek first.
std::string StreamContent(IStream* stream) {
  STATSTG stat{};
  // STATFLAG_NONAME keeps Stat from allocating a name that would have to be freed here.
  if (FAILED(stream->Stat(&stat, STATFLAG_NONAME))) return "";
  std::string bytes(static_cast<size_t>(stat.cbSize.QuadPart), '\0');
  LARGE_INTEGER start{};
  stream->Seek(start, STREAM_SEEK_SET, nullptr);
  ULONG read = 0;
  stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
  bytes.resize(read);
  return bytes;
}

// The page's view of the control's DocumentFile as its property bag saves it.
std::wstring SavedDocument(IUnknown* control) {
  // Goes through Save because it shows the stored text without needing a page: DocumentFile as a
  // property answers the resolved address, while this is the text as it was loaded. "?" marks a
  // failed call and so differs from the empty text of a control without a document.
  ComPtr<IPersistPropertyBag> persist;
  if (FAILED(control->QueryInterface(IID_IPersistPropertyBag, persist.put()))) return L"?";
  PropertyBag saved;
  // The first flag is FALSE so that looking at the document does not mark the control as saved;
  // the second asks for all properties, not just the changed ones.
  if (FAILED(persist->Save(&saved, FALSE, TRUE))) return L"?";
  const VARIANT& value = saved.written[L"DocumentFile"];
  return value.vt == VT_BSTR && value.bstrVal ? value.bstrVal : L"";
}

// The starting values -1 and -1 come back when the interface is missing or GetExtent writes
// nothing. No test expects them, so such a failure shows as a wrong extent.
SIZEL ExtentOf(IUnknown* control) {
  ComPtr<IOleObject> object;
  SIZEL extent{-1, -1};
  if (SUCCEEDED(control->QueryInterface(IID_IOleObject, object.put()))) {
    object->GetExtent(DVASPECT_CONTENT, &extent);
  }
  return extent;
}

// The HIMETRIC extent that makes exactly `width` by `height` pixels on this
// screen.
SIZEL HimetricOfPixels(int width, int height) {
  HDC screen = GetDC(nullptr);
  const int ppiX = GetDeviceCaps(screen, LOGPIXELSX);
  const int ppiY = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  // Rounds up, since rounding down could lose a pixel on the way back. At 96 pixels per inch, 64
  // pixels give (162,560 + 95) / 96 = 1694, and 1694 * 96 / 2540 is 64.02, which rounds to 64
  // again. The 64-bit constant keeps the product from overflowing.
  const auto himetric = [](int pixels, int ppi) {
    return static_cast<LONG>((pixels * 2540LL + ppi - 1) / ppi);
  };
  return {himetric(width, ppiX), himetric(height, ppiY)};
}

// The library loaded and registered as a browser finds it.
class ZephVordaControlTest : public testing::Test {
 protected:
  // The library is loaded by name and registers itself anew for each test, so CoCreateInstance
  // later finds the class through the registry as a browser would. A failed ASSERT here skips the
  // test's body, but TearDown still runs.
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    m_library = LoadLibraryW(L"ZephVordaPlugin.dll");
    ASSERT_NE(m_library, nullptr);
    Export(m_register, "DllRegisterServer");
    Export(m_unregister, "DllUnregisterServer");
    Export(m_getClassObject, "DllGetClassObject");
    Export(m_canUnload, "DllCanUnloadNow");
    ASSERT_TRUE(m_register && m_unregister && m_getClassObject && m_canUnload);
    ASSERT_EQ(m_register(), S_OK);
  }
  void TearDown() override {
    // SetUp may have stopped before the exports were found, hence the check. The registration is
    // removed before the thread leaves COM, and the viewer's key goes too, so the next test starts
    // with neither in the registry.
    if (m_unregister) m_unregister();
    UnregisterViewer();
    zephtest::EndThreadCOM();
  }

  template <typename T>
  void Export(T& to, const char* name) {
    // GetProcAddress returns a generic function pointer; the step through void* turns it into the
    // exact type without a warning about unrelated function types. A missing export becomes null,
    // and SetUp tests all four at once.
    to = reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(m_library, name)));
  }

  // A new control from the registered class.
  void Create(ComPtr<IUnknown>& control) {
    // Works only while the library is registered, as COM looks the class up in the registry. The
    // caller receives the sole reference, so the control ends with the ComPtr unless something
    // else still holds it.
    ASSERT_EQ(CoCreateInstance(zephvorda::kCLSID_ZephVordaPluginInstance, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IUnknown, control.put()),
              S_OK);
  }

  // Loads the page parameters, activates the control in place in `site`.
  void Activate(IUnknown* control, PropertyBag* bag, Site& site) {
    ComPtr<IOleObject> object;
    ASSERT_EQ(control->QueryInterface(IID_IOleObject, object.put()), S_OK);
    // The site comes first because the control resolves DocumentFile against the page's address,
    // which it can learn from the site alone. The parameters are loaded next and the verb comes
    // last, as activation is what makes the control act on them.
    ASSERT_EQ(object->SetClientSite(&site), S_OK);
    ComPtr<IPersistPropertyBag> persist;
    ASSERT_EQ(control->QueryInterface(IID_IPersistPropertyBag, persist.put()), S_OK);
    // No bag means a control without parameters: InitNew puts it into its default state instead of
    // Load. The full-page and script tests use this way, where the document comes from the page's
    // URL or from a later assignment.
    if (bag) {
      ASSERT_EQ(persist->Load(bag, nullptr), S_OK);
    } else {
      ASSERT_EQ(persist->InitNew(), S_OK);
    }
    ASSERT_EQ(object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &site, 0, site.page, nullptr), S_OK);
  }

  // Reads the property through the custom interface. The text alone cannot tell "none yet" from an
  // empty one, so the optional result passes on the HRESULT: the tests expect S_FALSE when no
  // document is set and S_OK once it is resolved. If the interface is missing, the result is left
  // untouched and the text is "?".
  static std::wstring DocumentFile(IUnknown* control, HRESULT* result = nullptr) {
    ComPtr<ZephVordaPluginInterface> control2;
    if (FAILED(control->QueryInterface(zephvorda::kIID_ZephVordaPluginInterface, control2.put())))
      return L"?";
    BSTR value = nullptr;
    const HRESULT hr = control2->get_DocumentFile(&value);
    if (result) *result = hr;
    // The getter may leave the string null, which is read as empty text. SysFreeString accepts
    // null, so no check is needed before freeing.
    std::wstring text = value ? value : L"";
    SysFreeString(value);
    return text;
  }

  HMODULE m_library = nullptr;
  HRESULT(STDAPICALLTYPE* m_register)() = nullptr;
  HRESULT(STDAPICALLTYPE* m_unregister)() = nullptr;
  HRESULT(STDAPICALLTYPE* m_getClassObject)(REFCLSID, REFIID, void**) = nullptr;
  HRESULT(STDAPICALLTYPE* m_canUnload)() = nullptr;
};

TEST_F(ZephVordaControlTest, RegistrationWritesTheScriptsAndUnregistrationRemovesOnlyItsOwnKeys) {
  const std::wstring clsid = GuidText(zephvorda::kCLSID_ZephVordaPluginInstance);
  const std::wstring appid = GuidText(zephvorda::kAPPID_ZephVordaPlugin);
  wchar_t module[MAX_PATH] = {};
  // The full path is needed because InprocServer32 and ToolboxBitmap32 have to name this very
  // file, wherever the tests were started from.
  GetModuleFileNameW(m_library, module, MAX_PATH);
  // One expected registry value: a null name stands for the key's default value. Expected texts
  // that depend on the class ids or the module path are built at run time from the constants the
  // control itself uses.
  struct Row {
    std::wstring key;
    const wchar_t* name;
    std::wstring expected;
  };
  const std::wstring cls = L"CLSID\\" + clsid;
  const Row rows[] = {
      {L"AppID\\" + appid, nullptr, L"Halvorn Veridane"},
      {L"AppID\\ZephVordaPlugin.dll", nullptr, L"Halvorn Veridane Vorda Plugin"},
      {L"AppID\\ZephVordaPlugin.dll", L"AppID", appid},
      {L"HalvornVeridane.VordaPlugin.1", nullptr, L"Halvorn Veridane Vorda Plugin"},
      {L"HalvornVeridane.VordaPlugin.1\\CLSID", nullptr, clsid},
      {L"HalvornVeridane.VordaPlugin\\CurVer", nullptr, L"HalvornVeridane.VordaPlugin.1"},
      {L"VordaPlugin\\CLSID", nullptr, clsid},
      {cls, nullptr, L"Halvorn Veridane Vorda Plugin"},
      {cls, L"AppID", appid},
      {cls + L"\\ProgID", nullptr, L"HalvornVeridane.VordaPlugin.1"},
      {cls + L"\\VersionIndependentProgID", nullptr, L"HalvornVeridane.VordaPlugin"},
      {cls + L"\\InprocServer32", nullptr, module},
      {cls + L"\\InprocServer32", L"ThreadingModel", L"Apartment"},
      {cls + L"\\ToolboxBitmap32", nullptr, std::wstring(module) + L", 102"},
      {cls + L"\\MiscStatus", nullptr, L"0"},
      {cls + L"\\MiscStatus\\1", nullptr, L"131473"},
      {cls + L"\\TypeLib", nullptr, GuidText(zephvorda::kLIBID_ZephVordaPluginLib)},
      {cls + L"\\Version", nullptr, L"1.0"},
      {L"MIME\\Database\\Content Type\\application/x-vordaplugin", L"CLSID", clsid},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << ZephPluginString(row.key.c_str()).GetUTF8CharPtr());
    EXPECT_EQ(ClassesValue(row.key, row.name), row.expected);
  }
  for (const wchar_t* key : {L"\\Programmable", L"\\Control", L"\\Insertable", L"\\EnableFullPage\\.vorda",
                             L"\\EnableFullPage\\.rpx"}) {
    EXPECT_TRUE(ClassesKeyExists(cls + key)) << ZephPluginString(key).GetUTF8CharPtr();
  }
  // ToolboxBitmap32 was written as the module's path followed by ", 102". This shows that the
  // number leads to a bitmap that is really in the library.
  HBITMAP toolbox = LoadBitmapW(m_library, MAKEINTRESOURCEW(102));
  EXPECT_NE(toolbox, nullptr);
  if (toolbox) DeleteObject(toolbox);
  {
    // The browser's way in: the class from its registration.
    ComPtr<IUnknown> control;
    // The block releases the control before the library is unregistered, so nothing of it is alive
    // when the keys go.
    Create(control);
  }

  ASSERT_EQ(m_unregister(), S_OK);
  // Both the versioned and the plain program names must be gone, along with the class, the AppID
  // entries and the MIME type. TearDown unregisters once more after this test, and the result of
  // that second call is not looked at.
  for (const std::wstring& gone :
       {L"AppID\\" + appid, std::wstring(L"AppID\\ZephVordaPlugin.dll"),
        std::wstring(L"HalvornVeridane.VordaPlugin.1"), std::wstring(L"HalvornVeridane.VordaPlugin"),
        std::wstring(L"VordaPlugin"), cls,
        std::wstring(L"MIME\\Database\\Content Type\\application/x-vordaplugin")}) {
    EXPECT_FALSE(ClassesKeyExists(gone)) << ZephPluginString(gone.c_str()).GetUTF8CharPtr();
  }
  // These parents are shared with all other software on the machine. Deleting one of them along
  // with its entry would break every other registered class, so they have to outlast the
  // unregistration.
  for (const wchar_t* kept : {L"AppID", L"CLSID", L"MIME\\Database\\Content Type"}) {
    EXPECT_TRUE(ClassesKeyExists(kept)) << ZephPluginString(kept).GetUTF8CharPtr();
  }
}

TEST_F(ZephVordaControlTest, ClassObjectServesOnlyTheControlAndTheLibraryUnloadsWhenNothingLives) {
  ComPtr<IClassFactory> factory;
  // There is nowhere to store a result, so the answer is E_POINTER even for the class the library
  // does serve.
  EXPECT_EQ(m_getClassObject(zephvorda::kCLSID_ZephVordaPluginInstance, IID_IClassFactory, nullptr),
            E_POINTER);
  // Starts out as a made-up address so that the check for null after the refusal means something:
  // COM callers may rely on a failed call having cleared their pointer. The same trick is used in
  // other tests here.
  void* other = reinterpret_cast<void*>(1);
  EXPECT_EQ(m_getClassObject(zephvorda::kCLSID_VordaViewer, IID_IClassFactory, &other),
            CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(other, nullptr);
  ASSERT_EQ(m_getClassObject(zephvorda::kCLSID_ZephVordaPluginInstance, IID_IClassFactory, factory.put()),
            S_OK);
  ComPtr<IClassFactory> again;
  ASSERT_EQ(m_getClassObject(zephvorda::kCLSID_ZephVordaPluginInstance, IID_IClassFactory, again.put()),
            S_OK);
  EXPECT_EQ(factory.p, again.p);

  // The two factory pointers above are still held, and yet the library may unload: references to
  // the factory do not count. What keeps it loaded is a living control or a server lock, as the
  // steps below show one at a time.
  EXPECT_EQ(m_canUnload(), S_OK);
  // An aggregating object must ask for the inner unknown.
  IUnknown* outer = reinterpret_cast<IUnknown*>(factory.p);
  void* aggregated = reinterpret_cast<void*>(1);
  EXPECT_EQ(factory->CreateInstance(outer, IID_IOleObject, &aggregated), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(aggregated, nullptr);
  IUnknown* control = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&control)), S_OK);
  EXPECT_EQ(m_canUnload(), S_FALSE);
  // Release returns 0, so the creation left exactly one reference. The very next call finds the
  // library free to unload, which means the count of living objects had gone down before Release
  // returned.
  EXPECT_EQ(control->Release(), 0u);
  EXPECT_EQ(m_canUnload(), S_OK);
  ASSERT_EQ(factory->LockServer(TRUE), S_OK);
  EXPECT_EQ(m_canUnload(), S_FALSE);
  ASSERT_EQ(factory->LockServer(FALSE), S_OK);
  EXPECT_EQ(m_canUnload(), S_OK);
}

TEST_F(ZephVordaControlTest, AnswersEachInterfaceOfItsMapWithOneIdentity) {
  ComPtr<IUnknown> control;
  Create(control);
  // Base interfaces such as IViewObject, IOleWindow and IPersist are listed beside the ones
  // derived from them, since QueryInterface compares ids and knows nothing of C++ inheritance:
  // each base has to be answered by name.
  const IID answered[] = {zephvorda::kIID_ZephVordaPluginInterface,
                          IID_IDispatch,
                          IID_IViewObjectEx,
                          IID_IViewObject2,
                          IID_IViewObject,
                          IID_IOleInPlaceObjectWindowless,
                          IID_IOleInPlaceObject,
                          IID_IOleWindow,
                          IID_IOleInPlaceActiveObject,
                          IID_IOleControl,
                          IID_IOleObject,
                          IID_IPersistStreamInit,
                          IID_IPersistPropertyBag,
                          IID_IPersist,
                          IID_IConnectionPointContainer,
                          IID_ISpecifyPropertyPages,
                          IID_IQuickActivate,
                          IID_IPersistStorage,
                          IID_IDataObject,
                          IID_IProvideClassInfo,
                          IID_IProvideClassInfo2,
                          IID_IObjectSafety};
  for (const IID& iid : answered) {
    SCOPED_TRACE(testing::Message() << ZephPluginString(GuidText(iid).c_str()).GetUTF8CharPtr());
    // COM decides whether two pointers mean the same object by comparing what they answer for
    // IUnknown. Both pointers are declared inside the loop, so each round gives its references
    // back before the next begins.
    ComPtr<IUnknown> asked;
    ASSERT_EQ(control->QueryInterface(iid, asked.put()), S_OK);
    ComPtr<IUnknown> identity;
    ASSERT_EQ(asked->QueryInterface(IID_IUnknown, identity.put()), S_OK);
    EXPECT_EQ(identity.p, control.p);
  }
  for (const IID& iid : {IID_IOleCache, IID_IPersistFile, IID_IClassFactory}) {
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(control->QueryInterface(iid, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
  }
}

TEST_F(ZephVordaControlTest, PropertyBagTakesThePageParametersAsTheyAre) {
  ComPtr<IUnknown> control;
  Create(control);
  ComPtr<IPersistPropertyBag> persist;
  ASSERT_EQ(control->QueryInterface(IID_IPersistPropertyBag, persist.put()), S_OK);
  ComPtr<IOleObject> object;
  ASSERT_EQ(control->QueryInterface(IID_IOleObject, object.put()), S_OK);
  ComPtr<IPersistStreamInit> stream;
  ASSERT_EQ(control->QueryInterface(IID_IPersistStreamInit, stream.put()), S_OK);

  // The default extent is 15240 by 11430 hundredths of a millimetre, that is 6 by 4.5 inches, or
  // 576 by 432 pixels at 96 per inch. Later tests recognise an untouched control by these two
  // numbers.
  SIZEL extent{};
  ASSERT_EQ(object->GetExtent(DVASPECT_CONTENT, &extent), S_OK);
  EXPECT_EQ(extent.cx, 15240);
  EXPECT_EQ(extent.cy, 11430);
  EXPECT_EQ(persist->Load(nullptr, nullptr), E_INVALIDARG);
  // After InitNew the control counts as changed: IsDirty answers S_OK for yes and S_FALSE for no.
  // A Load then makes it clean, as its state equals what the page gave.
  ASSERT_EQ(persist->InitNew(), S_OK);
  EXPECT_EQ(stream->IsDirty(), S_OK);

  PropertyBag bag;
  bag.PutUI4(L"_cx", 300);
  // This text cannot become a number. The load as a whole must still succeed, taking _cx as 300
  // and leaving _cy at its default of 11430: one bad parameter does not cost the page the others.
  bag.PutString(L"_cy", L"not a number");
  bag.PutString(L"DocumentFile", L"part.vorda");
  ASSERT_EQ(persist->Load(&bag, nullptr), S_OK);
  EXPECT_EQ(stream->IsDirty(), S_FALSE);
  ASSERT_EQ(object->GetExtent(DVASPECT_CONTENT, &extent), S_OK);
  EXPECT_EQ(extent.cx, 300);
  EXPECT_EQ(extent.cy, 11430);

  PropertyBag saved;
  // The saved bag shows the types as well: the numbers go out as VT_UI4 and the document as the
  // text that was given, not resolved, since this control has no page. The default _cy is written
  // too, because all properties were asked for.
  ASSERT_EQ(persist->Save(&saved, TRUE, TRUE), S_OK);
  ASSERT_EQ(saved.written.count(L"_cx"), 1u);
  EXPECT_EQ(saved.written[L"_cx"].vt, VT_UI4);
  EXPECT_EQ(saved.written[L"_cx"].ulVal, 300u);
  EXPECT_EQ(saved.written[L"_cy"].ulVal, 11430u);
  ASSERT_EQ(saved.written[L"DocumentFile"].vt, VT_BSTR);
  EXPECT_STREQ(saved.written[L"DocumentFile"].bstrVal, L"part.vorda");
}

TEST_F(ZephVordaControlTest, StreamSaveAndLoadKeepThePropertyMap) {
  ComPtr<IUnknown> first;
  Create(first);
  PropertyBag bag;
  bag.PutUI4(L"_cx", 1234);
  bag.PutUI4(L"_cy", 567);
  bag.PutString(L"DocumentFile", L"http://server/a.rpx");
  ComPtr<IPersistPropertyBag> persist;
  ASSERT_EQ(first->QueryInterface(IID_IPersistPropertyBag, persist.put()), S_OK);
  ASSERT_EQ(persist->Load(&bag, nullptr), S_OK);
  ComPtr<IStream> stream;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, reinterpret_cast<IStream**>(stream.put())), S_OK);
  ComPtr<IPersistStreamInit> save;
  ASSERT_EQ(first->QueryInterface(IID_IPersistStreamInit, save.put()), S_OK);
  ASSERT_EQ(save->Save(stream.p, TRUE), S_OK);

  LARGE_INTEGER start{};
  ComPtr<IUnknown> second;
  Create(second);
  ComPtr<IPersistStreamInit> load;
  ASSERT_EQ(second->QueryInterface(IID_IPersistStreamInit, load.put()), S_OK);
  // Saving left the position at the end. The second control would otherwise meet an empty stream.
  ASSERT_EQ(stream->Seek(start, STREAM_SEEK_SET, nullptr), S_OK);
  ASSERT_EQ(load->Load(stream.p), S_OK);
  ComPtr<IOleObject> object;
  ASSERT_EQ(second->QueryInterface(IID_IOleObject, object.put()), S_OK);
  SIZEL extent{};
  ASSERT_EQ(object->GetExtent(DVASPECT_CONTENT, &extent), S_OK);
  EXPECT_EQ(extent.cx, 1234);
  EXPECT_EQ(extent.cy, 567);
  PropertyBag saved;
  ComPtr<IPersistPropertyBag> persist2;
  ASSERT_EQ(second->QueryInterface(IID_IPersistPropertyBag, persist2.put()), S_OK);
  ASSERT_EQ(persist2->Save(&saved, TRUE, TRUE), S_OK);
  EXPECT_STREQ(saved.written[L"DocumentFile"].bstrVal, L"http://server/a.rpx");

  // A truncated stream changes nothing.
  ComPtr<IStream> cut;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, reinterpret_cast<IStream**>(cut.put())), S_OK);
  // Four bytes are exactly what the version word takes up, so the first number is already missing.
  // The second control was loaded with 1234 before; it must keep that and not fall back to the
  // default of 15240.
  const unsigned char bytes[] = {VT_UI4, 0, 1, 0};
  ASSERT_EQ(cut->Write(bytes, sizeof(bytes), nullptr), S_OK);
  ASSERT_EQ(cut->Seek(start, STREAM_SEEK_SET, nullptr), S_OK);
  EXPECT_EQ(load->Load(cut.p), E_FAIL);
  ASSERT_EQ(object->GetExtent(DVASPECT_CONTENT, &extent), S_OK);
  EXPECT_EQ(extent.cx, 1234);
}

TEST_F(ZephVordaControlTest, AggregatedControlAnswersThroughItsOuterObject) {
  ComPtr<IClassFactory> factory;
  ASSERT_EQ(m_getClassObject(zephvorda::kCLSID_ZephVordaPluginInstance, IID_IClassFactory, factory.put()),
            S_OK);
  Outer outer;
  // The outer object takes only the inner object's own IUnknown here. That pointer is the single
  // one that counts on the inner object; all interfaces got later count on the outer one.
  ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&outer.inner)), S_OK);
  ASSERT_NE(outer.inner, nullptr);
  // Creating the inner object must leave the outer count alone. A counted reference from inner to
  // outer would form a ring in which neither could end.
  EXPECT_EQ(outer.refs, 1);
  EXPECT_EQ(m_canUnload(), S_FALSE);
  {
    ComPtr<IOleObject> object;
    ASSERT_EQ(outer.QueryInterface(IID_IOleObject, object.put()), S_OK);
    // The interfaces count on the outer object and give its identity.
    EXPECT_EQ(outer.refs, 2);
    ComPtr<IUnknown> identity;
    ASSERT_EQ(object->QueryInterface(IID_IUnknown, identity.put()), S_OK);
    EXPECT_EQ(identity.p, static_cast<IUnknown*>(&outer));
    // Given back by hand, and set to null so that the destructor does not do it again. The count
    // of 3 further down then covers the test's own reference, the IOleObject and the
    // IPersistStreamInit, and nothing else.
    identity.p->Release();
    identity.p = nullptr;
    ComPtr<IPersistStreamInit> persist;
    ASSERT_EQ(object->QueryInterface(IID_IPersistStreamInit, persist.put()), S_OK);
    EXPECT_EQ(outer.refs, 3);
    // And they work.
    SIZEL extent{};
    ASSERT_EQ(object->GetExtent(DVASPECT_CONTENT, &extent), S_OK);
    EXPECT_EQ(extent.cx, 15240);
    CLSID id{};
    ASSERT_EQ(persist->GetClassID(&id), S_OK);
    EXPECT_TRUE(IsEqualCLSID(id, zephvorda::kCLSID_ZephVordaPluginInstance));
    ComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(object->QueryInterface(IID_IConnectionPointContainer, container.put()), S_OK);
    ComPtr<IConnectionPoint> point;
    // A connection point is an object of its own, so the way back from it is tested separately:
    // its container must lead to the outer identity as well.
    ASSERT_EQ(container->FindConnectionPoint(zephvorda::kIID_ZephPluginInstanceMSEvents, point.put2()), S_OK);
    ComPtr<IConnectionPointContainer> back;
    ASSERT_EQ(point->GetConnectionPointContainer(back.put2()), S_OK);
    ComPtr<IUnknown> backIdentity;
    ASSERT_EQ(back->QueryInterface(IID_IUnknown, backIdentity.put()), S_OK);
    EXPECT_EQ(backIdentity.p, static_cast<IUnknown*>(&outer));
  }
  // The block has ended and its pointers have released what they held on the outer object, leaving
  // the test's own 1. Should an interface have counted on the inner object by mistake, the number
  // would be off here or the release below would not reach 0.
  EXPECT_EQ(outer.refs, 1);
  // The outer object alone ends the inner one.
  EXPECT_EQ(outer.inner->Release(), 0u);
  outer.inner = nullptr;
  EXPECT_EQ(m_canUnload(), S_OK);
}

TEST_F(ZephVordaControlTest, StreamInThePropertyMapLayoutLoadsAndSavesByteForByte) {
  struct Row {
    const char* name;
    std::string bytes;
    ULONG cx, cy;
    const wchar_t* document;
  };
  // The last row carries another version word and must load all the same, so the word does not bar
  // older streams. The row without a document uses length 0, which loads as an empty text.
  const Row rows[] = {
      {"document", StreamBytes(0x0C00, 2540, 1270, L"http://server/a.vorda"), 2540, 1270,
       L"http://server/a.vorda"},
      {"no document", StreamBytes(0x0C00, 100, 200, nullptr), 100, 200, L""},
      {"older version word", StreamBytes(0x0800, 7, 8, L"x.rpx"), 7, 8, L"x.rpx"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ComPtr<IUnknown> control;
    Create(control);
    ComPtr<IPersistStreamInit> persist;
    ASSERT_EQ(control->QueryInterface(IID_IPersistStreamInit, persist.put()), S_OK);
    ComPtr<IStream> in;
    // StreamOver already hands over a reference, so it is stored directly; adding one would leak
    // the stream.
    in.p = StreamOver(row.bytes);
    ASSERT_NE(in.p, nullptr);
    ASSERT_EQ(persist->Load(in.p), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    const SIZEL extent = ExtentOf(control.p);
    EXPECT_EQ(extent.cx, static_cast<LONG>(row.cx));
    EXPECT_EQ(extent.cy, static_cast<LONG>(row.cy));
    EXPECT_EQ(SavedDocument(control.p), row.document);

    ComPtr<IStream> out;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, out.put2()), S_OK);
    ASSERT_EQ(persist->Save(out.p, TRUE), S_OK);
    // Saved in the same layout, with this control's version word.
    std::string expected = row.bytes;
    const DWORD version = ZephVordaPluginInstance::kStreamVersion;
    // Only the first four bytes may differ from the loaded stream, since Save writes the control's
    // own version word. For a row that carried the same word the patch changes nothing.
    std::memcpy(expected.data(), &version, 4);
    EXPECT_EQ(StreamContent(out.p), expected);
    ULARGE_INTEGER size{};
    // The promised size must be exact and not just large enough: a container may set aside that
    // many bytes before it saves.
    ASSERT_EQ(persist->GetSizeMax(&size), S_OK);
    EXPECT_EQ(size.QuadPart, expected.size());
  }
}

TEST_F(ZephVordaControlTest, StreamThatDoesNotHoldTheWholeMapChangesNothing) {
  ComPtr<IUnknown> control;
  Create(control);
  ComPtr<IPersistStreamInit> persist;
  ASSERT_EQ(control->QueryInterface(IID_IPersistStreamInit, persist.put()), S_OK);
  // The base for the damaged streams. It holds 300 and 400, so if part of a broken stream were
  // taken over, the extent would show one of these in place of the defaults.
  const std::string whole = StreamBytes(0x0C00, 300, 400, L"doc.vorda");
  // A string that announces far more than the stream holds.
  std::string huge = StreamBytes(0x0C00, 1, 2, nullptr);
  // Almost 2 GiB announced, followed by one character. A loader that allocated by this number
  // before looking at the data would try to get all of it; the load has to fail instead.
  const ULONG announced = 0x7FFFFFFE;
  std::memcpy(huge.data() + huge.size() - 4, &announced, 4);
  huge += "ab";
  std::string odd = StreamBytes(0x0C00, 1, 2, nullptr);
  // Three bytes are one and a half characters, which no wide string can have. The bytes are really
  // there, so the stream is not too short: it is the odd length itself that must be refused.
  const ULONG oddLength = 3;
  std::memcpy(odd.data() + odd.size() - 4, &oddLength, 4);
  odd += "abc";
  std::string unknownType = whole;
  const VARTYPE dispatch = VT_DISPATCH;
  // Offset 4 is right behind the version word and holds the type of the first value. The rest of
  // the stream stays valid, so the refusal can come only from the type.
  std::memcpy(unknownType.data() + 4, &dispatch, 2);
  struct Row {
    const char* name;
    std::string bytes;
  };
  const Row rows[] = {{"cut in the version", whole.substr(0, 3)},
                      {"cut in a value", whole.substr(0, 12)},
                      {"cut in the string", whole.substr(0, whole.size() - 3)},
                      {"string longer than the stream", huge},
                      {"odd string length", odd},
                      {"type the layout does not carry", unknownType}};
  // One control goes through all rows. Each load has to leave it in its default state, or the next
  // row would start from a changed one.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ComPtr<IStream> in;
    in.p = StreamOver(row.bytes);
    ASSERT_NE(in.p, nullptr);
    EXPECT_EQ(persist->Load(in.p), E_FAIL);
    const SIZEL extent = ExtentOf(control.p);
    EXPECT_EQ(extent.cx, 15240);
    EXPECT_EQ(extent.cy, 11430);
    EXPECT_EQ(SavedDocument(control.p), L"");
  }
}

TEST_F(ZephVordaControlTest, StreamHandingOutFewerBytesPerReadStillLoadsWhatItHolds) {
  // The text has 14 + 9000 + 6 = 9,020 characters, which makes 18,042 bytes with the terminator.
  // Even at 4096 bytes per read that takes at least five reads, so both the small values and the
  // string depend on a loop.
  const std::wstring longDocument = std::wstring(L"http://server/") + std::wstring(9000, L'd') + L".vorda";
  const std::string whole = StreamBytes(0x0C00, 300, 400, longDocument.c_str());
  for (ULONG most : {1u, 3u, 7u, 4096u}) {
    SCOPED_TRACE(testing::Message() << "at most " << most << " bytes per read");
    ComPtr<IUnknown> control;
    Create(control);
    ComPtr<IPersistStreamInit> persist;
    ASSERT_EQ(control->QueryInterface(IID_IPersistStreamInit, persist.put()), S_OK);
    ComPtr<IStream> in;
    in.p = new TricklingStream(whole, most);
    ASSERT_EQ(persist->Load(in.p), S_OK);
    const SIZEL extent = ExtentOf(control.p);
    EXPECT_EQ(extent.cx, 300);
    EXPECT_EQ(extent.cy, 400);
    EXPECT_EQ(SavedDocument(control.p), longDocument);

    // The same stream cut short still changes nothing.
    ComPtr<IUnknown> other;
    Create(other);
    ComPtr<IPersistStreamInit> otherPersist;
    ASSERT_EQ(other->QueryInterface(IID_IPersistStreamInit, otherPersist.put()), S_OK);
    ComPtr<IStream> cut;
    // Only the last byte is missing, half of the terminator. Short reads and a real end look alike
    // until a read gives nothing, so this separates a patient loader from one that accepts what it
    // has.
    cut.p = new TricklingStream(whole.substr(0, whole.size() - 1), most);
    EXPECT_EQ(otherPersist->Load(cut.p), E_FAIL);
    EXPECT_EQ(ExtentOf(other.p).cx, 15240);
    EXPECT_EQ(SavedDocument(other.p), L"");
  }
}

TEST_F(ZephVordaControlTest, StorageSaveAndLoadThroughACompoundFile) {
  zephtest::TempFolder temp;
  const std::wstring path = temp / L"control.stg";
  {
    ComPtr<IUnknown> control;
    Create(control);
    PropertyBag bag;
    bag.PutUI4(L"_cx", 5080);
    bag.PutUI4(L"_cy", 2540);
    bag.PutString(L"DocumentFile", L"http://server/b.rpx");
    ComPtr<IPersistPropertyBag> page;
    ASSERT_EQ(control->QueryInterface(IID_IPersistPropertyBag, page.put()), S_OK);
    ASSERT_EQ(page->Load(&bag, nullptr), S_OK);
    ComPtr<IStorage> storage;
    // Opened for exclusive use, so the storage has to be released before anyone opens the file
    // again. That is why saving and the check of the contents stand in blocks of their own.
    ASSERT_EQ(StgCreateDocfile(path.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                               storage.put2()),
              S_OK);
    ComPtr<IPersistStorage> persist;
    ASSERT_EQ(control->QueryInterface(IID_IPersistStorage, persist.put()), S_OK);
    EXPECT_EQ(persist->InitNew(storage.p), S_OK);
    ASSERT_EQ(persist->Save(storage.p, TRUE), S_OK);
    EXPECT_EQ(persist->SaveCompleted(nullptr), S_OK);
    ASSERT_EQ(storage->Commit(STGC_DEFAULT), S_OK);
  }
  // The file read back on its own: the properties in its "Contents" stream.
  {
    ComPtr<IStorage> storage;
    ASSERT_EQ(
        StgOpenStorage(path.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, storage.put2()),
        S_OK);
    ComPtr<IStream> contents;
    // The stream's name is part of the saved format: files that containers have stored are found
    // by it. Its bytes equal those of the stream persistence, so both ways of saving share one
    // layout.
    ASSERT_EQ(storage->OpenStream(L"Contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, contents.put2()),
              S_OK);
    EXPECT_EQ(StreamContent(contents.p),
              StreamBytes(ZephVordaPluginInstance::kStreamVersion, 5080, 2540, L"http://server/b.rpx"));
  }
  ComPtr<IUnknown> control;
  Create(control);
  ComPtr<IStorage> storage;
  ASSERT_EQ(
      StgOpenStorage(path.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, storage.put2()),
      S_OK);
  ComPtr<IPersistStorage> persist;
  ASSERT_EQ(control->QueryInterface(IID_IPersistStorage, persist.put()), S_OK);
  ASSERT_EQ(persist->Load(storage.p), S_OK);
  // The control has to let go of the storage when told to and still know what it loaded: the
  // extent and the document are read after this call.
  EXPECT_EQ(persist->HandsOffStorage(), S_OK);
  const SIZEL extent = ExtentOf(control.p);
  EXPECT_EQ(extent.cx, 5080);
  EXPECT_EQ(extent.cy, 2540);
  EXPECT_EQ(SavedDocument(control.p), L"http://server/b.rpx");
  EXPECT_EQ(persist->Load(nullptr), E_POINTER);
}

TEST_F(ZephVordaControlTest, ConnectionPointsEnumerateAndTakeSinks) {
  ComPtr<IUnknown> control;
  Create(control);
  ComPtr<IConnectionPointContainer> container;
  ASSERT_EQ(control->QueryInterface(IID_IConnectionPointContainer, container.put()), S_OK);
  ComPtr<IEnumConnectionPoints> points;
  ASSERT_EQ(container->EnumConnectionPoints(points.put2()), S_OK);
  ComPtr<IConnectionPoint> point;
  ULONG fetched = 0;
  // The control offers a single connection point. The first request gets it; the next one answers
  // S_FALSE with a count of 0 and hands out nothing, so more needs no release.
  ASSERT_EQ(points->Next(1, point.put2(), &fetched), S_OK);
  EXPECT_EQ(fetched, 1u);
  IConnectionPoint* more = nullptr;
  EXPECT_EQ(points->Next(1, &more, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 0u);
  ComPtr<IEnumConnectionPoints> copy;
  // A copy starts at the position of the original, which is at its end here, so it has nothing to
  // give until it is reset. After the reset the first Skip passes the only entry and the second
  // finds none.
  ASSERT_EQ(points->Clone(copy.put2()), S_OK);
  EXPECT_EQ(copy->Next(1, &more, nullptr), S_FALSE);
  ASSERT_EQ(copy->Reset(), S_OK);
  EXPECT_EQ(copy->Skip(1), S_OK);
  EXPECT_EQ(copy->Skip(1), S_FALSE);

  IID events{};
  ASSERT_EQ(point->GetConnectionInterface(&events), S_OK);
  EXPECT_TRUE(IsEqualIID(events, zephvorda::kIID_ZephPluginInstanceMSEvents));
  EventSink first, second;
  DWORD cookie1 = 0, cookie2 = 0;
  ASSERT_EQ(point->Advise(&first, &cookie1), S_OK);
  ASSERT_EQ(point->Advise(&second, &cookie2), S_OK);
  // The first sink is removed before the connections are listed. The list must then begin with the
  // second sink: an emptied place in the table is passed over and not reported as a null entry.
  ASSERT_EQ(point->Unadvise(cookie1), S_OK);
  ComPtr<IEnumConnections> connections;
  ASSERT_EQ(point->EnumConnections(connections.put2()), S_OK);
  CONNECTDATA data{};
  ASSERT_EQ(connections->Next(1, &data, nullptr), S_OK);
  EXPECT_EQ(data.dwCookie, cookie2);
  EXPECT_EQ(data.pUnk, static_cast<IUnknown*>(&second));
  // An enumerator hands out the sink with a reference added for the caller. It has to be given
  // back, or the count compared at the end would be 2.
  data.pUnk->Release();
  EXPECT_EQ(connections->Next(1, &data, nullptr), S_FALSE);
  // Let go by hand before the counts are compared, so that references the enumerator may hold on
  // the sinks cannot be part of them. The null keeps the destructor from releasing it again.
  connections.p->Release();
  connections.p = nullptr;
  ASSERT_EQ(point->Unadvise(cookie2), S_OK);
  EXPECT_EQ(first.refs, 1);
  EXPECT_EQ(second.refs, 1);
}

TEST_F(ZephVordaControlTest, DataObjectRendersTheContentAsAMetafilePicture) {
  ASSERT_TRUE(vordatest::EnsureUsableStatusFont());
  ComPtr<IUnknown> control;
  Create(control);
  ComPtr<IOleObject> object;
  ASSERT_EQ(control->QueryInterface(IID_IOleObject, object.put()), S_OK);
  SIZEL extent{5080, 2540};  // 2 by 1 inches
  ASSERT_EQ(object->SetExtent(DVASPECT_CONTENT, &extent), S_OK);
  ComPtr<IDataObject> data;
  ASSERT_EQ(control->QueryInterface(IID_IDataObject, data.put()), S_OK);

  // Three requests that differ in one point each: the supported one, one with another clipboard
  // format, and one with another aspect. The error codes tell the caller which point was wrong, so
  // the two refusals must not be mixed up.
  FORMATETC picture{CF_METAFILEPICT, nullptr, DVASPECT_CONTENT, -1, TYMED_MFPICT};
  FORMATETC text{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  FORMATETC icon{CF_METAFILEPICT, nullptr, DVASPECT_ICON, -1, TYMED_MFPICT};
  EXPECT_EQ(data->QueryGetData(&picture), S_OK);
  EXPECT_EQ(data->QueryGetData(&text), DV_E_FORMATETC);
  EXPECT_EQ(data->QueryGetData(&icon), DV_E_DVASPECT);
  ComPtr<IEnumFORMATETC> formats;
  ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, formats.put2()), S_OK);
  FORMATETC offered{};
  ASSERT_EQ(formats->Next(1, &offered, nullptr), S_OK);
  EXPECT_EQ(offered.cfFormat, CF_METAFILEPICT);
  EXPECT_EQ(offered.tymed, static_cast<DWORD>(TYMED_MFPICT));

  STGMEDIUM medium{};
  EXPECT_EQ(data->GetData(&text, &medium), DV_E_FORMATETC);
  ASSERT_EQ(data->GetData(&picture, &medium), S_OK);
  ASSERT_EQ(medium.tymed, static_cast<DWORD>(TYMED_MFPICT));
  // The medium holds a global block with a METAFILEPICT in it, and the metafile is a handle inside
  // that. The block must be locked to be read and unlocked before the medium is released.
  auto* record = static_cast<METAFILEPICT*>(GlobalLock(medium.hMetaFilePict));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->mm, MM_ANISOTROPIC);
  EXPECT_EQ(record->xExt, 5080);
  EXPECT_EQ(record->yExt, 2540);
  ASSERT_NE(record->hMF, nullptr);
  HDC screen = GetDC(nullptr);
  // What the extent makes on this screen: at 96 pixels per inch 5080 becomes 192 and 2540 becomes
  // 96. Computing it here keeps the test valid at other resolutions.
  const int width = MulDiv(GetDeviceCaps(screen, LOGPIXELSX), 5080, 2540);
  const int height = MulDiv(GetDeviceCaps(screen, LOGPIXELSY), 2540, 2540);
  ReleaseDC(nullptr, screen);
  // The record itself holds the whole picture: the idle display, white.
  const MetafileBitmap bitmap = ReadMetafileBitmap(record->hMF);
  EXPECT_EQ(bitmap.width, width);
  EXPECT_EQ(bitmap.height, height);
  EXPECT_EQ(bitmap.sizeImage, static_cast<DWORD>(width * height * 4));
  ASSERT_EQ(bitmap.pixels.size(), static_cast<size_t>(width * height))
      << "the record of " << bitmap.recordBytes << " bytes does not hold the pixels";
  // A quarter is a loose lower bound. It proves that the background was drawn without fixing how
  // much of the picture the content in its middle covers.
  EXPECT_GT(std::count_if(bitmap.pixels.begin(), bitmap.pixels.end(),
                          [](DWORD p) { return (p & 0xFFFFFF) == kWhite; }),
            width * height / 4);
  // Played back, the picture covers its whole area with the idle display.
  PixelCanvas canvas(width, height, kUnpainted);
  ASSERT_TRUE(PlayMetaFile(canvas.dc(), record->hMF));
  // No pixel may keep the fill colour. The check of the record showed that the pixels are in it;
  // this one shows that playing it reaches all of the canvas, edges included.
  EXPECT_EQ(canvas.Count(kUnpainted), 0);
  EXPECT_GT(canvas.Count(kWhite), width * height / 4);
  GlobalUnlock(medium.hMetaFilePict);
  // Frees the global block and the metafile it carries, so record and the metafile handle are not
  // to be used after this.
  ReleaseStgMedium(&medium);

  DataSink sink;
  DWORD connection = 0;
  ASSERT_EQ(data->DAdvise(&picture, 0, &sink, &connection), S_OK);
  EXPECT_NE(connection, 0u);
  ComPtr<IEnumSTATDATA> advised;
  ASSERT_EQ(data->EnumDAdvise(advised.put2()), S_OK);
  STATDATA entry{};
  ASSERT_EQ(advised->Next(1, &entry, nullptr), S_OK);
  EXPECT_EQ(entry.dwConnection, connection);
  // The entry came with a reference for the caller. It is returned, and the enumerator is released
  // below, before the sink's count is compared with 1.
  if (entry.pAdvSink) entry.pAdvSink->Release();
  advised.p->Release();
  advised.p = nullptr;
  EXPECT_EQ(data->DUnadvise(connection), S_OK);
  EXPECT_EQ(sink.refs, 1);
}

TEST_F(ZephVordaControlTest, ObjectSafetyCoversEveryAnsweredInterface) {
  ComPtr<IUnknown> control;
  Create(control);
  ComPtr<IObjectSafety> safety;
  ASSERT_EQ(control->QueryInterface(IID_IObjectSafety, safety.put()), S_OK);
  struct Row {
    IID iid;
    DWORD mask, enabled;
    HRESULT setResult;
    HRESULT getResult;
    DWORD supported, enabledAfter;
  };
  // The rows run in order on one control, and the state carries over. A call changes the bits in
  // the mask alone: from 0, mask 1 sets 1; mask 2 adds 2, giving 3; mask 1 with 0 takes 1 away,
  // leaving 2. The second row uses another interface and still adds up, so the setting belongs to
  // the control and not to the interface.
  const Row rows[] = {
      {IID_IDispatch, 1, 1, S_OK, S_OK, 3, 1},
      {IID_IPersistPropertyBag, 2, 2, S_OK, S_OK, 3, 3},
      {IID_IDispatch, 1, 0, S_OK, S_OK, 3, 2},
      {IID_IDispatch, 4, 4, E_FAIL, S_OK, 3, 2},
      {IID_IPersistFile, 1, 1, E_NOINTERFACE, E_NOINTERFACE, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "mask " << row.mask << " enabled " << row.enabled);
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(row.iid, row.mask, row.enabled), row.setResult);
    // The odd starting values show that both results are written, even on failure: an interface
    // the control does not answer gives E_NOINTERFACE and zeros, not leftovers from the caller.
    DWORD supported = 99, enabled = 99;
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(row.iid, &supported, &enabled), row.getResult);
    EXPECT_EQ(supported, row.supported);
    EXPECT_EQ(enabled, row.enabledAfter);
  }
}

TEST_F(ZephVordaControlTest, VersionIsMinorBuildAndRevisionOfTheFileVersion) {
  // The library's file version is 6.418.2.5.
  ComPtr<IDispatch> control;
  ASSERT_EQ(CoCreateInstance(zephvorda::kCLSID_ZephVordaPluginInstance, nullptr, CLSCTX_INPROC_SERVER,
                             IID_IDispatch, control.put()),
            S_OK);
  LPOLESTR name = const_cast<LPOLESTR>(L"Version");
  DISPID id = 0;
  // Script reaches a control by name: first the name is turned into a number, then the number is
  // used for the call. The test takes this way for the value and uses the typed interface only for
  // the null pointers, which Invoke would not pass on.
  ASSERT_EQ(control->GetIDsOfNames(IID_NULL, &name, 1, 0x400, &id), S_OK);
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  VARIANT result;
  VariantInit(&result);
  ASSERT_EQ(control->Invoke(id, IID_NULL, 0x400, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr),
            S_OK);
  ASSERT_EQ(result.vt, VT_BSTR);
  EXPECT_STREQ(result.bstrVal, L"18.2.5");
  VariantClear(&result);
  ComPtr<ZephVordaPluginInterface> typed;
  ASSERT_EQ(control->QueryInterface(zephvorda::kIID_ZephVordaPluginInterface, typed.put()), S_OK);
  EXPECT_EQ(typed->get_Version(nullptr), E_POINTER);
  EXPECT_EQ(typed->get_DocumentFile(nullptr), E_POINTER);
  LPOLESTR unknown = const_cast<LPOLESTR>(L"NoSuchMember");
  EXPECT_EQ(control->GetIDsOfNames(IID_NULL, &unknown, 1, 0x400, &id), DISP_E_UNKNOWNNAME);
}

class ZephVordaControlPageTest : public ZephVordaControlTest {
 protected:
  void SetUp() override {
    ZephVordaControlTest::SetUp();
    m_report = m_temp / L"viewer.txt";
    // A started process takes over the environment of its parent, so these variables are how the
    // tests tell the fake viewer what to do and where to write. They must be set before the
    // activation that starts it; a viewer already running does not notice a change.
    SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_REPORT", m_report.c_str());
    SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_MODE", L"exit:0");
    SetEnvironmentVariableW(L"ZEPHVORDA_TEST_BIN", BinFolder().c_str());
    // The folder stands directly before the file name, so BinFolder has to end in a separator. The
    // quotes keep a path with blanks together, and the text is stored unexpanded, which makes each
    // of these tests cover the expansion too.
    RegisterViewer(L"\"%ZEPHVORDA_TEST_BIN%ZephFakeViewer.exe\" -object %1");
  }
  bool ViewerStarted() {
    // The viewer's report begins with its arguments, so this start of the file means the process
    // ran. A report left over from an earlier start would satisfy it at once; tests that start a
    // second viewer delete the file first.
    return PumpUntil([&] { return zephtest::ReadBytes(m_report).rfind("args", 0) == 0; });
  }
  // The resolved DocumentFile once the property thread has it.
  std::wstring WaitForDocument(IUnknown* control) {
    std::wstring value;
    // Asks again until the getter answers S_OK, since the document is resolved on another thread.
    // If that does not happen in time, the last text is returned, and the comparison in the test
    // shows what was there instead.
    PumpUntil([&] {
      HRESULT hr = E_FAIL;
      value = DocumentFile(control, &hr);
      return hr == S_OK;
    });
    return value;
  }

  // Holds the reports of the test. As a member it is destroyed after TearDown, so the files stay
  // available for as long as the control and its viewer may use them.
  zephtest::TempFolder m_temp;
  std::wstring m_report;
};

TEST_F(ZephVordaControlPageTest, InPlaceActivationResolvesTheDocumentAndStartsTheViewer) {
  Site site(L"http://server/pages/page.html");
  ComPtr<IUnknown> control;
  Create(control);
  PropertyBag bag;
  bag.PutString(L"DocumentFile", L"part.vorda");
  Activate(control.p, &bag, site);
  EXPECT_EQ(site.activated, 1);
  ComPtr<IOleInPlaceObject> inPlace;
  ASSERT_EQ(control->QueryInterface(IID_IOleInPlaceObject, inPlace.put()), S_OK);
  HWND window = nullptr;
  ASSERT_EQ(inPlace->GetWindow(&window), S_OK);
  ASSERT_TRUE(IsWindow(window));
  EXPECT_EQ(GetParent(window), site.page);
  const LONG style = GetWindowLongW(window, GWL_STYLE);
  // Both clip styles are part of the check: the window shares the page with siblings and may hold
  // a child window of its own, and without the styles they would paint over each other.
  EXPECT_EQ(style & (WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN),
            WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  RECT rect{};
  GetWindowRect(window, &rect);
  // The size is that of the site's placement and not of the control's extent, which is 576 by 432
  // pixels at 96 per inch by default. The container decides about the window.
  EXPECT_EQ(rect.right - rect.left, 320);
  EXPECT_EQ(rect.bottom - rect.top, 240);

  EXPECT_EQ(WaitForDocument(control.p), L"http://server/pages/part.vorda");
  EXPECT_TRUE(ViewerStarted());

  ASSERT_EQ(inPlace->InPlaceDeactivate(), S_OK);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(site.deactivated, 1);
  // A non-null start shows that a deactivated control fails the call outright; a test that only
  // looked for a null handle could mistake an unset one for success.
  HWND none = reinterpret_cast<HWND>(1);
  EXPECT_EQ(inPlace->GetWindow(&none), E_FAIL);
}

// Script that sets DocumentFile before the control is activated, to a value
// that cannot resolve against the page (the container is known by then): the
// setter fails, and the element's own DocumentFile is the one the viewer
// starts with.
TEST_F(ZephVordaControlPageTest, DocumentSetBeforeActivationThatCannotResolveLeavesTheElementsOwn) {
  const struct {
    const char* what;
    std::wstring value;
  } rows[] = {
      {"2,066 characters", std::wstring(2060, L'n') + L".vorda"},
      {"a file URL naming no file", L"file:///"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Removes what the viewer of the previous row wrote, so that ViewerStarted below waits for
    // this row's viewer.
    DeleteFileW(m_report.c_str());
    Site site(L"http://server/pages/page.html");
    ComPtr<IUnknown> control;
    Create(control);
    ComPtr<IOleObject> object;
    ASSERT_EQ(control->QueryInterface(IID_IOleObject, object.put()), S_OK);
    // The site is set before the value is assigned. That is what lets the setter judge the value
    // against the page at once and fail; without a page there would be nothing to resolve it
    // against.
    ASSERT_EQ(object->SetClientSite(&site), S_OK);
    ComPtr<IPersistPropertyBag> persist;
    ASSERT_EQ(control->QueryInterface(IID_IPersistPropertyBag, persist.put()), S_OK);
    PropertyBag bag;
    bag.PutString(L"DocumentFile", L"argument.vorda");
    ASSERT_EQ(persist->Load(&bag, nullptr), S_OK);
    ComPtr<ZephVordaPluginInterface> typed;
    ASSERT_EQ(control->QueryInterface(zephvorda::kIID_ZephVordaPluginInterface, typed.put()), S_OK);
    // The length is passed along, so the string takes exactly the row's characters: 2060 + 6 =
    // 2066 in the first row.
    BSTR value = SysAllocStringLen(row.value.data(), static_cast<UINT>(row.value.size()));
    EXPECT_TRUE(FAILED(typed->put_DocumentFile(value)));
    SysFreeString(value);
    ASSERT_EQ(object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &site, 0, site.page, nullptr), S_OK);
    EXPECT_EQ(WaitForDocument(control.p), L"http://server/pages/argument.vorda");
    EXPECT_TRUE(ViewerStarted());
    ComPtr<IOleInPlaceObject> inPlace;
    ASSERT_EQ(control->QueryInterface(IID_IOleInPlaceObject, inPlace.put()), S_OK);
    ASSERT_EQ(inPlace->InPlaceDeactivate(), S_OK);
  }
}

TEST_F(ZephVordaControlPageTest, FullPageDocumentQueuesThePageUrlAndAnOrdinaryPageQueuesNothing) {
  {
    Site site(L"http://server/docs/model.vorda");
    ComPtr<IUnknown> control;
    Create(control);
    // No parameters at all. The page's own address ends in .vorda, so the page is the document,
    // and the control has to take the container's URL for it.
    Activate(control.p, nullptr, site);
    EXPECT_EQ(WaitForDocument(control.p), L"http://server/docs/model.vorda");
    EXPECT_TRUE(ViewerStarted());
  }
  {
    Site site(L"http://server/pages/page.html");
    ComPtr<IUnknown> control;
    Create(control);
    Activate(control.p, nullptr, site);
    HRESULT hr = E_FAIL;
    EXPECT_EQ(DocumentFile(control.p, &hr), L"");
    EXPECT_EQ(hr, S_FALSE);
    // A script sets the document later; the viewer starts then.
    ComPtr<ZephVordaPluginInterface> typed;
    ASSERT_EQ(control->QueryInterface(zephvorda::kIID_ZephVordaPluginInterface, typed.put()), S_OK);
    BSTR value = SysAllocString(L"later.rpx");
    EXPECT_EQ(typed->put_DocumentFile(value), S_OK);
    // The same value in another letter case is the same document.
    BSTR upper = SysAllocString(L"LATER.RPX");
    // The repeated value must succeed and change nothing: the document read afterwards keeps the
    // first spelling, later.rpx, and not the upper-case one.
    EXPECT_EQ(typed->put_DocumentFile(upper), S_OK);
    SysFreeString(value);
    SysFreeString(upper);
    EXPECT_EQ(WaitForDocument(control.p), L"http://server/pages/later.rpx");
  }
}

TEST_F(ZephVordaControlPageTest, PartViewerKeepsTheControlPassive) {
  Site site(L"http://server/pages/page.html");
  ComPtr<IUnknown> control;
  Create(control);
  PropertyBag bag;
  bag.PutString(L"DocumentFile", L"PartViewer");
  Activate(control.p, &bag, site);
  HRESULT hr = E_FAIL;
  // The word "PartViewer" is not taken for a file name. There is no document to read, and the
  // assignment below is refused, so script cannot wake such a control later.
  EXPECT_EQ(DocumentFile(control.p, &hr), L"");
  EXPECT_EQ(hr, S_FALSE);
  ComPtr<ZephVordaPluginInterface> typed;
  ASSERT_EQ(control->QueryInterface(zephvorda::kIID_ZephVordaPluginInterface, typed.put()), S_OK);
  BSTR value = SysAllocString(L"part.vorda");
  EXPECT_EQ(typed->put_DocumentFile(value), E_FAIL);
  SysFreeString(value);
}

TEST_F(ZephVordaControlPageTest, ReactivatingADeactivatedControlStartsItsViewerAgain) {
  Site site(L"http://server/pages/page.html");
  ComPtr<IUnknown> control;
  Create(control);
  PropertyBag bag;
  bag.PutString(L"DocumentFile", L"part.vorda");
  Activate(control.p, &bag, site);
  ASSERT_TRUE(ViewerStarted());
  // Kept for comparison. The report starts with the viewer's arguments, and these have to differ
  // the second time, because the new session must not use the channel of the one that ended.
  const std::string first = zephtest::ReadBytes(m_report);
  ComPtr<IOleInPlaceObject> inPlace;
  ASSERT_EQ(control->QueryInterface(IID_IOleInPlaceObject, inPlace.put()), S_OK);
  ASSERT_EQ(inPlace->InPlaceDeactivate(), S_OK);
  DeleteFileW(m_report.c_str());

  ComPtr<IOleObject> object;
  ASSERT_EQ(control->QueryInterface(IID_IOleObject, object.put()), S_OK);
  // The parameters are not loaded again and the site is not set again: both have to survive a
  // deactivation. The document read at the end proves it.
  ASSERT_EQ(object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &site, 0, site.page, nullptr), S_OK);
  EXPECT_EQ(site.activated, 2);
  HWND window = nullptr;
  ASSERT_EQ(inPlace->GetWindow(&window), S_OK);
  ASSERT_TRUE(IsWindow(window));
  // A viewer again, on a new channel.
  ASSERT_TRUE(ViewerStarted());
  EXPECT_NE(zephtest::ReadBytes(m_report), first);
  EXPECT_EQ(WaitForDocument(control.p), L"http://server/pages/part.vorda");
  ASSERT_EQ(inPlace->InPlaceDeactivate(), S_OK);
}

// The page's assignment and reading of the control's DocumentFile, for the
// shared tables of document values (one control per page).
class ZephVordaControlDocumentTest : public ZephVordaControlPageTest {
 protected:
  // Runs one table of values against a control made for the given page. The control is driven
  // through two small functions, set and get, so that the table itself knows nothing of COM.
  // Returning early through an ASSERT leaves the variables as set here, which SetUp corrects for
  // the next test.
  void Check(const std::vector<vordatest::DocumentCase>& rows, const vordatest::DocumentPage& page) {
    // A viewer of its own for each page, connected, that reports what it is sent.
    const std::wstring report = m_temp / (L"viewer-" + std::to_wstring(++m_pages) + L".txt");
    SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_REPORT", report.c_str());
    // Without a mode the fake viewer stays connected and reports what it is sent. The default of
    // this fixture, exit:0, would not do: the cases need a viewer that goes on listening.
    SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_MODE", nullptr);
    Site site(page.url.c_str());
    ComPtr<IUnknown> control;
    Create(control);
    Activate(control.p, nullptr, site);
    ComPtr<ZephVordaPluginInterface> typed;
    ASSERT_EQ(control->QueryInterface(zephvorda::kIID_ZephVordaPluginInterface, typed.put()), S_OK);
    // Passes the length explicitly, as the tables contain very long values, and reduces the answer
    // to taken or refused, which is all the cases compare.
    const auto set = [&](const std::wstring& value) {
      BSTR text = SysAllocStringLen(value.data(), static_cast<UINT>(value.size()));
      const HRESULT hr = typed->put_DocumentFile(text);
      SysFreeString(text);
      return SUCCEEDED(hr);
    };
    const auto get = [&] { return DocumentFile(control.p); };
    // The first value completes the initial set: the viewer starts.
    ASSERT_TRUE(set(L"first.vorda"));
    ASSERT_TRUE(vordatest::ViewerReady(report));
    vordatest::CheckDocumentCases(rows, page, set, get, report);
    ComPtr<IOleInPlaceObject> inPlace;
    ASSERT_EQ(control->QueryInterface(IID_IOleInPlaceObject, inPlace.put()), S_OK);
    EXPECT_EQ(inPlace->InPlaceDeactivate(), S_OK);
    // Puts back what the fixture's SetUp had chosen, so that a second call of Check, or anything
    // after it, starts from the usual state.
    SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_REPORT", m_report.c_str());
    SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_MODE", L"exit:0");
  }
  int m_pages = 0;
};

TEST_F(ZephVordaControlDocumentTest, LongDocumentUrlsAreResolvedWholeOrRefused) {
  for (const vordatest::DocumentPage& page : {vordatest::kHttpPage, vordatest::kFilePage}) {
    SCOPED_TRACE(ZephPluginString(page.url.c_str()).GetUTF8CharPtr());
    Check(vordatest::LongDocumentCases(page), page);
  }
}

TEST_F(ZephVordaControlDocumentTest, DocumentsOfManyShortPartsAreResolvedWholeOrRefused) {
  Check(vordatest::SegmentedDocumentCases(), vordatest::kHttpPage);
}

TEST_F(ZephVordaControlDocumentTest, FileDocumentsAreTheirDriveOrSharePathOrRefused) {
  Check(vordatest::FileDocumentCases(), vordatest::kSharePage);
}

// ---------------------------------------------------------------------------
// The control's hooks, on the class itself.

class ZephVordaControlHookTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    // Makes the control straight from the class linked into the test program, without the library
    // or the registry. This is what gives the tests access to the hooks, which are not part of any
    // COM interface.
    ASSERT_EQ(ZephVordaPluginInstance::Create(IID_IUnknown, m_unknown.put()), S_OK);
    // The class has several COM bases, so IUnknown cannot be cast to it directly. The way leads
    // through ZephVordaPluginInterface, and it is right only while Create answers IUnknown with
    // that base: changing the identity pointer would break this line without a compile error.
    m_control = static_cast<ZephVordaPluginInstance*>(static_cast<ZephVordaPluginInterface*>(m_unknown.p));
    ComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(m_unknown->QueryInterface(IID_IConnectionPointContainer, container.put()), S_OK);
    IConnectionPoint* none = reinterpret_cast<IConnectionPoint*>(1);
    EXPECT_EQ(container->FindConnectionPoint(IID_IPropertyNotifySink, &none), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(none, nullptr);
    ASSERT_EQ(container->FindConnectionPoint(zephvorda::kIID_ZephPluginInstanceMSEvents, &m_point.p), S_OK);
  }
  void TearDown() override {
    // The connection point is released first, so that the control's last Release can return 0.
    // That expectation holds for all hook tests and finds any reference a test or the control left
    // behind.
    if (m_point.p) m_point.p->Release();
    m_point.p = nullptr;
    if (m_unknown.p) {
      EXPECT_EQ(m_unknown.p->Release(), 0u);
    }
    m_unknown.p = nullptr;
    UnregisterViewer();
    zephtest::EndThreadCOM();
  }
  int Listeners() {
    // Starts at -1 so that a hook that answers S_OK without writing the number is noticed.
    int count = -1;
    EXPECT_EQ(m_control->GetEventListenersCount(count), S_OK);
    return count;
  }

  ComPtr<IUnknown> m_unknown;
  ZephVordaPluginInstance* m_control = nullptr;
  ComPtr<IConnectionPoint> m_point;
};

TEST_F(ZephVordaControlHookTest, ListenerCountIsTheSizeOfTheSinkTable) {
  EXPECT_EQ(Listeners(), 0);
  EventSink sinks[6];
  DWORD cookies[6] = {};
  ASSERT_EQ(m_point->Advise(&sinks[0], &cookies[0]), S_OK);
  // The count is the number of places and not of sinks: one sink makes 4, four sinks fill them,
  // and the fifth brings 8. Callers can use it as a bound or to see whether anyone listened, but
  // not to count the listeners.
  EXPECT_EQ(Listeners(), 4);
  for (int i = 1; i < 4; ++i) ASSERT_EQ(m_point->Advise(&sinks[i], &cookies[i]), S_OK);
  EXPECT_EQ(Listeners(), 4);
  ASSERT_EQ(m_point->Advise(&sinks[4], &cookies[4]), S_OK);
  EXPECT_EQ(Listeners(), 8);
  // An emptied slot keeps the size and is the next one taken.
  ASSERT_EQ(m_point->Unadvise(cookies[1]), S_OK);
  EXPECT_EQ(Listeners(), 8);
  EXPECT_EQ(m_point->Unadvise(cookies[1]), CONNECT_E_NOCONNECTION);
  ASSERT_EQ(m_point->Advise(&sinks[5], &cookies[5]), S_OK);
  // A cookie belongs to a place in the table, so the sink that takes the emptied place gets the
  // same cookie as the one before it. A caller must therefore drop a cookie once it has used it
  // for Unadvise, or it could later remove a stranger's sink.
  EXPECT_EQ(cookies[5], cookies[1]);
  EXPECT_EQ(sinks[1].refs, 1);
  for (int i : {0, 2, 3, 4, 5}) ASSERT_EQ(m_point->Unadvise(cookies[i]), S_OK);
  for (const EventSink& sink : sinks) EXPECT_EQ(sink.refs, 1);
}

TEST_F(ZephVordaControlHookTest, ThrowEventFiresEverySinkWithReversedArguments) {
  // With no sink at all, firing an event succeeds and does nothing.
  EXPECT_EQ(m_control->ThrowEvent(L"none", L"", nullptr, nullptr), S_OK);
  EventSink first, second, object1, object2;
  // The second sink gives an unusual answer. It must come back from ThrowEvent, and it must not
  // stop the first one from being called.
  second.answer = S_FALSE;
  DWORD cookie1 = 0, cookie2 = 0;
  ASSERT_EQ(m_point->Advise(&first, &cookie1), S_OK);
  ASSERT_EQ(m_point->Advise(&second, &cookie2), S_OK);
  EXPECT_EQ(m_control->ThrowEvent(L"OnLoad", L"data", &object1, &object2), S_FALSE);
  for (EventSink* sink : {&first, &second}) {
    ASSERT_EQ(sink->calls.size(), 1u);
    const EventSink::Call& call = sink->calls[0];
    EXPECT_EQ(call.id, 1);
    EXPECT_EQ(call.locale, 0x400u);
    EXPECT_EQ(call.flags, DISPATCH_METHOD);
    EXPECT_EQ(call.strings, (std::vector<std::wstring>{L"OnLoad", L"data"}));
    EXPECT_EQ(call.first, &object1);
    EXPECT_EQ(call.second, &object2);
  }
  // The references added for the call are dropped after it.
  EXPECT_EQ(object1.refs, 1);
  EXPECT_EQ(object2.refs, 1);
  ASSERT_EQ(m_point->Unadvise(cookie1), S_OK);
  ASSERT_EQ(m_point->Unadvise(cookie2), S_OK);
}

// A sink that records what reaches it.
class RecordingSink final : public ZephPluginInstanceHttp {
 public:
  // The log belongs to the test and outlives the sink, so that "deleted" can still be written and
  // read after the sink is gone. A sink is made with new and ended through Release, never on the
  // stack.
  std::vector<std::wstring>* log;
  HRESULT endAnswer = S_OK;
  explicit RecordingSink(std::vector<std::wstring>* to) : log(to) {}
  ~RecordingSink() override { log->push_back(L"deleted"); }
  HRESULT SetResponseHeaders(const wchar_t* headers) override {
    log->push_back(std::wstring(L"headers:") + headers);
    return S_OK;
  }
  HRESULT SetBodyBlock(const unsigned char* bytes, unsigned length) override {
    // Each byte becomes one wide character. That is enough for the plain text these tests send and
    // is no decoding of any character set.
    log->push_back(L"body:" + std::wstring(bytes, bytes + length));
    return S_OK;
  }
  HRESULT EndResponse() override {
    log->push_back(L"end");
    // Kept so that a test can compare it with the browser's thread: reports on another thread
    // would let the viewer core be entered from two sides.
    endThread = GetCurrentThreadId();
    return endAnswer;
  }
  DWORD endThread = 0;
};

TEST_F(ZephVordaControlHookTest, HeadIsAnsweredLocallyAndOtherRequestsNeedASink) {
  std::vector<std::wstring> log;
  auto* sink = new RecordingSink(&log);
  // There is no window yet and no server of that name, and the call succeeds: a HEAD request is
  // answered on the spot with fixed headers, whatever the letter case of the method.
  EXPECT_EQ(m_control->HttpRequest(L"head", L"http://server/file.bin", L"", nullptr, 0, sink, false), S_OK);
  EXPECT_EQ(log,
            (std::vector<std::wstring>{L"headers:HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\n", L"end"}));
  EXPECT_EQ(m_control->HttpRequest(L"GET", L"http://server/file.bin", L"", nullptr, 0, nullptr, false),
            E_FAIL);
  // Without a window the request cannot run; the sink keeps only its creator's reference.
  log.clear();
  EXPECT_EQ(m_control->HttpRequest(L"GET", L"http://server/file.bin", L"", nullptr, 0, sink, false), E_FAIL);
  // Returns 0, so the refused request kept no reference of its own. If it had, the sink would stay
  // alive and "deleted" would be missing from the log.
  EXPECT_EQ(sink->Release(), 0u);
  EXPECT_EQ(log, (std::vector<std::wstring>{L"deleted"}));
}

// A loopback server that answers one request with `response` and keeps the
// request's head.
class OneShotServer {
 public:
  // A `held` server answers only once Answer is called (or it is destroyed).
  explicit OneShotServer(std::string response, bool held = false)
      : m_response(std::move(response)), m_hold(CreateEventW(nullptr, TRUE, held ? FALSE : TRUE, nullptr)) {
    // Sets up the listener before the thread starts, so the port is known when the constructor
    // returns. If binding or listening fails, no thread runs and the port stays 0, which the tests
    // assert against before they use it.
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    m_listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.1", &where.sin_addr);
    // The address asks for port 0, which leaves the choice to the system; getsockname then tells
    // which one it was. Tests that run side by side cannot collide this way.
    if (bind(m_listener, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 ||
        listen(m_listener, 1) != 0) {
      return;
    }
    int length = sizeof where;
    getsockname(m_listener, reinterpret_cast<sockaddr*>(&where), &length);
    m_port = ntohs(where.sin_port);
    m_thread = std::thread([this] {
      // Blocks until a client comes. If none does, closing the listener in the destructor makes it
      // fail, and the thread ends without an answer.
      SOCKET client = accept(m_listener, nullptr, nullptr);
      if (client == INVALID_SOCKET) return;
      char chunk[4096];
      // Reads until the empty line that ends the request's head. The line may arrive split over
      // two reads, so the whole text gathered so far is searched. A closed or broken connection
      // ends the loop as well.
      while (m_head.find("\r\n\r\n") == std::string::npos) {
        const int n = recv(client, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        m_head.append(chunk, n);
      }
      // Set after the last change to m_head. Whoever sees this flag or the later one as true may
      // read the head from another thread, since nothing writes to it any more.
      m_received = true;
      // The event stays signalled once it is set, so a server that is not held passes straight
      // through. A held one waits at most the tests' common patience, so a forgotten Answer cannot
      // block the thread for ever.
      WaitForSingleObject(m_hold.get(), zephtest::kPatienceMs);
      send(client, m_response.data(), static_cast<int>(m_response.size()), 0);
      shutdown(client, SD_BOTH);
      closesocket(client);
      m_answered = true;
    });
  }
  ~OneShotServer() {
    // The order matters. Answer frees a thread that waits in a held server, and closing the
    // listener frees one that waits for a client; only then can the join return. The socket
    // library is given up last, when no thread uses it.
    Answer();
    closesocket(m_listener);
    if (m_thread.joinable()) m_thread.join();
    WSACleanup();
  }
  unsigned short port() const { return m_port; }
  // Valid once the response was sent.
  const std::string& head() const { return m_head; }
  bool answered() const { return m_answered; }
  // The request's head has arrived (a held server has not answered yet).
  bool received() const { return m_received; }
  void Answer() const { SetEvent(m_hold.get()); }

 private:
  std::string m_response;
  zephtest::UniqueHandle m_hold;
  SOCKET m_listener = INVALID_SOCKET;
  unsigned short m_port = 0;
  // Started in the constructor's body, when the members declared below it exist already. Starting
  // it in the initialiser list would let it run before the head and the flags are made.
  std::thread m_thread;
  std::string m_head;
  std::atomic<bool> m_answered{false};
  std::atomic<bool> m_received{false};
};

// Activates the control in `site` and leaves its property thread inside a
// download from `server` whose reports wait for this thread's messages: the
// window's going then dispatches them while it joins the thread.
void ActivateWithADownloadUnderWay(ZephVordaPluginInstance* control, IOleObject* object, Site& site,
                                   const OneShotServer& server) {
  // The assertions return from this function alone, so callers wrap it in ASSERT_NO_FATAL_FAILURE
  // to stop as well.
  ASSERT_NE(server.port(), 0);
  ASSERT_EQ(object->SetClientSite(&site), S_OK);
  ASSERT_EQ(object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &site, 0, site.page, nullptr), S_OK);
  const std::wstring url = L"http://127.0.0.1:" + std::to_wstring(server.port()) + L"/version.txt";
  ASSERT_EQ(control->SetProperty(L"Version", url.c_str(), ZephPluginInstance::PropertyVersion), S_OK);
  // Waits with Sleep and not with PumpUntil: handling messages here would deliver the download's
  // reports and let the property thread finish, and the very state the callers need would be gone.
  const ULONGLONG deadline = GetTickCount64() + zephtest::kPatienceMs;
  while (!server.answered() && GetTickCount64() < deadline) Sleep(10);
  ASSERT_TRUE(server.answered());
}

TEST_F(ZephVordaControlHookTest, RequestRunsWithWinInetAndReportsOnTheWindowsThread) {
  OneShotServer server("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello");
  ASSERT_NE(server.port(), 0);
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"ZephVordaControlHookWindow";
  RegisterClassW(&wc);
  HWND window = CreateWindowExW(0, wc.lpszClassName, L"plug-in", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr,
                                nullptr, wc.hInstance, nullptr);
  bool callPrevious = true;
  // Plays the part of the browser's window: the attach message is how the control learns which
  // window to report to. Without it a request is refused, as the test before shows.
  m_control->OnMessage(window, ZephPluginInstance::kAttachMessage, 0, 0, callPrevious);

  std::vector<std::wstring> log;
  auto* sink = new RecordingSink(&log);
  const std::wstring url = L"http://127.0.0.1:" + std::to_wstring(server.port()) + L"/data/part.bin";
  const DWORD browserThread = GetCurrentThreadId();
  ASSERT_EQ(m_control->HttpRequest(L"GET", url.c_str(), L"X-Test: yes\r\n", nullptr, 0, sink, false), S_OK);
  // The reports arrive as messages for this thread, so it has to keep dispatching them until the
  // end has been logged. The thread id below confirms that they were not delivered from a worker
  // thread.
  ASSERT_TRUE(PumpUntil([&] { return !log.empty() && log.back() == L"end"; }));
  EXPECT_EQ(sink->endThread, browserThread);
  // Headers, one body block, end: the five bytes came in a single piece. More pieces would make
  // the log longer and fail here.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].rfind(L"headers:HTTP/1.1 200 OK\r\n", 0), 0u);
  EXPECT_NE(log[0].find(L"Content-Length: 5"), std::wstring::npos);
  EXPECT_EQ(log[1], L"body:hello");
  EXPECT_NE(server.head().find("GET /data/part.bin HTTP/1.1"), std::string::npos);
  EXPECT_NE(server.head().find("X-Test: yes"), std::string::npos);
  // The end dropped the host's reference: the creator's is the last.
  EXPECT_EQ(sink->Release(), 0u);
  EXPECT_EQ(log.back(), L"deleted");
  DestroyWindow(window);
}

// A viewer's request with 10,000 Cookie lines: the hook returns without
// storing them on the browser's thread; by the time the server has the
// request they are in the store, as many as a browser keeps for a site.
TEST_F(ZephVordaControlHookTest, RequestCookieLinesAreStoredBoundedBeforeItIsSent) {
  // Held back so that the request can be looked at in mid-flight: it has been sent, which means
  // the cookies were stored, and no answer has yet had a chance to change the store.
  OneShotServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok", /*held=*/true);
  ASSERT_NE(server.port(), 0);
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"ZephVordaControlHookWindow";
  RegisterClassW(&wc);
  HWND window = CreateWindowExW(0, wc.lpszClassName, L"plug-in", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr,
                                nullptr, wc.hInstance, nullptr);
  bool callPrevious = true;
  m_control->OnMessage(window, ZephPluginInstance::kAttachMessage, 0, 0, callPrevious);
  const std::wstring url = L"http://127.0.0.1:" + std::to_wstring(server.port()) + L"/many/cookies";
  std::wstring headers;
  // The numbers rise from m0 to m9999, so the names found in the store later tell which lines were
  // taken and where it stopped.
  for (int i = 0; i < 10000; ++i) headers += L"Cookie: m" + std::to_wstring(i) + L"=v\r\n";
  std::vector<std::wstring> log;
  auto* sink = new RecordingSink(&log);
  ASSERT_EQ(m_control->HttpRequest(L"GET", url.c_str(), headers.c_str(), nullptr, 0, sink, false), S_OK);
  // The server holds the request unanswered: the store is what the request saw.
  const ULONGLONG deadline = GetTickCount64() + zephtest::kPatienceMs;
  while (!server.received() && GetTickCount64() < deadline) Sleep(10);
  ASSERT_TRUE(server.received());
  DWORD size = 0;
  std::wstring stored;
  // The first call, without a buffer, asks for the size; the second fetches the text. If either
  // fails, stored stays empty, and the search for m0 reports it.
  if (InternetGetCookieW(url.c_str(), nullptr, nullptr, &size) && size > 0) {
    stored.assign(size, L'\0');
    if (!InternetGetCookieW(url.c_str(), nullptr, stored.data(), &size)) stored.clear();
  }
  // Taking c_str() drops everything from the first terminator on. The separators added at both
  // ends let each cookie be looked for as "; name=v;", so the first and the last are found like
  // the others and no name matches as part of another.
  stored = L"; " + std::wstring(stored.c_str()) + L";";
  EXPECT_NE(stored.find(L"; m0=v;"), std::wstring::npos);
  // The first 180 lines, m0 to m179, are in the store and m180 is not: lines past the limit are
  // dropped, and earlier ones are not pushed out to make room.
  EXPECT_NE(stored.find(L"; m179=v;"), std::wstring::npos);
  EXPECT_EQ(stored.find(L"; m180=v;"), std::wstring::npos);
  EXPECT_EQ(stored.find(L"; m9999=v;"), std::wstring::npos);
  server.Answer();
  ASSERT_TRUE(PumpUntil([&] { return !log.empty() && log.back() == L"end"; }));
  EXPECT_EQ(sink->Release(), 0u);
  DestroyWindow(window);
}

TEST_F(ZephVordaControlHookTest, RelayFeedsTheSinkAndTheEndDropsTheHostsReference) {
  std::vector<std::wstring> log;
  auto* sink = new RecordingSink(&log);
  // Two references now: one for the test and one for the host, which the relay gives back when it
  // sees the end. Without this line the end would delete the sink while the test still uses it.
  sink->AddRef();  // the host's reference for the reports
  const wchar_t headers[] = L"Content-Length: 3\r\n";
  unsigned char body[] = {'a', 'b', 'c'};
  struct Row {
    HttpRequestCallbackStatus status;
    unsigned value;
    void* data;
    long answer;
  };
  // S_OK is 0, so the answers alone do not separate a report that was passed on from one that was
  // ignored. The log does: headers or a body with no length or no data leave no entry, and neither
  // do the plain status reports.
  const Row rows[] = {
      {HttpRequestCallbackStatus_Headers, 0, const_cast<wchar_t*>(headers), 0},
      {HttpRequestCallbackStatus_Headers, sizeof(headers), nullptr, 0},
      {HttpRequestCallbackStatus_Headers, sizeof(headers), const_cast<wchar_t*>(headers), S_OK},
      {HttpRequestCallbackStatus_Status200, 0, nullptr, 0},
      {HttpRequestCallbackStatus_ContentLength, 3, nullptr, 0},
      {HttpRequestCallbackStatus_BodyBlock, 0, body, 0},
      {HttpRequestCallbackStatus_BodyBlock, 3, body, S_OK},
      {HttpRequestCallbackStatus_Failed, 404, nullptr, E_FAIL},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "status " << row.status << " value " << row.value);
    EXPECT_EQ(ZephPluginInstanceHttpRelay::Callback(sink, row.status, row.value, row.data), row.answer);
  }
  // Even the end of a request is refused without a sink, so the relay checks the pointer before it
  // looks at the status.
  EXPECT_EQ(ZephPluginInstanceHttpRelay::Callback(nullptr, HttpRequestCallbackStatus_End, 0, nullptr),
            E_FAIL);
  // The sink's own answer to the end must reach the caller, and the host's reference is dropped
  // even so. The Release below then returns 0, because the test's reference is the last one.
  sink->endAnswer = E_ABORT;
  EXPECT_EQ(ZephPluginInstanceHttpRelay::Callback(sink, HttpRequestCallbackStatus_End, 0, nullptr), E_ABORT);
  EXPECT_EQ(log, (std::vector<std::wstring>{L"headers:Content-Length: 3\r\n", L"body:abc", L"end"}));
  EXPECT_EQ(sink->Release(), 0u);
}

TEST_F(ZephVordaControlHookTest, ViewerCommandLineComesFromItsLocalServerRegistration) {
  ZephPluginString line = L"untouched";
  ZephPluginStringMap environment;
  // No viewer is registered at this point. The call fails and leaves the caller's text alone, so a
  // caller may keep a default in it.
  EXPECT_EQ(m_control->GetViewerCommandLine(line, environment), E_FAIL);
  EXPECT_STREQ(line.GetWideCharPtr(), L"untouched");
  SetEnvironmentVariableW(L"ZEPHVORDA_TEST_VIEWER", L"C:\\viewer");
  RegisterViewer(L"\"%ZEPHVORDA_TEST_VIEWER%\\viewer.exe\" -object %1");
  ASSERT_EQ(m_control->GetViewerCommandLine(line, environment), S_OK);
  // The named variable is replaced, while the single %1 stays for whoever fills in the viewer's
  // argument. The quotes come through unchanged as well.
  EXPECT_STREQ(line.GetWideCharPtr(), L"\"C:\\viewer\\viewer.exe\" -object %1");
  EXPECT_EQ(environment.GetSize(), 0);
}

TEST_F(ZephVordaControlHookTest, CookiesComeFromTheWinInetStoreForTheUrlAsAFolder) {
  ZephPluginMemoryBuffer* cookies = nullptr;
  // The address has no cookies, which counts as a failure and leaves the pointer null. Callers can
  // tell by either sign that there is nothing to free.
  EXPECT_EQ(m_control->GetCookies(L"http://cookies.example/none", cookies), E_FAIL);
  EXPECT_EQ(cookies, nullptr);
  // The cookie is stored for the folder /app/ and asked for as /app without the final slash. Taken
  // literally, that address lies outside the folder; it matches because the control treats the URL
  // as a folder.
  ASSERT_TRUE(InternetSetCookieA("http://cookies.example/app/", "session", "abc"));
  ASSERT_EQ(m_control->GetCookies(L"http://cookies.example/app", cookies), S_OK);
  ASSERT_NE(cookies, nullptr);
  const std::string text(reinterpret_cast<const char*>(cookies->GetData(false)));
  EXPECT_EQ(text, "session=abc");
  // The buffer belongs to the caller on success. It is set to null afterwards so that the refusals
  // below can be checked against it.
  delete cookies;
  cookies = nullptr;
  // URLs the viewer may ask for that no cookie store call takes: refused.
  for (const std::wstring& url :
       {L"file:///C:/" + std::wstring(300, L'f'), L"http://cookies.example/" + std::wstring(3000, L'a')}) {
    SCOPED_TRACE(url.size());
    EXPECT_EQ(m_control->GetCookies(url.c_str(), cookies), E_FAIL);
    EXPECT_EQ(cookies, nullptr);
  }
}

TEST_F(ZephVordaControlHookTest, NameIsThePlaceholder) {
  ZephPluginString name;
  ASSERT_EQ(m_control->GetPluginName(name), S_OK);
  EXPECT_STREQ(name.GetWideCharPtr(), L"<PluginName>");
}

TEST_F(ZephVordaControlHookTest, DrawPaintsTheDisplayIntoTheGivenDeviceContext) {
  ASSERT_TRUE(vordatest::EnsureUsableStatusFont());
  ASSERT_EQ(m_control->ProcessStopAnimation(L"Unexpected Error"), S_OK);
  ComPtr<IViewObject> view;
  ASSERT_EQ(m_unknown->QueryInterface(IID_IViewObject, view.put()), S_OK);
  PixelCanvas canvas(400, 200, kUnpainted);
  // The bounds cover 250 by 100 pixels, with the right and bottom edges outside: 349 and 149 are
  // the last painted positions, 350 and 150 the first untouched ones. The corners checked below
  // follow from this.
  RECTL bounds{100, 50, 350, 150};
  EXPECT_EQ(
      view->Draw(DVASPECT_ICON, -1, nullptr, nullptr, nullptr, canvas.dc(), &bounds, nullptr, nullptr, 0),
      DV_E_DVASPECT);
  EXPECT_EQ(
      view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, nullptr, &bounds, nullptr, nullptr, 0),
      E_INVALIDARG);
  // Looks at a point in the middle of the bounds after the two refused draws. A wrong aspect or a
  // missing device context must be noticed before anything is painted.
  EXPECT_EQ(canvas.At(200, 100), kUnpainted);
  ASSERT_EQ(
      view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, canvas.dc(), &bounds, nullptr, nullptr, 0),
      S_OK);
  // Inside the bounds: the display (white, with its black text); outside:
  // untouched.
  EXPECT_EQ(canvas.At(100, 50), kWhite);
  EXPECT_EQ(canvas.At(349, 149), kWhite);
  EXPECT_EQ(canvas.At(99, 49), kUnpainted);
  EXPECT_EQ(canvas.At(350, 150), kUnpainted);
  // The status text leaves dark pixels on the white ground. The limit is low on purpose, as the
  // exact number depends on the font of the machine.
  EXPECT_GT(canvas.DarkPixels(), 20);
  // The device context is handed back as it came.
  EXPECT_EQ(GetGraphicsMode(canvas.dc()), GM_COMPATIBLE);
}

TEST_F(ZephVordaControlHookTest, WindowPaintsAtTheExtentInPixelsNotAtItsClientSize) {
  ASSERT_TRUE(vordatest::EnsureUsableStatusFont());
  Site site(L"http://server/pages/page.html");
  ShowWindow(site.page, SW_SHOWNOACTIVATE);
  ComPtr<IOleObject> object;
  ASSERT_EQ(m_unknown->QueryInterface(IID_IOleObject, object.put()), S_OK);
  ASSERT_EQ(object->SetClientSite(&site), S_OK);
  SIZEL extent{10160, 5080};  // 4 by 2 inches
  ASSERT_EQ(object->SetExtent(DVASPECT_CONTENT, &extent), S_OK);
  ASSERT_EQ(object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &site, 0, site.page, nullptr), S_OK);
  HWND window = nullptr;
  ASSERT_EQ(m_control->GetWindow(&window), S_OK);
  RECT client{};
  GetClientRect(window, &client);
  // The window has the site's 320 pixels, while the extent asks for 384 by 192 at 96 per inch. The
  // test needs the two to differ, which is asserted once the width is known.
  ASSERT_EQ(client.right, 320);
  ASSERT_EQ(m_control->ProcessStopAnimation(L"Unexpected Error"), S_OK);
  HDC screen = GetDC(nullptr);
  const int width = MulDiv(GetDeviceCaps(screen, LOGPIXELSX), 10160, 2540);
  const int height = MulDiv(GetDeviceCaps(screen, LOGPIXELSY), 5080, 2540);
  ReleaseDC(nullptr, screen);
  ASSERT_NE(width, 320);
  InvalidateRect(window, nullptr, FALSE);
  SendMessageW(window, WM_PAINT, 0, 0);
  int x = 0, y = 0, cw = 0, ch = 0;
  m_control->GetDisplay()->GetContentRect(x, y, cw, ch);
  ASSERT_GT(cw, 0);
  // The content is centred in the extent, not in the window. With a width of 384 and a content of
  // 100, x would be 142; centred in the client area of 320 it would be 110.
  EXPECT_EQ(x, (width - cw) / 2);
  EXPECT_EQ(y, (height - ch) / 2);
  ComPtr<IOleInPlaceObject> inPlace;
  ASSERT_EQ(m_unknown->QueryInterface(IID_IOleInPlaceObject, inPlace.put()), S_OK);
  ASSERT_EQ(inPlace->InPlaceDeactivate(), S_OK);
  // The control belongs to the fixture and lives longer than this site, so it has to forget it
  // before the function returns.
  ASSERT_EQ(object->SetClientSite(nullptr), S_OK);
}

// Memory is the peak working set of the process: the off-screen bitmaps are
// cleared when made, so each one counts at its full size.
TEST_F(ZephVordaControlHookTest, DrawBuildsOnlyThePartTheDeviceContextShows) {
  ASSERT_TRUE(vordatest::EnsureUsableStatusFont());
  ASSERT_EQ(m_control->ProcessStopAnimation(L"Unexpected Error"), S_OK);
  ComPtr<IViewObject> view;
  ASSERT_EQ(m_unknown->QueryInterface(IID_IViewObject, view.put()), S_OK);
  // Drawn in full, 12000 by 12000 pixels of 4 bytes would take 576,000,000 bytes, about 549 MiB.
  // The limit of 48 MiB can be kept only if the off-screen bitmap covers just what the target
  // shows.
  const struct {
    const char* what;
    int canvasWidth, canvasHeight;
    RECT clip;  // empty: the whole canvas
    RECTL bounds;
    bool content;  // the display's content lies in what is shown
  } cases[] = {
      {"12000 square into a 64 square", 64, 64, {}, {0, 0, 12000, 12000}, false},
      {"12000 square centred on a 64 square", 64, 64, {}, {-5968, -5968, 6032, 6032}, true},
      {"12000 square into a clipped corner", 400, 200, {0, 0, 32, 32}, {0, 0, 12000, 12000}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PixelCanvas canvas(c.canvasWidth, c.canvasHeight, kUnpainted);
    // Clips the device context, not the bounds. The control has to ask the device what is visible;
    // the bounds it is given still cover 12000 units.
    if (!IsRectEmpty(&c.clip)) IntersectClipRect(canvas.dc(), c.clip.left, c.clip.top, c.clip.right, c.clip.bottom);
    const SIZE_T before = zephtest::ProcessMemory().peakWorkingSet;
    ASSERT_NE(before, 0u) << "the process's peak working set cannot be read";
    ASSERT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, canvas.dc(), &c.bounds, nullptr,
                         nullptr, 0),
              S_OK);
    EXPECT_LT(zephtest::Growth(before, zephtest::ProcessMemory().peakWorkingSet), 48 * zephtest::kMiB);
    EXPECT_EQ(canvas.At(0, 0), kWhite);
    if (!IsRectEmpty(&c.clip)) {
      // The clip ends at 32, so the pixel at 31 is the last one painted and the one at 32 keeps
      // the fill colour.
      EXPECT_EQ(canvas.At(c.clip.right - 1, c.clip.bottom - 1), kWhite);
      EXPECT_EQ(canvas.At(c.clip.right, c.clip.bottom), kUnpainted);
    }
    const int white = canvas.Count(kWhite);
    if (c.content) {
      EXPECT_LT(white, c.canvasWidth * c.canvasHeight);
    } else if (IsRectEmpty(&c.clip)) {
      EXPECT_EQ(white, c.canvasWidth * c.canvasHeight);
    }
  }
}

// Memory is the growth of the process's peak working set over each draw,
// beside drawing 64 units onto 64 pixels; the rows go from the cheapest up,
// as the peak only shows the largest draw of a process. No timing.
TEST_F(ZephVordaControlHookTest, DrawCostsThePixelsOfWhatTheDeviceShowsInEveryMappingMode) {
  ASSERT_TRUE(vordatest::EnsureUsableStatusFont());
  ComPtr<IViewObject> view;
  ASSERT_EQ(m_unknown->QueryInterface(IID_IViewObject, view.put()), S_OK);
  enum Target { Canvas, Metafile };
  const struct {
    const char* what;
    Target target;
    int mapMode;   // MM_TEXT, MM_ANISOTROPIC (12000 units onto 64 pixels) or MM_HIMETRIC
    double world;  // a world transform's scale, 0 for none
    RECTL bounds;  // in the device context's logical units
    RECT painted;  // on a 600 by 450 canvas, or on the metafile played back onto it
  } cases[] = {
      {"64 units onto 64 pixels", Canvas, MM_TEXT, 0, {0, 0, 64, 64}, {0, 0, 64, 64}},
      {"12000 anisotropic units onto 64 pixels",
       Canvas,
       MM_ANISOTROPIC,
       0,
       {0, 0, 12000, 12000},
       {0, 0, 64, 64}},
      {"6400 units at a world scale of 0.01", Canvas, MM_TEXT, 0.01, {0, 0, 6400, 6400}, {0, 0, 64, 64}},
      {"natural extent in HIMETRIC", Canvas, MM_HIMETRIC, 0, {0, -11430, 15240, 0}, {}},
      {"natural extent into an enhanced metafile in HIMETRIC",
       Metafile,
       MM_HIMETRIC,
       0,
       {0, -11430, 15240, 0},
       {0, 0, 600, 450}},
      {"12000 units into an enhanced metafile", Metafile, MM_TEXT, 0, {0, 0, 12000, 12000}, {0, 0, 600, 450}},
  };
  HDC screen = GetDC(nullptr);
  const int ppiX = GetDeviceCaps(screen, LOGPIXELSX);
  const int ppiY = GetDeviceCaps(screen, LOGPIXELSY);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RECT painted = c.painted;
    // The natural extent in pixels: 576 by 432 at 96 per inch. At higher resolutions it could
    // exceed the 600 by 450 canvas, so the table leaves room for the usual one only.
    if (IsRectEmpty(&painted)) painted = {0, 0, MulDiv(15240, ppiX, 2540), MulDiv(11430, ppiY, 2540)};
    PixelCanvas canvas(600, 450, kUnpainted);
    HDC dc = canvas.dc();
    HDC recorder = nullptr;
    if (c.target == Metafile) {
      const RECT frame{0, 0, 15240, 11430};  // HIMETRIC
      recorder = CreateEnhMetaFileW(screen, nullptr, &frame, nullptr);
      ASSERT_NE(recorder, nullptr);
      dc = recorder;
    }
    SetMapMode(dc, c.mapMode);
    if (c.mapMode == MM_ANISOTROPIC) {
      // The extents take effect only in a mode that allows scaling, so the mode is set first.
      // 12000 units then map onto 64 pixels, and the whole bounds shrink to a 64 by 64 square.
      SetWindowExtEx(dc, 12000, 12000, nullptr);
      SetViewportExtEx(dc, 64, 64, nullptr);
    }
    if (c.world != 0) {
      // World transforms are accepted only in the advanced graphics mode. At a scale of 0.01 the
      // 6400 units become 64 pixels; a draw that looked at the bounds alone would prepare a
      // picture of 6400 by 6400.
      SetGraphicsMode(dc, GM_ADVANCED);
      const XFORM scale{static_cast<FLOAT>(c.world), 0, 0, static_cast<FLOAT>(c.world), 0, 0};
      SetWorldTransform(dc, &scale);
    }
    const SIZE_T before = zephtest::ProcessMemory().peakWorkingSet;
    ASSERT_NE(before, 0u) << "the process's peak working set cannot be read";
    EXPECT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &c.bounds, nullptr, nullptr, 0),
              S_OK);
    const SIZE_T growth = zephtest::Growth(before, zephtest::ProcessMemory().peakWorkingSet);
    std::printf("[ MEMORY   ] Draw %s: peak working set +%zu MiB\n", c.what, growth / zephtest::kMiB);
    // At most 1024 by 1024 pixels into a metafile: 4 MiB of surface, as much
    // recorded, and the recorder's growth.
    EXPECT_LT(growth, 16 * zephtest::kMiB);
    if (recorder) {
      // Closing ends the recording and gives the picture, which can then be played. From here on
      // dc is no longer usable, so the checks below read the canvas.
      HENHMETAFILE picture = CloseEnhMetaFile(recorder);
      ASSERT_NE(picture, nullptr);
      SetMapMode(canvas.dc(), MM_TEXT);
      EXPECT_TRUE(PlayEnhMetaFile(canvas.dc(), picture, &painted));
      DeleteEnhMetaFile(picture);
    }
    // The idle display is white over the whole area, and nothing beyond it.
    const int area = (painted.right - painted.left) * (painted.bottom - painted.top);
    // An exact count works because the display is idle and has no text here. One white pixel too
    // many or too few means the picture was scaled or placed wrongly.
    EXPECT_EQ(canvas.Count(kWhite), area);
    EXPECT_EQ(canvas.At(painted.left, painted.top), kWhite);
    EXPECT_EQ(canvas.At(painted.right - 1, painted.bottom - 1), kWhite);
    if (painted.right < 600) {
      EXPECT_EQ(canvas.At(painted.right, 0), kUnpainted);
    }
  }
  ReleaseDC(nullptr, screen);
}

TEST_F(ZephVordaControlHookTest, DataLargerThanAPictureMayBeIsRefused) {
  ComPtr<IOleObject> object;
  ASSERT_EQ(m_unknown->QueryInterface(IID_IOleObject, object.put()), S_OK);
  ComPtr<IDataObject> data;
  ASSERT_EQ(m_unknown->QueryInterface(IID_IDataObject, data.put()), S_OK);
  HDC screen = GetDC(nullptr);
  const int ppiX = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  const int most = ZephVordaPluginInstance::kMaxDataPixels;
  // Each case sits right at a limit, on one side or the other. 2048 by 2049 makes 4,196,352
  // pixels, 2,048 more than the 2048 square that the next test renders, so width, height and area
  // are each tested apart from the others.
  const struct {
    const char* what;
    int width, height;
    HRESULT expected;
  } cases[] = {{"6000 square", 6000, 6000, E_FAIL},
               {"one pixel too wide", most + 1, 10, E_FAIL},
               {"one pixel too tall", 10, most + 1, E_FAIL},
               {"as wide as may be", most, 10, S_OK},
               {"as tall as may be", 10, most, S_OK},
               {"as wide as may be, one row past the area", most, 1025, E_FAIL},
               {"one row past the area", 2048, 2049, E_FAIL},
               {"one column past the area", 2049, 2048, E_FAIL}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SIZEL extent = HimetricOfPixels(c.width, c.height);
    // Makes sure that the extent really means the intended number of pixels on this screen.
    // Rounding by one would move a case across the limit and turn its meaning round.
    ASSERT_EQ(MulDiv(ppiX, extent.cx, 2540), c.width);
    ASSERT_EQ(object->SetExtent(DVASPECT_CONTENT, &extent), S_OK);
    FORMATETC format{CF_METAFILEPICT, nullptr, DVASPECT_CONTENT, -1, TYMED_MFPICT};
    STGMEDIUM medium{};
    const SIZE_T before = zephtest::ProcessMemory().peakWorkingSet;
    EXPECT_EQ(data->GetData(&format, &medium), c.expected);
    if (c.expected == S_OK) {
      EXPECT_EQ(medium.tymed, static_cast<DWORD>(TYMED_MFPICT));
      ReleaseStgMedium(&medium);
    } else {
      // A refused request leaves the medium empty, so there is nothing to release. The memory
      // check shows that the refusal came before a bitmap was made: 6000 by 6000 pixels of 4 bytes
      // would have taken 137 MiB.
      EXPECT_EQ(medium.tymed, static_cast<DWORD>(TYMED_NULL));
      EXPECT_LT(zephtest::Growth(before, zephtest::ProcessMemory().peakWorkingSet), 16 * zephtest::kMiB);
    }
  }
}

// Memory is the growth of the process's peak working set over one request,
// beside a 64-pixel picture: the largest area after it, as the peak only
// shows the largest request of a process.
TEST_F(ZephVordaControlHookTest, DataAtTheLargestAreaCostsNoMoreThanItsHeaderSays) {
  ASSERT_TRUE(vordatest::EnsureUsableStatusFont());
  ComPtr<IOleObject> object;
  ASSERT_EQ(m_unknown->QueryInterface(IID_IOleObject, object.put()), S_OK);
  ComPtr<IDataObject> data;
  ASSERT_EQ(m_unknown->QueryInterface(IID_IDataObject, data.put()), S_OK);
  const SIZE_T promised = static_cast<SIZE_T>(ZephVordaPluginInstance::kMaxDataArea) *
                          ZephVordaPluginInstance::kDataBytesPerPixel;
  // Ties the limits used here to the published constants. Whoever raises the area or the bytes per
  // pixel meets this line first and has to decide whether the cost is acceptable.
  ASSERT_EQ(promised, 64 * zephtest::kMiB);
  const struct {
    const char* what;
    int width, height;
    SIZE_T most;
  } cases[] = {{"64 square", 64, 64, 16 * zephtest::kMiB},
               {"2048 square", 2048, 2048, promised + 16 * zephtest::kMiB}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SIZEL extent = HimetricOfPixels(c.width, c.height);
    ASSERT_EQ(object->SetExtent(DVASPECT_CONTENT, &extent), S_OK);
    FORMATETC format{CF_METAFILEPICT, nullptr, DVASPECT_CONTENT, -1, TYMED_MFPICT};
    STGMEDIUM medium{};
    const SIZE_T before = zephtest::ProcessMemory().peakWorkingSet;
    ASSERT_NE(before, 0u) << "the process's peak working set cannot be read";
    ASSERT_EQ(data->GetData(&format, &medium), S_OK);
    const SIZE_T growth = zephtest::Growth(before, zephtest::ProcessMemory().peakWorkingSet);
    EXPECT_LT(growth, c.most);
    std::printf("[ MEMORY   ] GetData %s: peak working set +%zu MiB\n", c.what, growth / zephtest::kMiB);
    auto* record = static_cast<METAFILEPICT*>(GlobalLock(medium.hMetaFilePict));
    ASSERT_NE(record, nullptr);
    const MetafileBitmap bitmap = ReadMetafileBitmap(record->hMF);
    EXPECT_EQ(bitmap.pixels.size(), static_cast<size_t>(c.width) * c.height);
    GlobalUnlock(medium.hMetaFilePict);
    ReleaseStgMedium(&medium);
  }
}

TEST_F(ZephVordaControlHookTest, WindowAtATinyExtentPaintsNoMoreThanItsOwnArea) {
  ASSERT_TRUE(vordatest::EnsureUsableStatusFont());
  const struct {
    const char* what;
    LONG extent;
  } cases[] = {{"0 HIMETRIC", 0}, {"1 HIMETRIC", 1}, {"-1 HIMETRIC", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A control of its own for each extent, made in the loop. What one case left in a display or
    // an off-screen bitmap cannot help or harm the next.
    ComPtr<IUnknown> unknown;
    ASSERT_EQ(ZephVordaPluginInstance::Create(IID_IUnknown, unknown.put()), S_OK);
    auto* control = static_cast<ZephVordaPluginInstance*>(static_cast<ZephVordaPluginInterface*>(unknown.p));
    Site site(L"http://server/pages/page.html");
    SetRect(&site.placement, 0, 0, 160, 120);
    ShowWindow(site.page, SW_SHOWNOACTIVATE);
    ComPtr<IOleObject> object;
    ASSERT_EQ(unknown->QueryInterface(IID_IOleObject, object.put()), S_OK);
    ASSERT_EQ(object->SetClientSite(&site), S_OK);
    // As a page gives them: "_cx" and "_cy".
    PropertyBag bag;
    // The bag knows unsigned numbers only, so -1 goes in as 0xFFFFFFFF. The control has to make
    // sense of it and must not take it for an enormous extent.
    bag.PutUI4(L"_cx", static_cast<ULONG>(c.extent));
    bag.PutUI4(L"_cy", static_cast<ULONG>(c.extent));
    ComPtr<IPersistPropertyBag> persist;
    ASSERT_EQ(unknown->QueryInterface(IID_IPersistPropertyBag, persist.put()), S_OK);
    ASSERT_EQ(persist->Load(&bag, nullptr), S_OK);
    ASSERT_EQ(object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &site, 0, site.page, nullptr), S_OK);
    HWND window = nullptr;
    ASSERT_EQ(control->GetWindow(&window), S_OK);
    RECT client{};
    GetClientRect(window, &client);
    ASSERT_EQ(client.right, 160);
    ASSERT_EQ(control->ProcessStopAnimation(L"Unexpected Error"), S_OK);
    const SIZE_T before = zephtest::ProcessMemory().peakWorkingSet;
    ASSERT_NE(before, 0u) << "the process's peak working set cannot be read";
    // Painted three times, because a first paint may set things up that later ones reuse. Growth
    // with every paint, or a bitmap scaled up from a single pixel, would show in the total.
    for (int repaint = 0; repaint < 3; ++repaint) {
      InvalidateRect(window, nullptr, FALSE);
      SendMessageW(window, WM_PAINT, 0, 0);
    }
    EXPECT_LT(zephtest::Growth(before, zephtest::ProcessMemory().peakWorkingSet), 32 * zephtest::kMiB);
    // The content shrank to the one pixel the extent makes.
    int x = 0, y = 0, cw = 0, ch = 0;
    control->GetDisplay()->GetContentRect(x, y, cw, ch);
    EXPECT_LE(cw, 1);
    EXPECT_LE(ch, 1);
    ComPtr<IOleInPlaceObject> inPlace;
    ASSERT_EQ(unknown->QueryInterface(IID_IOleInPlaceObject, inPlace.put()), S_OK);
    ASSERT_EQ(inPlace->InPlaceDeactivate(), S_OK);
    ASSERT_EQ(object->SetClientSite(nullptr), S_OK);
  }
}

TEST_F(ZephVordaControlHookTest, DeactivatingWhileAPropertyDownloadWaitsLetsItFinishFirst) {
  OneShotServer server("HTTP/1.1 200 OK\r\nContent-Length: 3\r\nConnection: close\r\n\r\n4.2");
  Site site(L"http://server/pages/page.html");
  ComPtr<IOleObject> object;
  ASSERT_EQ(m_unknown->QueryInterface(IID_IOleObject, object.put()), S_OK);
  // The answer is in, but its reports wait for this thread's messages: the
  // property thread is still inside the request when the window goes.
  ASSERT_NO_FATAL_FAILURE(ActivateWithADownloadUnderWay(m_control, object.p, site, server));
  ComPtr<IOleInPlaceObject> inPlace;
  ASSERT_EQ(m_unknown->QueryInterface(IID_IOleInPlaceObject, inPlace.put()), S_OK);
  ASSERT_EQ(inPlace->InPlaceDeactivate(), S_OK);
  // The window's going waited for the thread, which finished its work.
  ZephPluginString version;
  // The property was fetched by the thread that the deactivation waited for. Finding 4.2 here
  // means its work was completed and not cut off, and that properties outlive the window.
  EXPECT_EQ(m_control->GetProperty(L"Version", version), S_OK);
  EXPECT_STREQ(version.GetWideCharPtr(), L"4.2");
  ASSERT_EQ(object->SetClientSite(nullptr), S_OK);
}

// The container activates the control again while its deactivation is under
// way: from its own queue, which the deactivation dispatches while it waits
// for the core's threads, or from the deactivation's report to the site. The
// re-activation is refused; the deactivation ends, and a re-activation after
// it starts the control again.
TEST_F(ZephVordaControlHookTest, ReactivationDuringDeactivationIsRefusedAndTheDeactivationEnds) {
  const struct {
    const char* what;
    bool fromTheQueue;
  } cases[] = {{"from the site's deactivation report", false}, {"from the container's queue", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OneShotServer server("HTTP/1.1 200 OK\r\nContent-Length: 3\r\nConnection: close\r\n\r\n4.2");
    Site site(L"http://server/pages/page.html");
    ComPtr<IOleObject> object;
    ASSERT_EQ(m_unknown->QueryInterface(IID_IOleObject, object.put()), S_OK);
    ASSERT_NO_FATAL_FAILURE(ActivateWithADownloadUnderWay(m_control, object.p, site, server));

    zephtest::PostedTasks queue;
    bool reactivated = false;
    HRESULT answer = S_OK;
    // Keeps the answer and the fact that it ran apart: the starting value S_OK would look like an
    // accepted activation, and the flag shows that the attempt took place at all.
    auto reactivate = [&] {
      answer = object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &site, 0, site.page, nullptr);
      reactivated = true;
    };
    if (c.fromTheQueue) {
      // Posted before the deactivation starts, so it waits in this thread's queue and runs when
      // the deactivation dispatches messages during its wait. In the other case the site's report
      // calls the same function directly.
      queue.Post(reactivate);
    } else {
      site.onDeactivate = reactivate;
    }
    ComPtr<IOleInPlaceObject> inPlace;
    ASSERT_EQ(m_unknown->QueryInterface(IID_IOleInPlaceObject, inPlace.put()), S_OK);
    {
      zephtest::HangGuard guard("InPlaceDeactivate with a re-activation during it");
      ASSERT_EQ(inPlace->InPlaceDeactivate(), S_OK);
    }
    // The second deactivation further down reports to the site as well. With the handler still in
    // place it would try to activate the control again from there.
    site.onDeactivate = nullptr;
    EXPECT_TRUE(reactivated);
    EXPECT_EQ(answer, E_UNEXPECTED);
    HWND window = reinterpret_cast<HWND>(1);
    EXPECT_EQ(inPlace->GetWindow(&window), E_FAIL);
    // The refused attempt must not have reached the site: one activation and one deactivation, as
    // if nothing had happened in between.
    EXPECT_EQ(site.activated, 1);
    EXPECT_EQ(site.deactivated, 1);
    // The thread finished its work before the deactivation ended.
    ZephPluginString version;
    EXPECT_EQ(m_control->GetProperty(L"Version", version), S_OK);
    EXPECT_STREQ(version.GetWideCharPtr(), L"4.2");

    // Once the deactivation has ended, the container may activate it again.
    ASSERT_EQ(object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &site, 0, site.page, nullptr), S_OK);
    EXPECT_EQ(site.activated, 2);
    ASSERT_EQ(inPlace->GetWindow(&window), S_OK);
    EXPECT_TRUE(IsWindow(window));
    {
      zephtest::HangGuard guard("InPlaceDeactivate");
      ASSERT_EQ(inPlace->InPlaceDeactivate(), S_OK);
    }
    EXPECT_FALSE(IsWindow(window));
    // The site is made anew in each round and the control is not, so the control has to let this
    // one go before the round ends.
    ASSERT_EQ(object->SetClientSite(nullptr), S_OK);
  }
}

// ---------------------------------------------------------------------------
// Page handlers of the viewer's calls that end a control, and a viewer that
// stops answering.

using vordatest::EndViewers;
using vordatest::Reported;

// The page's handler of what the fake viewer sends to the page window.
std::function<void()>* g_pageMessageHandler = nullptr;
// Stands in for the page's window procedure. The message number is registered by name, so two
// processes that register the same name get the same number. When no handler is set, the message
// gets the default treatment like all others.
LRESULT CALLBACK PageWithHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  static const UINT viewerMessage = RegisterWindowMessageW(L"ZephFakeViewerEvent");
  if (message == viewerMessage && g_pageMessageHandler) {
    (*g_pageMessageHandler)();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// The handler sets another DocumentFile, reads it back as a script would
// (without letting the page's messages run), and removes the element; the
// viewer calls while it answers a property call, or while the plug-in
// connects. No teardown may wait for the browser thread further down its own
// stack.
TEST_F(ZephVordaControlPageTest, PageHandlerThatSwitchesTheDocumentAndRemovesTheElementEnds) {
  const struct {
    const char* what;
    const wchar_t* mode;
    bool bySentMessage;
    bool otherControl;  // the handler switches and removes a second control
  } rows[] = {
      {"event while the viewer answers a property call", L"event-on-property", false, false},
      {"sent message while the viewer answers a property call", L"send-on-property", true, false},
      {"event while the plug-in connects", L"event-on-connect", false, false},
      {"event of one control that switches another", L"event-on-property", false, true},
  };
  int run = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const std::wstring report = m_temp / (L"viewer-" + std::to_wstring(++run) + L".txt");
    const std::wstring otherReport = m_temp / (L"other-" + std::to_wstring(run) + L".txt");
    Site site(L"http://server/pages/page.html");
    // Replaces the procedure of this one window, not of its class, so pages made by other tests
    // keep the default behaviour.
    SetWindowLongPtrW(site.page, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PageWithHandler));
    PropertyBag bag;
    bag.PutString(L"DocumentFile", L"first.vorda");
    ComPtr<IUnknown> other;
    if (row.otherControl) {
      SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_REPORT", otherReport.c_str());
      SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_MODE", nullptr);
      Create(other);
      Activate(other.p, &bag, site);
      // The second control's viewer must be up before the variables change for the first one, or
      // it might start with the wrong mode and write to the wrong report.
      ASSERT_TRUE(vordatest::ViewerReady(otherReport));
    }
    SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_REPORT", report.c_str());
    SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_MODE", row.mode);
    ComPtr<IUnknown> control;
    Create(control);
    IUnknown* target = row.otherControl ? other.p : control.p;

    ComPtr<ZephVordaPluginInterface> typed;
    // The interfaces are fetched before anything can fire. The handler runs in the middle of
    // another call and then needs no more than these ready pointers.
    ASSERT_EQ(target->QueryInterface(zephvorda::kIID_ZephVordaPluginInterface, typed.put()), S_OK);
    ComPtr<IOleInPlaceObject> inPlace;
    ASSERT_EQ(target->QueryInterface(IID_IOleInPlaceObject, inPlace.put()), S_OK);
    int handled = 0;
    HRESULT switched = E_FAIL;
    std::wstring stored;
    HRESULT removed = E_FAIL;
    std::function<void()> handler = [&] {
      // The handler may be entered again, by a further event or by messages its own calls
      // dispatch. Only the first entry acts; later ones just count.
      if (handled++) return;
      BSTR value = SysAllocString(L"switched.vorda");
      switched = typed->put_DocumentFile(value);
      SysFreeString(value);
      const ULONGLONG deadline = GetTickCount64() + zephtest::kPatienceMs;
      // Waits with Sleep, as a script would block its page. If the resolving of the document
      // needed this thread's messages, the loop would run until its deadline, and the stored text
      // would be wrong.
      while ((stored = DocumentFile(target)) != L"http://server/pages/switched.vorda" &&
             GetTickCount64() < deadline) {
        Sleep(5);
      }
      removed = inPlace->InPlaceDeactivate();
    };
    g_pageMessageHandler = &handler;
    EventSink sink;
    // The sink gets a copy of the function, and the window procedure uses the original. Both refer
    // to the same local variables, so handled counts the entries from either side.
    sink.onEvent = handler;
    ComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(control->QueryInterface(IID_IConnectionPointContainer, container.put()), S_OK);
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(container->FindConnectionPoint(zephvorda::kIID_ZephPluginInstanceMSEvents, point.put2()), S_OK);
    DWORD cookie = 0;
    // In the row with a sent message the page's window procedure is the way in. Without the sink,
    // an event cannot run the handler first and hide whether the message did.
    if (!row.bySentMessage) {
      ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
    }

    Activate(control.p, &bag, site);
    // In the connect mode the activation alone leads to the event. In the others a connected
    // viewer has to receive a property before it calls the page, and the second document is that
    // property.
    if (std::wstring(row.mode) != L"event-on-connect") {
      ASSERT_TRUE(vordatest::ViewerReady(report));
      ComPtr<ZephVordaPluginInterface> source;
      ASSERT_EQ(control->QueryInterface(zephvorda::kIID_ZephVordaPluginInterface, source.put()), S_OK);
      BSTR second = SysAllocString(L"second.vorda");
      EXPECT_EQ(source->put_DocumentFile(second), S_OK);
      SysFreeString(second);
    }
    {
      zephtest::HangGuard guard(row.what);
      EXPECT_TRUE(PumpUntil([&] { return handled > 0; }));
    }
    // The handler is a local of this round. The global pointer is cleared before it goes, so a
    // late message finds none.
    g_pageMessageHandler = nullptr;
    EXPECT_EQ(switched, S_OK);
    EXPECT_EQ(stored, L"http://server/pages/switched.vorda");
    EXPECT_EQ(removed, S_OK);
    HWND window = reinterpret_cast<HWND>(1);
    EXPECT_EQ(inPlace->GetWindow(&window), E_FAIL);
    // A viewer that was connected heard of the element's end.
    if (std::wstring(row.mode) != L"event-on-connect") {
      EXPECT_TRUE(PumpUntil([&] { return Reported(row.otherControl ? otherReport : report, "detach\n"); }));
    }
    if (cookie) point->Unadvise(cookie);
    // Cleans up both controls without asking which one the handler removed. A second deactivation
    // and a missing second control have to be harmless, and both controls let the site go before
    // it is destroyed.
    for (IUnknown* each : {control.p, other.p}) {
      ComPtr<IOleInPlaceObject> done;
      if (each && SUCCEEDED(each->QueryInterface(IID_IOleInPlaceObject, done.put())))
        done->InPlaceDeactivate();
      ComPtr<IOleObject> object;
      if (each && SUCCEEDED(each->QueryInterface(IID_IOleObject, object.put())))
        object->SetClientSite(nullptr);
    }
    EndViewers(report);
    EndViewers(otherReport);
  }
  SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_REPORT", m_report.c_str());
  SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_MODE", L"exit:0");
}

// The viewer stops answering at its detach, in the response to a request of
// its own whose answer comes while the control's teardown waits for that
// detach (the viewer holds its answer until the response calls it), or once
// it answered its detach (the release of its object is then the call it does
// not answer).
TEST_F(ZephVordaControlHookTest, DeactivationEndsWhenTheViewerStopsAnswering) {
  // Held, and used by the first row alone, whose mode carries its address. It answers one request;
  // setting its event again in the later rows changes nothing.
  OneShotServer server("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello", true);
  ASSERT_NE(server.port(), 0);
  const std::wstring url = L"http://127.0.0.1:" + std::to_wstring(server.port()) + L"/part.vorda";
  const struct {
    const char* what;
    std::wstring mode;
    bool property;  // a property goes to the viewer during the teardown
    bool detached;  // the viewer answers its detach
  } rows[] = {{"hangs in the response to its request", L"hang-on-response:" + url, false, false},
              {"hangs at its detach", L"hang-on-detach", false, false},
              {"hangs at a property sent during the teardown", L"hang-on-property", true, false},
              {"hangs once it answered its detach", L"hang-after-detach", false, true}};
  SetEnvironmentVariableW(L"ZEPHVORDA_TEST_BIN", zephtest::BinFolder().c_str());
  // This fixture does not register a viewer by itself, unlike the one for pages, so the test does
  // both steps here. TearDown removes the registration.
  RegisterViewer(L"\"%ZEPHVORDA_TEST_BIN%ZephFakeViewer.exe\" -object %1");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    zephtest::TempFolder temp;
    const std::wstring report = temp / L"viewer.txt";
    SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_REPORT", report.c_str());
    SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_MODE", row.mode.c_str());
    Site site(L"http://server/pages/page.html");
    ComPtr<IOleObject> object;
    ASSERT_EQ(m_unknown->QueryInterface(IID_IOleObject, object.put()), S_OK);
    ASSERT_EQ(object->SetClientSite(&site), S_OK);
    PropertyBag bag;
    bag.PutString(L"DocumentFile", L"part.vorda");
    ComPtr<IPersistPropertyBag> persist;
    ASSERT_EQ(m_unknown->QueryInterface(IID_IPersistPropertyBag, persist.put()), S_OK);
    ASSERT_EQ(persist->Load(&bag, nullptr), S_OK);
    ASSERT_EQ(object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &site, 0, site.page, nullptr), S_OK);
    ASSERT_TRUE(vordatest::ViewerReady(report));
    if (row.property) {
      ASSERT_TRUE(vordatest::PropertyHandled(*m_control, L"Scene", L"front"));
    }

    ComPtr<IOleInPlaceObject> inPlace;
    ASSERT_EQ(m_unknown->QueryInterface(IID_IOleInPlaceObject, inPlace.put()), S_OK);
    {
      // The server answers once the teardown dispatches messages.
      zephtest::PostedTasks tasks;
      tasks.Post([&] { server.Answer(); });
      vordatest::ClockThatLeapsOnceTheViewerHangs clock(report);
      zephtest::HangGuard guard(row.what);
      EXPECT_EQ(inPlace->InPlaceDeactivate(), S_OK);
    }
    // The viewer was called, and did not answer; nothing called it after.
    EXPECT_TRUE(Reported(report, "hang\n"));
    EXPECT_EQ(Reported(report, "detach\n"), row.detached);
    EXPECT_FALSE(Reported(report, "end\n"));
    HWND window = reinterpret_cast<HWND>(1);
    EXPECT_EQ(inPlace->GetWindow(&window), E_FAIL);
    EXPECT_EQ(site.deactivated, 1);
    vordatest::EndThreadCOMWhileTheViewerHangs();
    // The control goes on: activated again, it starts a viewer of its own.
    EndViewers(report);
    // Ending the old viewer and removing its report come before the new activation. ViewerReady
    // would otherwise be satisfied by what the hung viewer wrote.
    DeleteFileW(report.c_str());
    SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_MODE", nullptr);
    ASSERT_EQ(object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &site, 0, site.page, nullptr), S_OK);
    EXPECT_TRUE(vordatest::ViewerReady(report));
    EXPECT_EQ(inPlace->InPlaceDeactivate(), S_OK);
    EXPECT_TRUE(PumpUntil([&] { return Reported(report, "detach\n"); }));
    ASSERT_EQ(object->SetClientSite(nullptr), S_OK);
    EndViewers(report);
  }
}

}  // namespace

namespace {

// The control in a page whose event handler runs `handler`, with a fake viewer
// in `mode` writing `report`; deactivated, left by its site and its viewers
// ended at the end.
class PageWithViewer {
 public:
  // The environment is set here and the viewer starts in Activate, so one page with its mode has
  // to be made and activated before the next. The control is kept without a reference and must
  // outlive this object.
  PageWithViewer(IUnknown* control, const std::wstring& report, const wchar_t* mode)
      : m_control(control), m_report(report), m_site(L"http://server/pages/page.html") {
    SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_REPORT", report.c_str());
    SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_MODE", mode);
    ComPtr<IConnectionPointContainer> container;
    if (SUCCEEDED(control->QueryInterface(IID_IConnectionPointContainer, container.put()))) {
      container->FindConnectionPoint(zephvorda::kIID_ZephPluginInstanceMSEvents, m_point.put2());
    }
    if (m_point.p) m_point->Advise(&sink, &m_cookie);
  }
  ~PageWithViewer() {
    // The sink is removed first. Tests give it handlers that refer to locals declared after the
    // page, and these are gone by the time this destructor runs; an event during the deactivation
    // below would call into them.
    if (m_cookie) m_point->Unadvise(m_cookie);
    ComPtr<IOleInPlaceObject> inPlace;
    if (SUCCEEDED(m_control->QueryInterface(IID_IOleInPlaceObject, inPlace.put()))) {
      vordatest::ClockThatLeapsOnceTheViewerHangs clock(m_report);
      zephtest::HangGuard guard("the page's end");
      // Runs for pages whose test has already deactivated the control as well, and for pages whose
      // viewer hangs. The result is ignored, since the point is that the call returns.
      inPlace->InPlaceDeactivate();
    }
    ComPtr<IOleObject> object;
    if (SUCCEEDED(m_control->QueryInterface(IID_IOleObject, object.put()))) object->SetClientSite(nullptr);
    vordatest::EndViewers(m_report);
  }
  // The control holds the addresses of the sink and the site inside this object, so a copy or a
  // moved instance would leave it with the wrong ones.
  PageWithViewer(const PageWithViewer&) = delete;
  PageWithViewer& operator=(const PageWithViewer&) = delete;

  // Loads DocumentFile "first.vorda" and activates the control in place.
  void Activate() {
    ComPtr<IOleObject> object;
    ASSERT_EQ(m_control->QueryInterface(IID_IOleObject, object.put()), S_OK);
    ASSERT_EQ(object->SetClientSite(&m_site), S_OK);
    ComPtr<IPersistPropertyBag> persist;
    ASSERT_EQ(m_control->QueryInterface(IID_IPersistPropertyBag, persist.put()), S_OK);
    PropertyBag bag;
    bag.PutString(L"DocumentFile", L"first.vorda");
    ASSERT_EQ(persist->Load(&bag, nullptr), S_OK);
    ASSERT_EQ(object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &m_site, 0, m_site.page, nullptr), S_OK);
  }
  HRESULT Deactivate() {
    ComPtr<IOleInPlaceObject> inPlace;
    if (FAILED(m_control->QueryInterface(IID_IOleInPlaceObject, inPlace.put()))) return E_FAIL;
    return inPlace->InPlaceDeactivate();
  }
  // Sends the verb alone. The site and the loaded document are expected to be still in the
  // control, so this also works from inside an event handler right after Deactivate.
  HRESULT Reactivate() {
    ComPtr<IOleObject> object;
    if (FAILED(m_control->QueryInterface(IID_IOleObject, object.put()))) return E_FAIL;
    return object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &m_site, 0, m_site.page, nullptr);
  }
  // The page's script sets DocumentFile: a property the viewer is sent.
  HRESULT SetDocument(const wchar_t* value) {
    ComPtr<ZephVordaPluginInterface> typed;
    if (FAILED(m_control->QueryInterface(zephvorda::kIID_ZephVordaPluginInterface, typed.put()))) return E_FAIL;
    BSTR text = SysAllocString(value);
    const HRESULT hr = typed->put_DocumentFile(text);
    SysFreeString(text);
    return hr;
  }

  // Public so that a test can set its handler and read the recorded calls. It is connected from
  // the constructor on, before the viewer starts, so that even an event at connect time is seen.
  EventSink sink;

 private:
  IUnknown* m_control;
  std::wstring m_report;
  Site m_site;
  ComPtr<IConnectionPoint> m_point;
  DWORD m_cookie = 0;
};

// What `object` answers for its method "Name"; "?" when the call fails.
std::wstring NameOf(IDispatch* object) {
  // A null object gives the same "?" as a failed call, so the caller can pass whatever the event
  // delivered.
  if (!object) return L"?";
  LPOLESTR name = const_cast<LPOLESTR>(L"Name");
  DISPID id = DISPID_UNKNOWN;
  if (FAILED(object->GetIDsOfNames(IID_NULL, &name, 1, 0x800, &id))) return L"?";
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  VARIANT result;
  VariantInit(&result);
  // The type is checked before the string is read. On a different type the variant is still
  // cleared, as the call may have put something in it that needs freeing.
  if (FAILED(object->Invoke(id, IID_NULL, 0x800, DISPATCH_METHOD, &none, &result, nullptr, nullptr)) ||
      V_VT(&result) != VT_BSTR) {
    VariantClear(&result);
    return L"?";
  }
  std::wstring text(V_BSTR(&result), SysStringLen(V_BSTR(&result)));
  VariantClear(&result);
  return text;
}

}  // namespace

// The page removes the element inside an event the viewer fires from within
// a call the plug-in made while the session ran (a property send, the lookup
// at connect), and the viewer then stops answering inside that call. The
// call's wait, begun unbounded, is bounded from the teardown on: the
// browser's thread comes back.
TEST_F(ZephVordaControlHookTest, WaitUnderWayWhenTheTeardownBeginsIsBoundedFromThen) {
  zephtest::TempFolder temp;
  SetEnvironmentVariableW(L"ZEPHVORDA_TEST_BIN", zephtest::BinFolder().c_str());
  RegisterViewer(L"\"%ZEPHVORDA_TEST_BIN%ZephFakeViewer.exe\" -object %1");
  const struct {
    const char* what;
    const wchar_t* mode;
    bool property;  // the call is a property send, not the lookup
  } rows[] = {{"stops inside the property send whose event removed the element", L"event-then-hang-on-property",
               true},
              {"stops inside the lookup whose event removed the element", L"event-then-hang-on-connect", false}};
  int run = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const std::wstring report = temp / (L"viewer-" + std::to_wstring(++run) + L".txt");
    ComPtr<IUnknown> control;
    // A control for each row instead of the fixture's own: the first row ends with a viewer that
    // hangs, and the second must not inherit anything from it. It is declared before the page, so
    // it is still there when the page's destructor uses it.
    ASSERT_EQ(ZephVordaPluginInstance::Create(IID_IUnknown, control.put()), S_OK);
    PageWithViewer page(control.p, report, row.mode);
    HRESULT removed = E_FAIL;
    int handled = 0;
    page.sink.onEvent = [&] {
      // Only the first event removes the element. The deactivation runs inside the call that waits
      // for the viewer, further down on the same stack, so that call has to learn of it while it
      // is waiting.
      if (handled++ == 0) removed = page.Deactivate();
    };
    ASSERT_NO_FATAL_FAILURE(page.Activate());
    if (row.property) {
      // With a property send the viewer has to be connected first. In the other row the event
      // comes during the lookup, before the viewer could count as ready, so waiting for that here
      // would be wrong.
      ASSERT_TRUE(vordatest::ViewerReady(report));
      EXPECT_EQ(page.SetDocument(L"second.vorda"), S_OK);
    }
    {
      vordatest::ClockThatLeapsOnceTheViewerHangs clock(report);
      zephtest::HangGuard guard(row.what);
      // The predicate is looked at once the call that dispatched the event
      // has come back.
      EXPECT_TRUE(PumpUntil([&] { return handled > 0 && Reported(report, "hang\n"); }));
    }
    EXPECT_EQ(removed, S_OK);
    EXPECT_EQ(handled, 1);
    vordatest::EndThreadCOMWhileTheViewerHangs();
  }
  // Removed altogether, as this fixture sets no defaults that could be put back.
  SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_REPORT", nullptr);
  SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_MODE", nullptr);
}

// The viewer passes an object of its own with an event; the page keeps it,
// calls it, and lets it go once the viewer has stopped answering: neither the
// release nor the end of the thread's COM waits for the viewer.
TEST_F(ZephVordaControlHookTest, ObjectsOfAViewerEventKeptByThePageAreLetGoWithoutWaitingForTheViewer) {
  zephtest::TempFolder temp;
  SetEnvironmentVariableW(L"ZEPHVORDA_TEST_BIN", zephtest::BinFolder().c_str());
  RegisterViewer(L"\"%ZEPHVORDA_TEST_BIN%ZephFakeViewer.exe\" -object %1");
  const std::wstring report = temp / L"viewer-object.txt";
  PageWithViewer page(m_unknown.p, report, L"event-object");
  IDispatch* kept[2] = {nullptr, nullptr};
  std::wstring answered;
  page.sink.onEvent = [&] {
    const EventSink::Call& call = page.sink.calls.back();
    kept[0] = call.first;
    kept[1] = call.second;
    for (IDispatch* object : kept) {
      // The sink recorded the pointers without a reference. These two calls are what keeps the
      // objects alive past the event, and each needs one Release later.
      if (object) object->AddRef();
    }
    // Called while the event is still running, when the viewer can answer. It shows that the
    // objects work across the process border before the viewer falls silent.
    answered = NameOf(kept[0]);
  };
  ASSERT_NO_FATAL_FAILURE(page.Activate());
  ASSERT_TRUE(vordatest::ViewerReady(report));
  EXPECT_EQ(page.SetDocument(L"second.vorda"), S_OK);
  ASSERT_TRUE(PumpUntil([&] { return Reported(report, "hang\n"); }));
  ASSERT_NE(kept[0], nullptr);
  ASSERT_NE(kept[1], nullptr);
  EXPECT_EQ(answered, L"viewer-object");
  EXPECT_TRUE(Reported(report, "object called\n"));
  {
    zephtest::HangGuard guard("the page's release of the viewer's objects");
    // The loop takes the pointers by reference so that the null is written back to the array. The
    // releases must return although the viewer no longer answers, which is what the guard watches.
    for (IDispatch*& object : kept) {
      object->Release();
      object = nullptr;
    }
  }
  vordatest::EndThreadCOMWhileTheViewerHangs();
  SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_REPORT", nullptr);
  SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_MODE", nullptr);
}

// The page removes the element and activates it again inside an event the
// viewer fires while the plug-in looks that viewer up. The new session talks
// to its own viewer: it connects, and the detach goes to it, never to the
// first one. Several rounds: a new session's channel may be made where the
// last one's was.
TEST_F(ZephVordaControlPageTest, ElementActivatedAgainDuringTheLookupTalksToItsOwnViewer) {
  for (int round = 1; round <= 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Each round has its own pair of reports. The two viewers of a round can then be told apart,
    // and nothing from an earlier round can satisfy a check.
    const std::wstring first = m_temp / (L"first-" + std::to_wstring(round) + L".txt");
    const std::wstring second = m_temp / (L"second-" + std::to_wstring(round) + L".txt");
    ComPtr<IUnknown> control;
    Create(control);
    {
      PageWithViewer page(control.p, first, L"event-on-connect");
      HRESULT removed = E_FAIL;
      HRESULT activated = E_FAIL;
      int handled = 0;
      page.sink.onEvent = [&] {
        if (handled++) return;
        // The first session ends in the middle of its own lookup. The variables are changed after
        // that and before the new activation, so the viewer started by the latter writes to the
        // second report in the normal mode.
        removed = page.Deactivate();
        SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_REPORT", second.c_str());
        SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_MODE", nullptr);
        activated = page.Reactivate();
      };
      ASSERT_NO_FATAL_FAILURE(page.Activate());
      {
        zephtest::HangGuard guard("the re-activation during the lookup");
        // Waits for the second viewer to connect. Were the interrupted lookup to carry on with the
        // new session's state, or the new session to take up the first viewer, this report would
        // not get that far.
        ASSERT_TRUE(vordatest::ViewerReady(second));
      }
      EXPECT_EQ(removed, S_OK);
      EXPECT_EQ(activated, S_OK);
      EXPECT_TRUE(Reported(second, "connect 00000000\n"));
      EXPECT_TRUE(Reported(second, "query 00000000 http://server/pages/first.vorda\n"));
      EXPECT_EQ(page.Deactivate(), S_OK);
      EXPECT_TRUE(PumpUntil([&] { return Reported(second, "detach\n"); }));
      // The detach went to the second viewer, and the first must not have received one. The wait
      // above comes before this check, so a misdirected detach has had its time to arrive.
      EXPECT_FALSE(Reported(first, "detach\n"));
      // The page's destructor ends the viewers of the first report only, the one it was made with,
      // so those of the second are ended here.
      vordatest::EndViewers(second);
    }
    vordatest::EndViewers(first);
  }
  SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_REPORT", m_report.c_str());
  SetEnvironmentVariableW(L"ZEPHFAKEVIEWER_MODE", L"exit:0");
}
