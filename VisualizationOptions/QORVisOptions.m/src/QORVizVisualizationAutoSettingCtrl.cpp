/*
 * Serves the visualization settings to automation clients by converting between automation types
 * and the types of the internal setting interface, which QueryInternal obtains for each call. The
 * attribute methods come from one table whose kind column picks a QOR_CTRL_ macro; the few with
 * conversions of their own are written out at the end. Setters pass the attribute's name to
 * Record. After a successful save, SaveRepository hands the collected names to
 * ApplyModifiedSettings, so that open viewers follow, and then empties the list.
 */
#include "QORVizVisualizationAutoSettingCtrl.h"

#include <cmath>
#include <limits>

#include "QORMetaClass.h"
#include "QORSysSettingController.h"

namespace {

// Automation levels of full-scene anti-aliasing (0 off, 1 to 4) against the
// kernel's internal levels; internal 1 has no automation counterpart.
constexpr int32_t kFsaaInternal[] = {0, 2, 3, 4, 5};

// VARIANT_TRUE is -1, so a plain cast of a C++ true would give 1, which a caller comparing with
// VARIANT_TRUE takes for not true. The replay code makes exactly that comparison.
VARIANT_BOOL ToVariantBool(bool b) { return b ? VARIANT_TRUE : VARIANT_FALSE; }

// Whether the stored type holds an automation value: a long beyond 32 bits
// would be cut to another number, a double beyond float's range (or NaN)
// would be stored as no number at all.
template <class Stored>
bool Holds(long value) {
  // Where long has 64 bits, 3000000000 is refused for int32_t, whose largest value is 2147483647.
  // Where long has 32 bits, the test passes for every value.
  return value >= std::numeric_limits<Stored>::min() && value <= std::numeric_limits<Stored>::max();
}
template <class Stored>
bool Holds(double value) {
  // A comparison with NaN is false, so NaN is refused without a test of its own, and infinity lies
  // above the maximum. For float, 1e39 is refused because the range ends near 3.4e38, while a tiny
  // value such as 1e-50 passes and is stored as 0.
  return std::fabs(value) <= static_cast<double>(std::numeric_limits<Stored>::max());
}

// Callers by position rely on the interface's 99 attribute groups.
#define QOR_COUNT_GROUP(kind, N, d0, d1, d2) +1
// Each table row expands to +1, so the sum is the number of rows, worked out at compile time.
// Adding or removing a row stops the build until the number here is changed on purpose.
static_assert(0 QOR_VIS_SETTING_ATTRIBUTES(QOR_COUNT_GROUP) == 99);
#undef QOR_COUNT_GROUP

}  // namespace

QORVizVisualizationAutoSettingCtrl::QORVizVisualizationAutoSettingCtrl()
    : QORSysAutoSettingController("VisualizationRepository") {}

QORVizVisualizationAutoSettingCtrl::~QORVizVisualizationAutoSettingCtrl() = default;

// The same id is used for the extension's registration, the metaclass and QueryOwnInterface, so
// all three must keep taking it from here.
const IID& QORVizVisualizationAutoSettingCtrl::ClassId() {
  // {4b8f2e61-93a7-4c05-8d1e-6f20a9c3b701}
  static const IID id = {0x4b8f2e61, 0x93a7, 0x4c05, {0x8d, 0x1e, 0x6f, 0x20, 0xa9, 0xc3, 0xb7, 0x01}};
  return id;
}

const QORMetaClass* QORVizVisualizationAutoSettingCtrl::MetaObject() {
  // The static is built on the first call, once even with concurrent callers, and the same address
  // is handed out from then on.
  static const QORMetaClass meta("QORVizVisualizationAutoSettingCtrl", ClassId(),
                                 &QORMetaClass::BaseUnknown(), "VisualizationOptions");
  return &meta;
}

const QORMetaClass* QORVizVisualizationAutoSettingCtrl::GetMetaObject() const { return MetaObject(); }

