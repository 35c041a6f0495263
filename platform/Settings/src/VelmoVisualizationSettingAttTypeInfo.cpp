// Type information of VelmoVisualizationSettingAtt: one member per script
// name, in the interface's order (its identifier is its position, from 1),
// and the late-bound call that converts the arguments and calls the
// interface's method.
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "VelmoVisualizationSettingAtt.h"

VelmoVisualizationSettingAtt::~VelmoVisualizationSettingAtt() = default;

namespace {

using Target = VelmoVisualizationSettingAtt;

// One late-bound call: its arguments in the caller's order, and where the
// result goes.
class Call {
 public:
  // Keeps the caller's pointers without copying, so a Call must not outlive the Invoke that made
  // it. The result and the error index may be null.
  Call(DISPPARAMS* params, VARIANT* result, UINT* argError)
      : params_(params), result_(result), error_(argError) {}

  UINT Count() const { return params_ ? params_->cArgs : 0; }

  // The i-th argument's value, through one level of reference; null when a
  // reference leads nowhere.
  const VARIANT* In(UINT i) const {
    // Automation passes arguments last first, so the index is turned round: of three arguments,
    // number 0 is rgvarg[2] and number 2 is rgvarg[0]. The index must be below the count; Invoke
    // ensures this by comparing the count before it runs a handler.
    const VARIANT* v = &params_->rgvarg[params_->cArgs - 1 - i];
    if (v->vt == (VT_BYREF | VT_VARIANT)) v = v->pvarVal;
    return v;
  }

  // An automation long is 32 bits: a value beyond them is refused, never
  // cut down to another number.
  HRESULT Long(UINT i, long& out) {
    const VARIANT* v = In(i);
    if (!v) return Mismatch(i);
    // The limits come from int32_t because long has 64 bits on some platforms. Where long has 32
    // bits, the integer check below can never fail.
    constexpr long kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
    switch (v->vt) {
      case VT_I4:
        if (v->lVal < kMin || v->lVal > kMax) return Overflow(i);
        out = v->lVal;
        return S_OK;
      case VT_BOOL:
        // Automation's true is -1, so any non-zero boolean becomes -1 here, not 1.
        out = v->boolVal ? -1 : 0;
        return S_OK;
      case VT_R8: {
        if (std::isnan(v->dblVal)) return Mismatch(i);
        // Rounds before checking the range, with ties going to the even number in the default
        // rounding mode: 2.5 gives 2 and 3.5 gives 4. Likewise 2147483647.4 is accepted as
        // 2147483647, but 2147483647.5 rounds up to 2147483648 and is refused.
        const double rounded = std::nearbyint(v->dblVal);
        // Infinities fail this test too and are reported as overflow. The check must precede the
        // cast, which is undefined for a value that long cannot hold.
        if (!(rounded >= static_cast<double>(kMin) && rounded <= static_cast<double>(kMax))) return Overflow(i);
        out = static_cast<long>(rounded);
        return S_OK;
      }
      default:
        return Mismatch(i);
    }
  }
  HRESULT Bool(UINT i, VARIANT_BOOL& out) {
    const VARIANT* v = In(i);
    if (!v) return Mismatch(i);
    switch (v->vt) {
      case VT_BOOL:
        // A boolean is passed on unchanged, while numbers are normalized below to VARIANT_TRUE or
        // VARIANT_FALSE.
        out = v->boolVal;
        return S_OK;
      case VT_I4:
        out = v->lVal ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
      case VT_R8:
        // NaN compares unequal to 0 and would count as true if it were not refused first.
        // Fractions do count as true: 0.5 is not cut down to 0.
        if (std::isnan(v->dblVal)) return Mismatch(i);
        out = v->dblVal != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
      default:
        return Mismatch(i);
    }
  }
  // Every real setting is kept in single precision: a value it cannot hold
  // (beyond its range, infinite) or no number at all (NaN) is refused.
  HRESULT Double(UINT i, double& out) {
    const VARIANT* v = In(i);
    if (!v) return Mismatch(i);
    switch (v->vt) {
      case VT_R8:
        if (std::isnan(v->dblVal)) return Mismatch(i);
        // The comparison is made in double, where the largest float is exact: 3e38 passes and 1e39
        // is refused. The value itself goes on in double precision.
        if (std::fabs(v->dblVal) > static_cast<double>(std::numeric_limits<float>::max())) return Overflow(i);
        out = v->dblVal;
        return S_OK;
      case VT_I4:
        // No range check is needed, as even a 64-bit integer lies far inside the range of a float.
        out = static_cast<double>(v->lVal);
        return S_OK;
      case VT_BOOL:
        out = v->boolVal ? -1.0 : 0.0;
        return S_OK;
      default:
        return Mismatch(i);
    }
  }
  // The string stays the caller's.
  HRESULT String(UINT i, BSTR& out) {
    const VARIANT* v = In(i);
    if (!v) return Mismatch(i);
    // A null BSTR is passed on as it is; by automation convention it stands for an empty string.
    if (v->vt == VT_BSTR) {
      out = v->bstrVal;
      return S_OK;
    }
    // Accepts a string variable passed by reference, whether directly or inside a referenced
    // variant, since In has already followed that outer reference.
    if (v->vt == (VT_BYREF | VT_BSTR) && v->pbstrVal) {
      out = *v->pbstrVal;
      return S_OK;
    }
    return Mismatch(i);
  }
  // Takes only an array of strings held by value; an array by reference or an array of variants is
  // a mismatch. The array remains the caller's, and its pointer is passed on without a null check.
  HRESULT Strings(UINT i, const SAFEARRAY*& out) {
    const VARIANT* v = In(i);
    if (!v || v->vt != (VT_ARRAY | VT_BSTR)) return Mismatch(i);
    out = v->parray;
    return S_OK;
  }

