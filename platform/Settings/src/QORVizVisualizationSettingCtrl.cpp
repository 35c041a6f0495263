/*
 * Serves the visualization settings in two ways: through a component that implements the setting
 * interface, and through the kernel's plain QORGet functions. Both are generated from setting
 * lists and end in the same small helpers, which fetch the repository on each call and use the
 * list's defaults where no matching value is stored. A static registration object makes the
 * component known to the dictionary by its class name. File-level switches, set by the functions
 * at the end, let tests force failures of creation, of the interface query or of single settings.
 */
#include "QORVizVisualizationSettingCtrl.h"

#include <set>
#include <string>

#include "QORDictionary.h"
#include "QORObject.h"
#include "QORSettingRepository.h"
#include "QORVisualizationSettingAccessors.h"
#include "VelmoVisualizationSettingAtt.h"

// The two identifiers differ in their first field and their last byte. Callers find an interface
// by exact comparison, so a changed value cuts off whoever still uses the old one.
const IID IID_QORIVizVisualizationSettingAtt = {
    0x7d3e5a10, 0x41c2, 0x4f8b, {0x9a, 0x61, 0x2c, 0x5d, 0x80, 0x13, 0x6e, 0x01}};
const IID IID_VelmoVisualizationSettingAtt = {
    0x7d3e5a11, 0x41c2, 0x4f8b, {0x9a, 0x61, 0x2c, 0x5d, 0x80, 0x13, 0x6e, 0x02}};

QORIVizVisualizationSettingAtt::~QORIVizVisualizationSettingAtt() = default;