void* QORVizVisualizationAutoSettingCtrl::QueryOwnInterface(const IID& iid) {
  // A caller asking with the class's own id gets the concrete object rather than an interface. No
  // reference is added here.
  if (iid == ClassId()) return static_cast<QORVizVisualizationAutoSettingCtrl*>(this);
  return QORSysAutoSettingController::QueryOwnInterface(iid);
}

HRESULT QORVizVisualizationAutoSettingCtrl::get_Application(QORBaseUnknown** application) {
  return QORSysAutoSettingController::get_Application(application);
}
HRESULT QORVizVisualizationAutoSettingCtrl::get_Parent(QORBaseUnknown** parent) {
  return QORSysAutoSettingController::get_Parent(parent);
}
HRESULT QORVizVisualizationAutoSettingCtrl::get_Name(BSTR* name) {
  return QORSysAutoSettingController::get_Name(name);
}
HRESULT QORVizVisualizationAutoSettingCtrl::put_Name(BSTR name) {
  return QORSysAutoSettingController::put_Name(name);
}
HRESULT QORVizVisualizationAutoSettingCtrl::GetItem(BSTR name, QORBaseUnknown** item) {
  return QORSysAutoSettingController::GetItem(name, item);
}
// Commit and Rollback add no replay of their own to what the base class does; among these
// forwards, only SaveRepository has a further step.
HRESULT QORVizVisualizationAutoSettingCtrl::Commit() { return QORSysAutoSettingController::Commit(); }
HRESULT QORVizVisualizationAutoSettingCtrl::Rollback() { return QORSysAutoSettingController::Rollback(); }
HRESULT QORVizVisualizationAutoSettingCtrl::ResetToAdminValues() {
  return QORSysAutoSettingController::ResetToAdminValues();
}
HRESULT QORVizVisualizationAutoSettingCtrl::ResetToAdminValuesByName(const SAFEARRAY* names) {
  return QORSysAutoSettingController::ResetToAdminValuesByName(names);
}

HRESULT QORVizVisualizationAutoSettingCtrl::SaveRepository() {
  // A failed save keeps the names, so the next successful one replays them.
  RETURN_IF_FAILED(QORSysAutoSettingController::SaveRepository());
  // The replay must follow the save, because it reads the values through a new component and not
  // from this controller. The names are emptied whatever the replay returns, so a later save does
  // not replay a setting again unless it has been set again.
  const HRESULT hr = ApplyModifiedSettings(_modifiedSettingNames);
  _modifiedSettingNames.RemoveAll();
  return hr;
}

// A component bound to this controller takes precedence; GetImpl supplies one only when none is
// bound. The query's code goes back unchanged, so the value methods can return it as their own
// result.
HRESULT QORVizVisualizationAutoSettingCtrl::QueryInternal(Internal& internal) {
  QORBaseUnknown* component = boundComponent_ ? boundComponent_ : GetImpl();
  return component->QueryInterface(IID_QORIVizVisualizationSettingAtt, internal.put_void());
}

// Opens the internal interface, or returns the query's code when it does not
// answer.
#define QOR_OPEN_INTERNAL(att)                   \
  Internal att;                                  \
  {                                              \
    const HRESULT queried = QueryInternal(att);  \
    if (FAILED(queried) || !att) return queried; \
  }

// ---- value methods by kind ------------------------------------------------

#define QOR_CTRL_BOOL_GET(N)                                                 \
  HRESULT QORVizVisualizationAutoSettingCtrl::get_##N(VARIANT_BOOL* value) { \
    if (!value) return E_POINTER;                                            \
    QOR_OPEN_INTERNAL(att)                                                   \
    bool internal = false;                                                   \
    const HRESULT hr = att->Get##N(internal);                                \
    if (SUCCEEDED(hr)) *value = ToVariantBool(internal);                     \
    return hr;                                                               \
  }