  // An output argument must be a reference the caller can read back: to a
  // variant, or to the output's own type (type is VT_I4, VT_BOOL or VT_BSTR;
  // VT_UNKNOWN outputs go through a variant only).
  HRESULT CheckOut(UINT i, VARTYPE type) {
    // Looks at the argument slot itself, not through In, because the reference is what matters
    // here. Handlers call this before the interface method, so a call with an unusable output is
    // refused before it has any effect.
    const VARIANT& v = params_->rgvarg[params_->cArgs - 1 - i];
    // The pointer is tested along with the type because the Out methods write through it without
    // checking again.
    const bool ok = (v.vt == (VT_BYREF | VT_VARIANT) && v.pvarVal) ||
                    (type == VT_I4 && v.vt == (VT_BYREF | VT_I4) && v.plVal) ||
                    (type == VT_BOOL && v.vt == (VT_BYREF | VT_BOOL) && v.pboolVal) ||
                    (type == VT_BSTR && v.vt == (VT_BYREF | VT_BSTR) && v.pbstrVal);
    return ok ? S_OK : Mismatch(i);
  }
  void OutLong(UINT i, long value) {
    VARIANT& v = params_->rgvarg[params_->cArgs - 1 - i];
    if (v.vt == (VT_BYREF | VT_I4)) {
      *v.plVal = value;
    } else if (v.vt == (VT_BYREF | VT_VARIANT)) {
      // Clearing first releases whatever the caller's variant held, such as a string, before the
      // new type and value overwrite it. The other Out methods do the same.
      VariantClear(v.pvarVal);
      v.pvarVal->vt = VT_I4;
      v.pvarVal->lVal = value;
    }
  }
  void OutBool(UINT i, VARIANT_BOOL value) {
    VARIANT& v = params_->rgvarg[params_->cArgs - 1 - i];
    if (v.vt == (VT_BYREF | VT_BOOL)) {
      *v.pboolVal = value;
    } else if (v.vt == (VT_BYREF | VT_VARIANT)) {
      VariantClear(v.pvarVal);
      v.pvarVal->vt = VT_BOOL;
      v.pvarVal->boolVal = value;
    }
  }
  // Takes the string.
  void OutString(UINT i, BSTR value) {
    VARIANT& v = params_->rgvarg[params_->cArgs - 1 - i];
    if (v.vt == (VT_BYREF | VT_BSTR)) {
      // The caller's variable must hold null or a valid string, because its old content is freed
      // before the new one takes its place.
      SysFreeString(*v.pbstrVal);
      *v.pbstrVal = value;
    } else if (v.vt == (VT_BYREF | VT_VARIANT)) {
      VariantClear(v.pvarVal);
      v.pvarVal->vt = VT_BSTR;
      v.pvarVal->bstrVal = value;
    } else {
      // The string was handed over, so it is freed even when there is nowhere to put it.
      SysFreeString(value);
    }
  }
  // Takes over the caller's reference: it either moves into the variant without another AddRef or
  // is released. A null object is stored as a null VT_UNKNOWN.
  void OutUnknown(UINT i, QORBaseUnknown* value) {
    VARIANT& v = params_->rgvarg[params_->cArgs - 1 - i];
    if (v.vt == (VT_BYREF | VT_VARIANT)) {
      VariantClear(v.pvarVal);
      v.pvarVal->vt = VT_UNKNOWN;
      v.pvarVal->punkVal = value;
    } else if (value) {
      value->Release();
    }
  }