namespace {

// These switches and the counter are shared by all components and stay as set until a test changes
// them back.
bool failCreation = false;
bool failQuery = false;
int creations = 0;
// The set is built on first use and never destroyed, so it can be reached from other static
// constructors and destructors whatever their order.
std::set<std::string>& FailingSettings() {
  static auto* names = new std::set<std::string>;
  return *names;
}

// The forced failure sits here because every read, write, info and lock in this file fetches its
// repository through this function. A name in the set therefore makes all of them return E_FAIL
// for that setting.
QORSettingRepository* Repository(const char* name) {
  if (FailingSettings().count(name)) return nullptr;
  return QORSettingRepository::GetRepository(QORVizVisualizationSettingCtrl::RepositoryName(), 0, 1, nullptr);
}

// Reads count values, or gives the kernel's defaults while none are stored.
template <class T>
HRESULT ReadNumbers(const char* name, const T* defaults, T* out, int count) {
  QORSettingRepository* r = Repository(name);
  // Returns before out is touched. The QORGet functions rely on this: they preload the default and
  // ignore the result.
  if (!r) return E_FAIL;
  // Three is the widest setting, a color, so count must not exceed 3.
  T values[3];
  // Anything but the full count selects the defaults for all values, never a mix: if a color read
  // reports 1 instead of 3, all three channels come from defaults.
  if (r->ReadSetting(name, values, count) != count)
    for (int i = 0; i < count; ++i) values[i] = defaults[i];
  for (int i = 0; i < count; ++i) out[i] = values[i];
  return S_OK;
}
HRESULT ReadBool(const char* name, bool fallback, bool& out) {
  QORSettingRepository* r = Repository(name);
  if (!r) return E_FAIL;
  bool value = fallback;
  // The fallback is assigned again because the read was given the address of value and may have
  // changed it without reporting exactly one value.
  if (r->ReadSetting(name, &value) != 1) value = fallback;
  out = value;
  return S_OK;
}
template <class T>
HRESULT WriteNumbers(const char* name, const T* values, int count) {
  QORSettingRepository* r = Repository(name);
  return r ? r->WriteSetting(name, values, count) : E_FAIL;
}
HRESULT WriteValue(const char* name, bool value) {
  QORSettingRepository* r = Repository(name);
  return r ? r->WriteSetting(name, value) : E_FAIL;
}
HRESULT ReadInfo(const char* name, QORSettingInfo& info) {
  QORSettingRepository* r = Repository(name);
  return r ? r->GetInfo(name, info) : E_FAIL;
}
HRESULT WriteLock(const char* name, bool locked) {
  QORSettingRepository* r = Repository(name);
  return r ? r->SetLock(name, locked) : E_FAIL;
}

// The component keeps no setting values of its own. Each call goes to the repository, so several
// instances work on the same settings.
class Component : public QORIVizVisualizationSettingAtt {
 public:
  // The registration below uses the same class name, which keeps the object's late type and its
  // dictionary entry in step.
  Component() { SetLateType(QORVizVisualizationSettingCtrl::ClassName()); }

// The list gives defaults as numbers, hence the comparison with 0. The name is turned into the
// repository key, so renaming a list entry also changes where its value is stored.
#define QOR_VIS_IMPL_BOOL(N, d0)                                                \
  HRESULT Get##N(bool& value) override { return ReadBool(#N, d0 != 0, value); } \
  HRESULT Set##N(bool value) override { return WriteValue(#N, value); }
#define QOR_VIS_IMPL_INT(N, d0)             \
  HRESULT Get##N(int32_t& value) override { \
    const int32_t d[1] = {d0};              \
    return ReadNumbers(#N, d, &value, 1);   \
  }                                         \
  HRESULT Set##N(int32_t value) override { return WriteNumbers(#N, &value, 1); }
#define QOR_VIS_IMPL_REAL(N, d0)                 \
  HRESULT Get##N(float& value) override {        \
    const float d[1] = {static_cast<float>(d0)}; \
    return ReadNumbers(#N, d, &value, 1);        \
  }                                              \
  HRESULT Set##N(float value) override { return WriteNumbers(#N, &value, 1); }
// The getter reads into a local array and copies out only on success, so the caller's three
// references keep their values after a failure. Neither direction limits the range, unlike the
// QORGet functions.
#define QOR_VIS_IMPL_COLOR(N, d0, d1, d2)                                \
  HRESULT Get##N(int32_t& red, int32_t& green, int32_t& blue) override { \
    int32_t rgb[3];                                                      \
    const int32_t d[3] = {d0, d1, d2};                                   \
    const HRESULT hr = ReadNumbers(#N, d, rgb, 3);                       \
    if (SUCCEEDED(hr)) {                                                 \
      red = rgb[0];                                                      \
      green = rgb[1];                                                    \
      blue = rgb[2];                                                     \
    }                                                                    \
    return hr;                                                           \
  }                                                                      \
  HRESULT Set##N(int32_t red, int32_t green, int32_t blue) override {    \
    const int32_t rgb[3] = {red, green, blue};                           \
    return WriteNumbers(#N, rgb, 3);                                     \
  }
// Kinds that differ for other users of the list collapse here to four stored forms: the code
// kinds, for example, are all plain 32-bit integers.
#define QOR_VIS_IMPL_Bool(N, d0, d1, d2) QOR_VIS_IMPL_BOOL(N, d0)
#define QOR_VIS_IMPL_BoolW(N, d0, d1, d2) QOR_VIS_IMPL_BOOL(N, d0)
#define QOR_VIS_IMPL_Occlusion(N, d0, d1, d2) QOR_VIS_IMPL_BOOL(N, d0)
#define QOR_VIS_IMPL_Int(N, d0, d1, d2) QOR_VIS_IMPL_INT(N, d0)
#define QOR_VIS_IMPL_FsaaCode(N, d0, d1, d2) QOR_VIS_IMPL_INT(N, d0)
#define QOR_VIS_IMPL_SliCode(N, d0, d1, d2) QOR_VIS_IMPL_INT(N, d0)
#define QOR_VIS_IMPL_TransparencyCode(N, d0, d1, d2) QOR_VIS_IMPL_INT(N, d0)
#define QOR_VIS_IMPL_GraphicsApiCode(N, d0, d1, d2) QOR_VIS_IMPL_INT(N, d0)
#define QOR_VIS_IMPL_BackFaceCode(N, d0, d1, d2) QOR_VIS_IMPL_INT(N, d0)
#define QOR_VIS_IMPL_Retired(N, d0, d1, d2) QOR_VIS_IMPL_INT(N, d0)
#define QOR_VIS_IMPL_Real(N, d0, d1, d2) QOR_VIS_IMPL_REAL(N, d0)
#define QOR_VIS_IMPL_Color(N, d0, d1, d2) QOR_VIS_IMPL_COLOR(N, d0, d1, d2)
#define QOR_VIS_IMPL_ColorRW(N, d0, d1, d2) QOR_VIS_IMPL_COLOR(N, d0, d1, d2)
// Info and lock methods are added for every kind, including ColorRW, whose script members do not
// offer them.
#define QOR_VIS_IMPL(kind, N, d0, d1, d2)                                                  \
  QOR_VIS_IMPL_##kind(N, d0, d1, d2) HRESULT Get##N##Info(QORSettingInfo& info) override { \
    return ReadInfo(#N, info);                                                             \
  }                                                                                        \
  HRESULT Set##N##Lock(bool locked) override { return WriteLock(#N, locked); }