// The test is against zero and not against VARIANT_TRUE, so a caller's 1 counts as true just like
// -1. #N turns the attribute into the text that the replay compares with its name lists: renaming
// a table row without changing the list there would keep the setting from reaching the open
// viewers. The name is recorded even when the setter fails; a replay then applies the value that
// is stored.
#define QOR_CTRL_BOOL_PUT(N)                                                \
  HRESULT QORVizVisualizationAutoSettingCtrl::put_##N(VARIANT_BOOL value) { \
    QOR_OPEN_INTERNAL(att)                                                  \
    const HRESULT hr = att->Set##N(value != 0);                             \
    Record(#N);                                                             \
    return hr;                                                              \
  }
// AUTO is the type the caller sees, INTERNAL the type that is stored. The range is tested before
// the component is opened, so a refused value changes nothing and records nothing: with a 64-bit
// long, 2147483648 for an int32_t attribute returns E_INVALIDARG. Reading needs no such test,
// because int32_t fits in long and float fits in double.
#define QOR_CTRL_NUMBER(N, AUTO, INTERNAL)                           \
  HRESULT QORVizVisualizationAutoSettingCtrl::get_##N(AUTO* value) { \
    if (!value) return E_POINTER;                                    \
    QOR_OPEN_INTERNAL(att)                                           \
    INTERNAL internal{};                                             \
    const HRESULT hr = att->Get##N(internal);                        \
    if (SUCCEEDED(hr)) *value = static_cast<AUTO>(internal);         \
    return hr;                                                       \
  }                                                                  \
  HRESULT QORVizVisualizationAutoSettingCtrl::put_##N(AUTO value) {  \
    if (!Holds<INTERNAL>(value)) return E_INVALIDARG;                \
    QOR_OPEN_INTERNAL(att)                                           \
    const HRESULT hr = att->Set##N(static_cast<INTERNAL>(value));    \
    Record(#N);                                                      \
    return hr;                                                       \
  }
// One component outside 0 to 255 refuses the whole colour: (256, 0, 0) returns E_FAIL and leaves
// the stored one as it was. The reader collects the triple in locals and copies it only on
// success, so a failed call never leaves the caller with a mixed colour. ApplyColorSettings relies
// on this when it keeps the reading before.
#define QOR_CTRL_COLOR(N)                                                                                \
  HRESULT QORVizVisualizationAutoSettingCtrl::Get##N(long* red, long* green, long* blue) {               \
    if (!red || !green || !blue) return E_POINTER;                                                       \
    QOR_OPEN_INTERNAL(att)                                                                               \
    int32_t r = 0, g = 0, b = 0;                                                                         \
    const HRESULT hr = att->Get##N(r, g, b);                                                             \
    if (SUCCEEDED(hr)) {                                                                                 \
      *red = r;                                                                                          \
      *green = g;                                                                                        \
      *blue = b;                                                                                         \
    }                                                                                                    \
    return hr;                                                                                           \
  }                                                                                                      \
  HRESULT QORVizVisualizationAutoSettingCtrl::Set##N(long red, long green, long blue) {                  \
    if (red < 0 || red > 255 || green < 0 || green > 255 || blue < 0 || blue > 255) return E_FAIL;       \
    QOR_OPEN_INTERNAL(att)                                                                               \
    const HRESULT hr =                                                                                   \
        att->Set##N(static_cast<int32_t>(red), static_cast<int32_t>(green), static_cast<int32_t>(blue)); \
    Record(#N);                                                                                          \
    return hr;                                                                                           \
  }