  // The overloads let the property macros call Result with the property's own C++ type, which
  // selects the variant type: long gives VT_I4, VARIANT_BOOL gives VT_BOOL and double gives VT_R8.
  void Result(long value) { Set(VT_I4).lVal = value; }
  void Result(VARIANT_BOOL value) { Set(VT_BOOL).boolVal = value; }
  void Result(double value) { Set(VT_R8).dblVal = value; }
  // Takes the string. Without a result variant it is freed at once, not parked in the shared one
  // that Set falls back to.
  void ResultString(BSTR value) {
    if (result_)
      Set(VT_BSTR).bstrVal = value;
    else
      SysFreeString(value);
  }
  // Takes over the reference in the same way and releases it when the caller wants no result.
  void ResultUnknown(QORBaseUnknown* value) {
    if (result_)
      Set(VT_UNKNOWN).punkVal = value;
    else if (value)
      value->Release();
  }

 private:
  // The error index is reported in rgvarg's reversed order, as automation expects: if the first of
  // three arguments is at fault, the caller is told 2.
  HRESULT Mismatch(UINT i) {
    if (error_) *error_ = Count() - 1 - i;
    return DISP_E_TYPEMISMATCH;
  }
  HRESULT Overflow(UINT i) {
    if (error_) *error_ = Count() - 1 - i;
    return DISP_E_OVERFLOW;
  }
  VARIANT& Set(VARTYPE vt) {
    // A plain value that the caller did not ask for is written here and never read, which spares
    // each Result overload a null check.
    static VARIANT discarded;
    VARIANT& v = result_ ? *result_ : discarded;
    // The caller's result must be an initialized variant, since its old content is released before
    // it is overwritten.
    VariantClear(&v);
    v.vt = vt;
    return v;
  }
  DISPPARAMS* params_;
  VARIANT* result_;
  UINT* error_;
};

using Handler = HRESULT (*)(Target*, Call&);

// A script name and what each kind of call does on it (null: not served),
// with the number of arguments each takes.
struct Member {
  // Compared without regard to case, but only ASCII characters can match.
  const char* name;
  Handler get;
  Handler put;
  Handler method;
  // Applies to method only: Invoke requires exactly one argument for a put and none for a get.
  UINT methodArgs;
};

// Evaluates the expression once and returns a failure from the surrounding handler. The do-while
// form makes it a single statement, which the loops without braces below depend on.
#define QOR_TRY(expr)                \
  do {                               \
    const HRESULT tried = expr;      \
    if (FAILED(tried)) return tried; \
  } while (0)

// Readers and writers of one automation type.
template <class T>
HRESULT ReadArg(Call& c, UINT i, T& out);
// The general template has no body, so a property type without a specialization breaks the build
// and is not converted silently.
template <>
HRESULT ReadArg<long>(Call& c, UINT i, long& out) {
  return c.Long(i, out);
}
template <>
HRESULT ReadArg<VARIANT_BOOL>(Call& c, UINT i, VARIANT_BOOL& out) {
  return c.Bool(i, out);
}
template <>
HRESULT ReadArg<double>(Call& c, UINT i, double& out) {
  return c.Double(i, out);
}

// A lambda without captures converts to the plain function pointer in Member. The result is set
// only on success, so a failed get leaves the caller's variant as it was.
#define QOR_PROP_GET(N, T)                 \
  [](Target* t, Call& c) -> HRESULT {      \
    T value{};                             \
    const HRESULT hr = t->get_##N(&value); \
    if (SUCCEEDED(hr)) c.Result(value);    \
    return hr;                             \
  }
// The argument is converted first; a value that does not fit returns its error and never reaches
// the interface.
#define QOR_PROP_PUT(N, T)            \
  [](Target* t, Call& c) -> HRESULT { \
    T value{};                        \
    QOR_TRY(ReadArg<T>(c, 0, value)); \
    return t->put_##N(value);         \
  }
// The comma at the end belongs to the macro, so that entries can follow one another in the table
// with nothing between them.
#define QOR_MEMBER_PROP(N, T) {#N, QOR_PROP_GET(N, T), QOR_PROP_PUT(N, T), nullptr, 0},
// With no get handler, reading such a property ends in DISP_E_MEMBERNOTFOUND.
#define QOR_MEMBER_PUTONLY(N, T) {#N, nullptr, QOR_PROP_PUT(N, T), nullptr, 0},
#define QOR_MEMBER_ENABLED(N)                        \
  {#N "Enabled",                                     \
   [](Target* t, Call& c) -> HRESULT {               \
     VARIANT_BOOL value{};                           \
     const HRESULT hr = t->get_##N##Enabled(&value); \
     if (SUCCEEDED(hr)) c.Result(value);             \
     return hr;                                      \
   },                                                \
   [](Target* t, Call& c) -> HRESULT {               \
     VARIANT_BOOL value{};                           \
     QOR_TRY(c.Bool(0, value));                      \
     return t->put_##N##Enabled(value);              \
   },                                                \
   nullptr, 0},
// All three outputs are checked before the getter runs, and the values go through a local array,
// so the caller's variables change only after the whole call has succeeded. The setter likewise
// converts all three numbers before it stores any.
#define QOR_MEMBER_COLOR(N)                                       \
  {"Get" #N, nullptr, nullptr,                                    \
   [](Target* t, Call& c) -> HRESULT {                            \
     for (UINT i = 0; i < 3; ++i) QOR_TRY(c.CheckOut(i, VT_I4));  \
     long rgb[3] = {0, 0, 0};                                     \
     const HRESULT hr = t->Get##N(&rgb[0], &rgb[1], &rgb[2]);     \
     if (SUCCEEDED(hr))                                           \
       for (UINT i = 0; i < 3; ++i) c.OutLong(i, rgb[i]);         \
     return hr;                                                   \
   },                                                             \
   3},                                                            \
      {"Set" #N, nullptr, nullptr,                                \
       [](Target* t, Call& c) -> HRESULT {                        \
         long rgb[3] = {0, 0, 0};                                 \
         for (UINT i = 0; i < 3; ++i) QOR_TRY(c.Long(i, rgb[i])); \
         return t->Set##N(rgb[0], rgb[1], rgb[2]);                \
       },                                                         \
       3},
// The first two outputs are strings and the third is a boolean. On success both strings pass to
// the caller through OutString, so the handler must not free them.
#define QOR_MEMBER_INFOLOCK(N)                                       \
  {"Get" #N "Info", nullptr, nullptr,                                \
   [](Target* t, Call& c) -> HRESULT {                               \
     for (UINT i = 0; i < 3; ++i)                                    \
       QOR_TRY(c.CheckOut(i, i < 2 ? VARTYPE{VT_BSTR} : VARTYPE{VT_BOOL})); \
     BSTR level = nullptr, locked = nullptr;                         \
     VARIANT_BOOL modified = VARIANT_FALSE;                          \
     const HRESULT hr = t->Get##N##Info(&level, &locked, &modified); \
     if (SUCCEEDED(hr)) {                                            \
       c.OutString(0, level);                                        \
       c.OutString(1, locked);                                       \
       c.OutBool(2, modified);                                       \
     }                                                               \
     return hr;                                                      \
   },                                                                \
   3},                                                               \
      {"Set" #N "Lock", nullptr, nullptr,                            \
       [](Target* t, Call& c) -> HRESULT {                           \
         VARIANT_BOOL locked{};                                      \
         QOR_TRY(c.Bool(0, locked));                                 \
         return t->Set##N##Lock(locked);                             \
       },                                                            \
       1},

// The kind decides how many entries a setting adds, and so the identifiers of everything after it:
// Bool adds three (the property, its info and its lock), Color four and ColorRW only its get and
// set. Changing one setting's kind renumbers all later members.
#define QOR_MEMBERS_Bool(N) QOR_MEMBER_PROP(N, VARIANT_BOOL) QOR_MEMBER_INFOLOCK(N)
#define QOR_MEMBERS_Occlusion(N) QOR_MEMBER_PROP(N, VARIANT_BOOL) QOR_MEMBER_INFOLOCK(N)
#define QOR_MEMBERS_Int(N) QOR_MEMBER_PROP(N, long) QOR_MEMBER_INFOLOCK(N)
#define QOR_MEMBERS_FsaaCode(N) QOR_MEMBER_PROP(N, long) QOR_MEMBER_INFOLOCK(N)
#define QOR_MEMBERS_SliCode(N) QOR_MEMBER_PROP(N, long) QOR_MEMBER_INFOLOCK(N)
#define QOR_MEMBERS_Retired(N) QOR_MEMBER_PROP(N, long) QOR_MEMBER_INFOLOCK(N)
#define QOR_MEMBERS_Real(N) QOR_MEMBER_PROP(N, double) QOR_MEMBER_INFOLOCK(N)
#define QOR_MEMBERS_Color(N) QOR_MEMBER_COLOR(N) QOR_MEMBER_INFOLOCK(N)
#define QOR_MEMBERS_ColorRW(N) QOR_MEMBER_COLOR(N)
#define QOR_MEMBERS_BoolW(N) QOR_MEMBER_PUTONLY(N, VARIANT_BOOL) QOR_MEMBER_INFOLOCK(N)
// Adds four entries: the on/off property with the suffix Enabled comes first and the numeric code
// second, each with its own identifier.
#define QOR_MEMBERS_TransparencyCode(N) QOR_MEMBER_ENABLED(N) QOR_MEMBER_PROP(N, long) QOR_MEMBER_INFOLOCK(N)
#define QOR_MEMBERS_GraphicsApiCode(N) QOR_MEMBERS_TransparencyCode(N)
#define QOR_MEMBERS_BackFaceCode(N) QOR_MEMBERS_TransparencyCode(N)
#define QOR_MEMBERS(kind, N, d0, d1, d2) QOR_MEMBERS_##kind(N)

#define QOR_MEMBER_NOARGS(N) {#N, nullptr, nullptr, [](Target* t, Call&) -> HRESULT { return t->N(); }, 0},
// A read-only property. The reference obtained from the getter moves into the result or is
// released by ResultUnknown.
#define QOR_MEMBER_OBJECT(N)                     \
  {#N,                                           \
   [](Target* t, Call& c) -> HRESULT {           \
     QORBaseUnknown* object = nullptr;           \
     const HRESULT hr = t->get_##N(&object);     \
     if (SUCCEEDED(hr)) c.ResultUnknown(object); \
     return hr;                                  \
   },                                            \
   nullptr, nullptr, 0},

// The fixed members take identifiers 1 to 9, from Application to SaveRepository, and the settings
// follow from 10 in list order. Inserting or moving an entry changes the identifiers of those
// behind it, which breaks clients that stored them.
const Member kMembers[] = {
    QOR_MEMBER_OBJECT(Application) QOR_MEMBER_OBJECT(Parent){"Name",
                                                             [](Target* t, Call& c) -> HRESULT {
                                                               BSTR name = nullptr;
                                                               const HRESULT hr = t->get_Name(&name);
                                                               if (SUCCEEDED(hr)) c.ResultString(name);
                                                               return hr;
                                                             },
                                                             [](Target* t, Call& c) -> HRESULT {
                                                               BSTR name = nullptr;
                                                               // The string is only borrowed from the caller's
                                                               // argument, so it is not freed here, unlike the one
                                                               // the getter hands to the result.
                                                               QOR_TRY(c.String(0, name));
                                                               return t->put_Name(name);
                                                             },
                                                             nullptr, 0},
    {"GetItem", nullptr, nullptr,
     [](Target* t, Call& c) -> HRESULT {
       BSTR name = nullptr;
       QOR_TRY(c.String(0, name));
       // Checked before GetItem is called, so that no object reference is obtained without a place
       // to put it. VT_UNKNOWN matches none of the typed references, which leaves a referenced
       // variant as the only accepted form.
       QOR_TRY(c.CheckOut(1, VT_UNKNOWN));
       QORBaseUnknown* item = nullptr;
       const HRESULT hr = t->GetItem(name, &item);
       if (SUCCEEDED(hr)) c.OutUnknown(1, item);
       return hr;
     },
     2},
    QOR_MEMBER_NOARGS(Commit) QOR_MEMBER_NOARGS(Rollback)
        QOR_MEMBER_NOARGS(ResetToAdminValues){"ResetToAdminValuesByName", nullptr, nullptr,
                                              [](Target* t, Call& c) -> HRESULT {
                                                const SAFEARRAY* names = nullptr;
                                                QOR_TRY(c.Strings(0, names));
                                                return t->ResetToAdminValuesByName(names);
                                              },
                                              1},
    QOR_MEMBER_NOARGS(SaveRepository) QOR_VIS_SETTING_ATTRIBUTES(QOR_MEMBERS)};

constexpr int kMemberCount = static_cast<int>(sizeof kMembers / sizeof kMembers[0]);

bool SameNameIgnoringCase(const OLECHAR* name, const char* member) {
  for (; *name && *member; ++name, ++member) {
    // Without this test the cast below could cut a wide character down to an ASCII one: U+0141 is
    // 321, whose low byte is 65, the letter A.
    if (*name > 127) return false;
    const char a = static_cast<char>(*name);
    if (std::tolower(static_cast<unsigned char>(a)) != std::tolower(static_cast<unsigned char>(*member)))
      return false;
  }
  // Both names must end together, so Comm does not match Commit.
  return *name == 0 && *member == 0;
}

}  // namespace