  QOR_VIS_SETTING_ATTRIBUTES(QOR_VIS_IMPL)

  HRESULT SetBackFaceTransparencyModeEnabled(bool enabled) override {
    int32_t code = 0;
    RETURN_IF_FAILED(GetTransparencyMode(code));
    // Switching off stores 0. Switching on keeps a non-zero code and otherwise stores 1: a stored
    // 2 stays 2, a stored 0 becomes 1. A 2 that is switched off and on again comes back as 1,
    // since the old code is not remembered. A failed read has already returned, so nothing is
    // written on a guess.
    const int32_t written = enabled ? (code != 0 ? code : 1) : 0;
    return SetTransparencyMode(written);
  }

 protected:
  void* QueryOwnInterface(const IID& iid) override {
    // The cast matters because the result is a void pointer: the caller will use it as this
    // interface, so it must point at that base. With the test switch on, the query ends in null
    // without asking the base class.
    if (iid == IID_QORIVizVisualizationSettingAtt)
      return failQuery ? nullptr : static_cast<QORIVizVisualizationSettingAtt*>(this);
    return QORIVizVisualizationSettingAtt::QueryOwnInterface(iid);
  }
};

QORBaseUnknown* CreateComponent() {
  // A forced failure returns before the counter rises, so only calls that go on to create an
  // object are counted.
  if (failCreation) return nullptr;
  ++creations;
  return new Component();
}

// Registers during static initialization and removes the entry at static destruction, so that the
// dictionary does not keep the address of CreateComponent after this module is gone. Both calls
// must name the same framework.
struct Registration {
  Registration() {
    QORRegisterClass(QORVizVisualizationSettingCtrl::ClassName(), "QORSettings", &CreateComponent);
  }
  ~Registration() { QORDictionary::RemoveFramework("QORSettings"); }
} registration;

}  // namespace

// ---- the kernel's accessors ------------------------------------------------

#define QOR_VIS_ACCESSOR_IMPL_BOOL(N, d0) \
  unsigned char QORGet##N() {             \
    bool v = d0 != 0;                     \
    ReadBool(#N, d0 != 0, v);             \
    return v ? 1 : 0;                     \
  }
// The result of the read can be ignored because v already holds the default and a failed read
// leaves it alone. The caller gets a usable number but cannot tell a default from a stored value.
#define QOR_VIS_ACCESSOR_IMPL_INT(N, d0) \
  int QORGet##N() {                      \
    const int32_t d[1] = {d0};           \
    int32_t v = d0;                      \
    ReadNumbers(#N, d, &v, 1);           \
    return v;                            \
  }
#define QOR_VIS_ACCESSOR_IMPL_REAL(N, d0)        \
  float QORGet##N() {                            \
    const float d[1] = {static_cast<float>(d0)}; \
    float v = d[0];                              \
    ReadNumbers(#N, d, &v, 1);                   \
    return v;                                    \
  }