// All three outputs are required, even from a caller who wants only one of them. The info is read
// before an output is written, so a failed read leaves them untouched. The lock setter records no
// name, because a lock changes no value that a viewer shows.
#define QOR_CTRL_INFOLOCK(N)                                                               \
  HRESULT QORVizVisualizationAutoSettingCtrl::Get##N##Info(BSTR* adminLevel, BSTR* locked, \
                                                           VARIANT_BOOL* modified) {       \
    if (!adminLevel || !locked || !modified) return E_POINTER;                             \
    QOR_OPEN_INTERNAL(att)                                                                 \
    QORSettingInfo info;                                                                   \
    RETURN_IF_FAILED(att->Get##N##Info(info));                                             \
    *adminLevel = QORConvertToBSTR(QORSysSettingController::MapLevel(info));               \
    *modified = ToVariantBool(info.modified);                                              \
    *locked = QORConvertToBSTR(QORSysSettingController::MapLock(info));                    \
    return S_OK;                                                                           \
  }                                                                                        \
  HRESULT QORVizVisualizationAutoSettingCtrl::Set##N##Lock(VARIANT_BOOL locked) {          \
    QOR_OPEN_INTERNAL(att)                                                                 \
    return att->Set##N##Lock(locked != 0);                                                 \
  }
// A code kept as it is when it lies in [0, last], any other written as 0;
// an internal code outside the range leaves the reader's output as it was.
#define QOR_CTRL_CODE_RANGE(N, last)                                                          \
  HRESULT QORVizVisualizationAutoSettingCtrl::get_##N(long* value) {                          \
    if (!value) return E_POINTER;                                                             \
    QOR_OPEN_INTERNAL(att)                                                                    \
    int32_t internal = 0;                                                                     \
    const HRESULT hr = att->Get##N(internal);                                                 \
    if (SUCCEEDED(hr) && internal >= 0 && internal <= (last)) *value = internal;              \
    return hr;                                                                                \
  }                                                                                           \
  HRESULT QORVizVisualizationAutoSettingCtrl::put_##N(long value) {                           \
    QOR_OPEN_INTERNAL(att)                                                                    \
    const int32_t internal = value >= 0 && value <= (last) ? static_cast<int32_t>(value) : 0; \
    const HRESULT hr = att->Set##N(internal);                                                 \
    Record(#N);                                                                               \
    return hr;                                                                                \
  }
// The predicate is a whole statement pasted into the body, where it can use code and value. It
// runs only after a successful read, so a failure leaves the caller's flag as it was.
#define QOR_CTRL_ENABLED_GET(N, predicate)                                            \
  HRESULT QORVizVisualizationAutoSettingCtrl::get_##N##Enabled(VARIANT_BOOL* value) { \
    if (!value) return E_POINTER;                                                     \
    QOR_OPEN_INTERNAL(att)                                                            \
    int32_t code = 0;                                                                 \
    const HRESULT hr = att->Get##N(code);                                             \
    if (SUCCEEDED(hr)) predicate;                                                     \
    return hr;                                                                        \
  }

// The part after QOR_CTRL_ must equal the kind written in the table, since the two are pasted
// together. A Bool row yields four methods: the getter, the setter, the Info reader and the Lock
// setter.
#define QOR_CTRL_Bool(N) QOR_CTRL_BOOL_GET(N) QOR_CTRL_BOOL_PUT(N) QOR_CTRL_INFOLOCK(N)
// A row of this kind has no value getter; only its level, lock and modified flag can be read,
// through the Info method.
#define QOR_CTRL_BoolW(N) QOR_CTRL_BOOL_PUT(N) QOR_CTRL_INFOLOCK(N)
#define QOR_CTRL_Int(N) QOR_CTRL_NUMBER(N, long, int32_t) QOR_CTRL_INFOLOCK(N)
// Storing as float rounds the caller's double: 0.1 reads back as about 0.1000000015, so a caller
// should compare with a tolerance.
#define QOR_CTRL_Real(N) QOR_CTRL_NUMBER(N, double, float) QOR_CTRL_INFOLOCK(N)
#define QOR_CTRL_Color(N) QOR_CTRL_COLOR(N) QOR_CTRL_INFOLOCK(N)
// The only kind without Info and Lock methods.
#define QOR_CTRL_ColorRW(N) QOR_CTRL_COLOR(N)
// Codes 0 to 2 pass. Writing 3 stores 0 and returns the setter's result instead of an error.
#define QOR_CTRL_SliCode(N) QOR_CTRL_CODE_RANGE(N, 2) QOR_CTRL_INFOLOCK(N)
// Two views of one code: the numeric form takes 0 to 5, the Boolean form reads any nonzero code as
// on. Writing the Boolean form leaves the choice of the stored code to the component. The setter
// it calls has a fixed name, not one built from N, so a second row of this kind would write
// through the same setter.
#define QOR_CTRL_TransparencyCode(N)                                                 \
  QOR_CTRL_ENABLED_GET(N, *value = ToVariantBool(code != 0))                         \
  HRESULT QORVizVisualizationAutoSettingCtrl::put_##N##Enabled(VARIANT_BOOL value) { \
    QOR_OPEN_INTERNAL(att)                                                           \
    const HRESULT hr = att->SetBackFaceTransparencyModeEnabled(value != 0);          \
    Record(#N);                                                                      \
    return hr;                                                                       \
  }                                                                                  \
  QOR_CTRL_CODE_RANGE(N, 5) QOR_CTRL_INFOLOCK(N)