int VelmoVisualizationSettingAttTypeInfo::GetMemberCount() { return kMemberCount; }

HRESULT VelmoVisualizationSettingAttTypeInfo::GetIDsOfNames(OLECHAR** names, UINT count, DISPID* ids) {
  if (!names || !ids || count == 0) return E_INVALIDARG;
  // The first name is the member; further names would be its arguments',
  // which the interface does not name.
  HRESULT hr = S_OK;
  // Every slot is marked unknown first, so the caller finds defined values even when the call
  // fails.
  for (UINT i = 0; i < count; ++i) ids[i] = -1;
  // A null first name is reported as unknown, not as an invalid argument.
  if (names[0])
    for (int m = 0; m < kMemberCount; ++m)
      if (SameNameIgnoringCase(names[0], kMembers[m].name)) {
        // Counting from 1 keeps clear of 0, which automation reserves for an object's default
        // member.
        ids[0] = m + 1;
        break;
      }
  // With several names the call fails even if the first was found, but that member's identifier is
  // still filled in.
  if (ids[0] == -1 || count > 1) hr = DISP_E_UNKNOWNNAME;
  return hr;
}

HRESULT VelmoVisualizationSettingAttTypeInfo::Invoke(VelmoVisualizationSettingAtt* target, DISPID member,
                                                     WORD flags, DISPPARAMS* params, VARIANT* result,
                                                     UINT* argError) {
  if (!target) return E_POINTER;
  // Guards the table index on the next line: identifier 1 is kMembers[0], and the last valid one
  // equals the member count.
  if (member < 1 || member > kMemberCount) return DISP_E_MEMBERNOTFOUND;
  const Member& m = kMembers[member - 1];
  DISPPARAMS none;
  if (!params) params = &none;
  // A count without an array is refused here because Call indexes the array without testing it.
  if (params->cArgs && !params->rgvarg) return E_INVALIDARG;
  Call call(params, result, argError);
  // Puts are handled first because they alone carry a named argument: automation marks the new
  // value with DISPID_PROPERTYPUT. That value is also included in cArgs, so a plain property put
  // has a count of 1 in both.
  if (flags & DISPATCH_PROPERTYPUT) {
    if (!m.put) return DISP_E_MEMBERNOTFOUND;
    if (params->cNamedArgs != 1 || !params->rgdispidNamedArgs ||
        params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
      return DISP_E_NONAMEDARGS;
    if (params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
    return m.put(target, call);
  }
  // From here on the call is a method or a get, and neither accepts named arguments.
  if (params->cNamedArgs) return DISP_E_NONAMEDARGS;
  if (m.method && (flags & DISPATCH_METHOD)) {
    if (params->cArgs != m.methodArgs) return DISP_E_BADPARAMCOUNT;
    return m.method(target, call);
  }
  // The method flag is accepted for a get as well, because script clients often cannot tell a
  // property read from a call without arguments and send both flags.
  if (m.get && (flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD))) {
    if (params->cArgs != 0) return DISP_E_BADPARAMCOUNT;
    return m.get(target, call);
  }
  // Reached when the member exists but does not serve this kind of call, such as a pure property
  // get on Commit.
  return DISP_E_MEMBERNOTFOUND;
}