// Stored channels are signed and unchecked, while the caller gets unsigned ones. Clamping comes
// before the cast, or -1 would turn into a huge number: -1 gives 0, 128 stays 128 and 300 gives
// 255.
#define QOR_VIS_ACCESSOR_IMPL_COLOR(N, d0, d1, d2)                             \
  void QORGet##N(unsigned int& red, unsigned int& green, unsigned int& blue) { \
    const int32_t d[3] = {d0, d1, d2};                                         \
    int32_t v[3] = {d0, d1, d2};                                               \
    ReadNumbers(#N, d, v, 3);                                                  \
    red = static_cast<unsigned int>(v[0] < 0 ? 0 : v[0] > 255 ? 255 : v[0]);   \
    green = static_cast<unsigned int>(v[1] < 0 ? 0 : v[1] > 255 ? 255 : v[1]); \
    blue = static_cast<unsigned int>(v[2] < 0 ? 0 : v[2] > 255 ? 255 : v[2]);  \
  }
#define QOR_VIS_ACCESSOR_IMPL_Bool(N, d0, d1, d2) QOR_VIS_ACCESSOR_IMPL_BOOL(N, d0)
#define QOR_VIS_ACCESSOR_IMPL_BoolW(N, d0, d1, d2) QOR_VIS_ACCESSOR_IMPL_BOOL(N, d0)
#define QOR_VIS_ACCESSOR_IMPL_Occlusion(N, d0, d1, d2) QOR_VIS_ACCESSOR_IMPL_BOOL(N, d0)
#define QOR_VIS_ACCESSOR_IMPL_Int(N, d0, d1, d2) QOR_VIS_ACCESSOR_IMPL_INT(N, d0)
#define QOR_VIS_ACCESSOR_IMPL_FsaaCode(N, d0, d1, d2) QOR_VIS_ACCESSOR_IMPL_INT(N, d0)
#define QOR_VIS_ACCESSOR_IMPL_SliCode(N, d0, d1, d2) QOR_VIS_ACCESSOR_IMPL_INT(N, d0)
#define QOR_VIS_ACCESSOR_IMPL_TransparencyCode(N, d0, d1, d2) QOR_VIS_ACCESSOR_IMPL_INT(N, d0)
#define QOR_VIS_ACCESSOR_IMPL_GraphicsApiCode(N, d0, d1, d2) QOR_VIS_ACCESSOR_IMPL_INT(N, d0)
#define QOR_VIS_ACCESSOR_IMPL_BackFaceCode(N, d0, d1, d2) QOR_VIS_ACCESSOR_IMPL_INT(N, d0)
#define QOR_VIS_ACCESSOR_IMPL_Retired(N, d0, d1, d2) QOR_VIS_ACCESSOR_IMPL_INT(N, d0)
#define QOR_VIS_ACCESSOR_IMPL_Real(N, d0, d1, d2) QOR_VIS_ACCESSOR_IMPL_REAL(N, d0)
#define QOR_VIS_ACCESSOR_IMPL_Color(N, d0, d1, d2) QOR_VIS_ACCESSOR_IMPL_COLOR(N, d0, d1, d2)
#define QOR_VIS_ACCESSOR_IMPL_ColorRW(N, d0, d1, d2) QOR_VIS_ACCESSOR_IMPL_COLOR(N, d0, d1, d2)
#define QOR_VIS_ACCESSOR_IMPL(kind, N, d0, d1, d2) QOR_VIS_ACCESSOR_IMPL_##kind(N, d0, d1, d2)

// The kernel settings of the second list get plain functions only; the component is generated from
// the first list and has no methods for them.
QOR_VIS_SETTING_ATTRIBUTES(QOR_VIS_ACCESSOR_IMPL)
QOR_VIS_KERNEL_SETTINGS(QOR_VIS_ACCESSOR_IMPL)

void QORVizVisualizationSettingCtrl::FailCreationForTest(bool fail) { failCreation = fail; }
void QORVizVisualizationSettingCtrl::FailInternalQueryForTest(bool fail) { failQuery = fail; }
// A null name clears all forced failures, whatever fail says. Otherwise the name must match the
// setting's key exactly, and adding or removing it twice changes nothing.
void QORVizVisualizationSettingCtrl::FailSettingForTest(const char* name, bool fail) {
  if (!name) {
    FailingSettings().clear();
  } else if (fail) {
    FailingSettings().insert(name);
  } else {
    FailingSettings().erase(name);
  }
}
// Nothing resets this count, so a test should compare the values before and after its own calls.
int QORVizVisualizationSettingCtrl::GetCreationCountForTest() { return creations; }