// On is stored as 1 and off as 0, the same two codes the numeric form accepts. Should the stored
// code be 2, the Boolean getter answers true, while the numeric getter returns success and leaves
// its output alone.
#define QOR_CTRL_GraphicsApiCode(N)                                                  \
  QOR_CTRL_ENABLED_GET(N, *value = ToVariantBool(code != 0))                         \
  HRESULT QORVizVisualizationAutoSettingCtrl::put_##N##Enabled(VARIANT_BOOL value) { \
    QOR_OPEN_INTERNAL(att)                                                           \
    const HRESULT hr = att->Set##N(value != 0 ? 1 : 0);                              \
    Record(#N);                                                                      \
    return hr;                                                                       \
  }                                                                                  \
  QOR_CTRL_CODE_RANGE(N, 1) QOR_CTRL_INFOLOCK(N)
// This kind and the next two generate only the Info and Lock methods; their value methods are
// written by hand below. A further row of one of these kinds would need such bodies of its own.
#define QOR_CTRL_FsaaCode(N) QOR_CTRL_INFOLOCK(N)
#define QOR_CTRL_BackFaceCode(N) QOR_CTRL_INFOLOCK(N)
#define QOR_CTRL_Occlusion(N) QOR_CTRL_INFOLOCK(N)
// Both value methods report success and touch nothing, so old callers keep working. The getter
// leaves the variable as the caller set it, and a null pointer is not refused.
#define QOR_CTRL_Retired(N)                                                   \
  HRESULT QORVizVisualizationAutoSettingCtrl::get_##N(long*) { return S_OK; } \
  HRESULT QORVizVisualizationAutoSettingCtrl::put_##N(long) { return S_OK; }  \
  QOR_CTRL_INFOLOCK(N)
// d0 to d2 are accepted because each table row passes them; the methods here do not use them.
#define QOR_CTRL(kind, N, d0, d1, d2) QOR_CTRL_##kind(N)

QOR_VIS_SETTING_ATTRIBUTES(QOR_CTRL)

// ---- the methods whose conversions are not one of the kinds above ---------

HRESULT QORVizVisualizationAutoSettingCtrl::get_FullSceneAntiAliasingMode(long* value) {
  if (!value) return E_POINTER;
  QOR_OPEN_INTERNAL(att)
  int32_t internal = 0;
  const HRESULT hr = att->GetFullSceneAntiAliasingMode(internal);
  if (SUCCEEDED(hr)) {
    // The table is searched backwards: internal 4 is found at index 3, so the caller gets 3.
    // Internal 1 matches no entry, and the output then keeps the caller's value although the call
    // succeeds.
    for (long level = 0; level < 5; ++level)
      if (kFsaaInternal[level] == internal) *value = level;
  }
  return hr;
}

// Levels go through the table, so 2 is stored as 3. A level outside 0 to 4, such as -1 or 5, is
// stored as 0 instead of being refused; the same test keeps the array index in bounds.
HRESULT QORVizVisualizationAutoSettingCtrl::put_FullSceneAntiAliasingMode(long value) {
  QOR_OPEN_INTERNAL(att)
  const int32_t internal = value >= 0 && value <= 4 ? kFsaaInternal[value] : 0;
  const HRESULT hr = att->SetFullSceneAntiAliasingMode(internal);
  // Typed by hand, so it must match the entry in the replay's display list letter for letter.
  Record("FullSceneAntiAliasingMode");
  return hr;
}

HRESULT QORVizVisualizationAutoSettingCtrl::get_BackFaceCullingModeEnabled(VARIANT_BOOL* value) {
  if (!value) return E_POINTER;
  QOR_OPEN_INTERNAL(att)
  int32_t code = 0;
  const HRESULT hr = att->GetBackFaceCullingMode(code);
  // Codes 1 and 2 are the two on states. A code outside 0 to 3 leaves the flag untouched, though
  // the call still succeeds.
  if (SUCCEEDED(hr) && code >= 0 && code <= 3) *value = ToVariantBool(code == 1 || code == 2);
  return hr;
}

// Codes 0 and 1 are the off and on of one culling kind, 2 and 3 the on and
// off of the other: the Boolean form switches inside the current pair.
HRESULT QORVizVisualizationAutoSettingCtrl::put_BackFaceCullingModeEnabled(VARIANT_BOOL value) {
  QOR_OPEN_INTERNAL(att)
  const bool on = value == VARIANT_TRUE;
  int32_t code = 0;
  int32_t written = 0;
  // The current code has to be read first, since it decides which pair is switched. From 3, true
  // writes 2; from 1, false writes 0. A code outside the four is written back unchanged.
  if (SUCCEEDED(att->GetBackFaceCullingMode(code))) {
    if (code == 0 || code == 1)
      written = on ? 1 : 0;
    else if (code == 2 || code == 3)
      written = on ? 2 : 3;
    else
      written = code;
  }
  return att->SetBackFaceCullingMode(written);
}

// Keeps the culling kind that the Boolean form hides: codes 1 and 2 both read as enabled there but
// stay distinct here.
HRESULT QORVizVisualizationAutoSettingCtrl::get_BackFaceCullingMode(long* value) {
  if (!value) return E_POINTER;
  QOR_OPEN_INTERNAL(att)
  int32_t code = 0;
  const HRESULT hr = att->GetBackFaceCullingMode(code);
  if (SUCCEEDED(hr) && code >= 0 && code <= 3) *value = code;
  return hr;
}

// This form can move from one culling pair to the other, which the Boolean form never does. Values
// outside 1 to 3 are written as 0, so 7 gives the off code of the first pair without an error.
HRESULT QORVizVisualizationAutoSettingCtrl::put_BackFaceCullingMode(long value) {
  QOR_OPEN_INTERNAL(att)
  const int32_t code = value >= 1 && value <= 3 ? static_cast<int32_t>(value) : 0;
  const HRESULT hr = att->SetBackFaceCullingMode(code);
  Record("BackFaceCullingMode");
  return hr;
}

// Occlusion culling is not driven from the settings: readers (the culling
// replay among them) are told it is off, and writes change nothing.
HRESULT QORVizVisualizationAutoSettingCtrl::get_OcclusionCullingMode(VARIANT_BOOL* value) {
  if (!value) return E_POINTER;
  *value = VARIANT_FALSE;
  return S_OK;
}

// No name is recorded, so a write here does not by itself start a culling replay.
HRESULT QORVizVisualizationAutoSettingCtrl::put_OcclusionCullingMode(VARIANT_BOOL) { return S_OK; }
