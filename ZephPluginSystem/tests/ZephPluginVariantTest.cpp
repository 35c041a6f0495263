// ZephPluginVariant and ZephPluginVariantList through the DLL's exports: typed
// values, object references, and conversions to and from automation VARIANTs
// both ways, including values written back through by-reference cells.
#include <gtest/gtest.h>
#include <oaidl.h>
#include <oleauto.h>
#include <windows.h>

#include <string>
#include <vector>

#include "ZephPluginVariant.h"
#include "ZephPluginVariantList.h"

namespace {

std::wstring Text(const ZephPluginString& s) { return std::wstring(s.GetWideCharPtr(), s.GetLength()); }

// An automation object that counts its references. Its method (any DISPID)
// writes into every by-reference argument, as a callee of an automation call
// does: integers doubled, doubles negated, strings replaced, booleans set to 1.
class TestDispatch : public IDispatch {
 public:
  ULONG refs = 1;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }  // lives on the test's stack
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    for (UINT i = 0; i < params->cArgs; ++i) {
      VARIANT& arg = params->rgvarg[i];
      switch (V_VT(&arg)) {
        case VT_I4 | VT_BYREF:
          *V_I4REF(&arg) *= 2;
          break;
        case VT_R8 | VT_BYREF:
          *V_R8REF(&arg) = -*V_R8REF(&arg);
          break;
        case VT_BSTR | VT_BYREF:
          SysFreeString(*V_BSTRREF(&arg));
          *V_BSTRREF(&arg) = SysAllocString(L"written back");
          break;
        case VT_BOOL | VT_BYREF:
          *V_BOOLREF(&arg) = 1;
          break;
        default:
          break;
      }
    }
    return S_OK;
  }
};

// Frees what ConvertToMSVariant handed out, as its header says.
void FreeConverted(VARIANT& v) {
  if (V_VT(&v) & VT_BYREF) {
    if (V_VT(&v) == (VT_BSTR | VT_BYREF)) SysFreeString(*V_BSTRREF(&v));
    CoTaskMemFree(V_BYREF(&v));
    V_VT(&v) = VT_EMPTY;
  } else {
    VariantClear(&v);
  }
}

TEST(ZephPluginVariant, DefaultIsUndefined) {
  ZephPluginVariant v;
  EXPECT_EQ(v.GetType(), ZephPluginVariant_Undefined);
  EXPECT_TRUE(v.IsUndefined());
  EXPECT_FALSE(v.IsRef());
  EXPECT_FALSE(v.GetBoolean());
  EXPECT_EQ(v.GetInteger(), 0);
  EXPECT_EQ(v.GetDouble(), 0.0);
  EXPECT_TRUE(v.GetString().IsEmpty());
  EXPECT_EQ(v.GetVoid(), nullptr);
  EXPECT_EQ(v.GetObjectW(), nullptr);
}

TEST(ZephPluginVariant, SettersAndMismatchedGetters) {
  int target = 0;
  struct Row {
    const char* name;
    void (*set)(ZephPluginVariant&, void*);
    ZephPluginVariantType type;
  };
  const Row rows[] = {
      {"boolean", [](ZephPluginVariant& v, void*) { v.SetBoolean(true); }, ZephPluginVariant_Boolean},
      {"integer", [](ZephPluginVariant& v, void*) { v.SetInteger(-12); }, ZephPluginVariant_Integer},
      {"double", [](ZephPluginVariant& v, void*) { v.SetDouble(2.5); }, ZephPluginVariant_Double},
      {"string", [](ZephPluginVariant& v, void*) { v.SetString(L"text"); }, ZephPluginVariant_String},
      {"void", [](ZephPluginVariant& v, void* p) { v.SetVoid(p); }, ZephPluginVariant_Void},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ZephPluginVariant v;
    v.SetRef();
    row.set(v, &target);
    EXPECT_EQ(v.GetType(), row.type);
    EXPECT_FALSE(v.IsRef());  // every setter clears the flag
    EXPECT_EQ(v.IsBoolean(), row.type == ZephPluginVariant_Boolean);
    EXPECT_EQ(v.IsInteger(), row.type == ZephPluginVariant_Integer);
    EXPECT_EQ(v.IsDouble(), row.type == ZephPluginVariant_Double);
    EXPECT_EQ(v.IsString(), row.type == ZephPluginVariant_String);
    EXPECT_EQ(v.IsVoid(), row.type == ZephPluginVariant_Void);
    EXPECT_FALSE(v.IsObject());
    EXPECT_EQ(v.GetBoolean(), row.type == ZephPluginVariant_Boolean);
    EXPECT_EQ(v.GetInteger(), row.type == ZephPluginVariant_Integer ? -12 : 0);
    EXPECT_EQ(v.GetDouble(), row.type == ZephPluginVariant_Double ? 2.5 : 0.0);
    EXPECT_EQ(Text(v.GetString()), row.type == ZephPluginVariant_String ? L"text" : L"");
    EXPECT_EQ(v.GetVoid(), row.type == ZephPluginVariant_Void ? &target : nullptr);
    EXPECT_EQ(v.GetObjectW(), nullptr);
    v.SetUndefined();
    EXPECT_TRUE(v.IsUndefined());
  }
}

TEST(ZephPluginVariant, SetRefAndSetStringClearsIt) {
  ZephPluginVariant v;
  v.SetInteger(1);
  v.SetRef();
  EXPECT_TRUE(v.IsRef());
  v.SetString(L"s");
  EXPECT_FALSE(v.IsRef());
  v.SetRef();
  v.SetUndefined();
  EXPECT_FALSE(v.IsRef());
}

TEST(ZephPluginVariant, CopyIsDeep) {
  ZephPluginVariant original;
  original.SetString(L"first");
  original.SetRef();
  ZephPluginVariant copy(original);
  EXPECT_TRUE(copy.IsRef());
  EXPECT_EQ(Text(copy.GetString()), L"first");
  EXPECT_NE(&copy.GetString(), &original.GetString());
  original.SetString(L"second");
  EXPECT_EQ(Text(copy.GetString()), L"first");

  ZephPluginVariant number;
  number.SetDouble(-0.125);
  EXPECT_EQ(ZephPluginVariant(number).GetDouble(), -0.125);
}

TEST(ZephPluginVariant, ObjectReferences) {
  TestDispatch object;
  {
    ZephPluginVariant v;
    v.SetObject(&object);
    EXPECT_TRUE(v.IsObject());
    EXPECT_EQ(object.refs, 2u);

    IDispatch* out = v.GetObjectW();
    EXPECT_EQ(out, &object);
    EXPECT_EQ(object.refs, 3u);
    out->Release();

    ZephPluginVariant copy(v);
    EXPECT_EQ(object.refs, 3u);
    copy.SetInteger(1);
    EXPECT_EQ(object.refs, 2u);

    v.SetObject(&object);  // the same object again keeps one reference
    EXPECT_EQ(object.refs, 2u);
  }
  EXPECT_EQ(object.refs, 1u);

  ZephPluginVariant empty;
  empty.SetObject(nullptr);
  EXPECT_TRUE(empty.IsObject());
  EXPECT_EQ(empty.GetObjectW(), nullptr);
}

TEST(ZephPluginVariant, Factories) {
  TestDispatch object;
  ZephPluginVariant* b = ZephPluginVariant::BuildFromBool(true);
  ZephPluginVariant* i = ZephPluginVariant::BuildFromInteger(7);
  ZephPluginVariant* d = ZephPluginVariant::BuildFromDouble(1.5);
  ZephPluginVariant* s = ZephPluginVariant::BuildFromString(L"str");
  ZephPluginVariant* p = ZephPluginVariant::BuildFromVoid(&object);
  ZephPluginVariant* o = ZephPluginVariant::BuildFromObject(&object);
  ASSERT_TRUE(b && i && d && s && p && o);
  EXPECT_TRUE(b->GetBoolean());
  EXPECT_EQ(i->GetInteger(), 7);
  EXPECT_EQ(d->GetDouble(), 1.5);
  EXPECT_EQ(Text(s->GetString()), L"str");
  EXPECT_EQ(p->GetVoid(), &object);
  EXPECT_TRUE(o->IsObject());
  EXPECT_EQ(object.refs, 2u);
  for (ZephPluginVariant* v : {b, i, d, s, p, o}) delete v;
  EXPECT_EQ(object.refs, 1u);
}

TEST(ZephPluginVariant, BuildFromMSVariant) {
  LONG i4 = -5;
  double r8 = 0.75;
  BSTR cellText = SysAllocString(L"by ref");
  VARIANT_BOOL one = 1;
  VARIANT_BOOL zero = 0;
  struct Row {
    const char* name;
    VARTYPE vt;
    void (*fill)(VARIANT&);
    void* cell;
    ZephPluginVariantType type;
    bool ref;
    const char* value;  // compared through the getter of the type
  };
  const Row rows[] = {
      {"I4", VT_I4, [](VARIANT& v) { V_I4(&v) = 42; }, nullptr, ZephPluginVariant_Integer, false, "42"},
      {"R8", VT_R8, [](VARIANT& v) { V_R8(&v) = -1.5; }, nullptr, ZephPluginVariant_Double, false, "-1.5"},
      {"BOOL true", VT_BOOL, [](VARIANT& v) { V_BOOL(&v) = VARIANT_TRUE; }, nullptr,
       ZephPluginVariant_Boolean, false, "1"},
      {"BOOL 1 is false", VT_BOOL, [](VARIANT& v) { V_BOOL(&v) = 1; }, nullptr, ZephPluginVariant_Boolean,
       false, "0"},
      {"BSTR null", VT_BSTR, [](VARIANT& v) { V_BSTR(&v) = nullptr; }, nullptr, ZephPluginVariant_String,
       false, ""},
      {"I4 by ref", VT_I4 | VT_BYREF, nullptr, &i4, ZephPluginVariant_Integer, true, "-5"},
      {"R8 by ref", VT_R8 | VT_BYREF, nullptr, &r8, ZephPluginVariant_Double, true, "0.75"},
      {"BSTR by ref", VT_BSTR | VT_BYREF, nullptr, &cellText, ZephPluginVariant_String, true, "by ref"},
      {"BOOL cell 1 is true", VT_BOOL | VT_BYREF, nullptr, &one, ZephPluginVariant_Boolean, true, "1"},
      {"BOOL cell 0", VT_BOOL | VT_BYREF, nullptr, &zero, ZephPluginVariant_Boolean, true, "0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    VARIANT source;
    VariantInit(&source);
    V_VT(&source) = row.vt;
    if (row.fill) row.fill(source);
    if (row.cell) V_BYREF(&source) = row.cell;
    ZephPluginVariant v;
    v.SetVoid(&source);  // replaced by the conversion
    ASSERT_EQ(v.BuildFromMSVariant(&source), S_OK);
    EXPECT_EQ(v.GetType(), row.type);
    EXPECT_EQ(v.IsRef(), row.ref);
    switch (row.type) {
      case ZephPluginVariant_Integer:
        EXPECT_EQ(v.GetInteger(), std::stoi(row.value));
        break;
      case ZephPluginVariant_Double:
        EXPECT_EQ(v.GetDouble(), std::stod(row.value));
        break;
      case ZephPluginVariant_Boolean:
        EXPECT_EQ(v.GetBoolean(), row.value[0] == '1');
        break;
      default:
        EXPECT_EQ(v.GetString().GetUTF8CharPtr(), std::string(row.value));
        break;
    }
  }
  SysFreeString(cellText);
}

TEST(ZephPluginVariant, BuildFromBstrUsesItsLength) {
  VARIANT source;
  VariantInit(&source);
  V_VT(&source) = VT_BSTR;
  V_BSTR(&source) = SysAllocStringLen(L"a\0b", 3);
  ZephPluginVariant v;
  ASSERT_EQ(v.BuildFromMSVariant(&source), S_OK);
  EXPECT_EQ(v.GetString().GetLength(), 3);
  EXPECT_EQ(Text(v.GetString()), std::wstring(L"a\0b", 3));
  VariantClear(&source);
}

TEST(ZephPluginVariant, BuildFromMSVariantRefusals) {
  ZephPluginVariant v;
  v.SetInteger(3);
  EXPECT_EQ(v.BuildFromMSVariant(nullptr), E_POINTER);
  EXPECT_EQ(v.GetInteger(), 3);  // unchanged for a null argument

  struct Row {
    const char* name;
    VARTYPE vt;
  };
  for (const Row& row : {Row{"I2", VT_I2}, Row{"EMPTY", VT_EMPTY}, Row{"DISPATCH", VT_DISPATCH},
                         Row{"null I4 cell", VT_I4 | VT_BYREF}, Row{"null BSTR cell", VT_BSTR | VT_BYREF}}) {
    SCOPED_TRACE(row.name);
    VARIANT source;
    VariantInit(&source);
    V_VT(&source) = row.vt;
    V_BYREF(&source) = nullptr;
    v.SetString(L"previous");
    EXPECT_EQ(v.BuildFromMSVariant(&source), E_POINTER);
    EXPECT_TRUE(v.IsUndefined());
    EXPECT_FALSE(v.IsRef());
  }
}

TEST(ZephPluginVariant, ConvertToMSVariantByValue) {
  VARIANT target;
  VariantInit(&target);

  ZephPluginVariant v;
  ASSERT_EQ(v.ConvertToMSVariant(&target), S_OK);
  EXPECT_EQ(V_VT(&target), VT_EMPTY);

  v.SetBoolean(true);
  ASSERT_EQ(v.ConvertToMSVariant(&target), S_OK);
  EXPECT_EQ(V_VT(&target), VT_BOOL);
  EXPECT_EQ(V_BOOL(&target), VARIANT_TRUE);
  v.SetBoolean(false);
  ASSERT_EQ(v.ConvertToMSVariant(&target), S_OK);
  EXPECT_EQ(V_BOOL(&target), VARIANT_FALSE);

  v.SetInteger(-9);
  ASSERT_EQ(v.ConvertToMSVariant(&target), S_OK);
  EXPECT_EQ(V_VT(&target), VT_I4);
  EXPECT_EQ(V_I4(&target), -9);

  v.SetDouble(6.25);
  ASSERT_EQ(v.ConvertToMSVariant(&target), S_OK);
  EXPECT_EQ(V_VT(&target), VT_R8);
  EXPECT_EQ(V_R8(&target), 6.25);

  v.SetString(ZephPluginString(L"x\0y", 3));
  ASSERT_EQ(v.ConvertToMSVariant(&target), S_OK);
  ASSERT_EQ(V_VT(&target), VT_BSTR);
  EXPECT_EQ(SysStringLen(V_BSTR(&target)), 3u);
  EXPECT_EQ(std::wstring(V_BSTR(&target), 3), std::wstring(L"x\0y", 3));
  // oleaut32 reads the BSTR as a real one.
  VARIANT changed;
  VariantInit(&changed);
  v.SetString(L"123");
  FreeConverted(target);
  ASSERT_EQ(v.ConvertToMSVariant(&target), S_OK);
  ASSERT_EQ(VariantChangeType(&changed, &target, 0, VT_I4), S_OK);
  EXPECT_EQ(V_I4(&changed), 123);
  FreeConverted(target);
}

TEST(ZephPluginVariant, ConvertToMSVariantRefusalsLeaveTargetUntouched) {
  TestDispatch object;
  int dummy = 0;
  struct Row {
    const char* name;
    void (*set)(ZephPluginVariant&, void*, IDispatch*);
  };
  const Row rows[] = {
      {"undefined by ref", [](ZephPluginVariant& v, void*, IDispatch*) { v.SetRef(); }},
      {"void", [](ZephPluginVariant& v, void* p, IDispatch*) { v.SetVoid(p); }},
      {"void by ref", [](ZephPluginVariant& v, void* p, IDispatch*) { v.SetVoid(p), v.SetRef(); }},
      {"object", [](ZephPluginVariant& v, void*, IDispatch* o) { v.SetObject(o); }},
      {"object by ref", [](ZephPluginVariant& v, void*, IDispatch* o) { v.SetObject(o), v.SetRef(); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ZephPluginVariant v;
    row.set(v, &dummy, &object);
    VARIANT target;
    V_VT(&target) = VT_I4;
    V_I4(&target) = 77;
    EXPECT_EQ(v.ConvertToMSVariant(&target), E_UNEXPECTED);
    EXPECT_EQ(V_VT(&target), VT_I4);
    EXPECT_EQ(V_I4(&target), 77);
  }
  EXPECT_EQ(ZephPluginVariant().ConvertToMSVariant(nullptr), E_POINTER);
}

TEST(ZephPluginVariant, ConvertToMSVariantByReferenceIsReadableByOleAut) {
  struct Row {
    const char* name;
    void (*set)(ZephPluginVariant&);
    VARTYPE vt;
    void (*check)(const VARIANT&);
  };
  const Row rows[] = {
      {"bool", [](ZephPluginVariant& v) { v.SetBoolean(true); }, VT_BOOL,
       [](const VARIANT& r) { EXPECT_EQ(V_BOOL(&r), VARIANT_TRUE); }},
      {"int", [](ZephPluginVariant& v) { v.SetInteger(31); }, VT_I4,
       [](const VARIANT& r) { EXPECT_EQ(V_I4(&r), 31); }},
      {"double", [](ZephPluginVariant& v) { v.SetDouble(0.5); }, VT_R8,
       [](const VARIANT& r) { EXPECT_EQ(V_R8(&r), 0.5); }},
      {"string", [](ZephPluginVariant& v) { v.SetString(L"cell"); }, VT_BSTR,
       [](const VARIANT& r) { EXPECT_EQ(std::wstring(V_BSTR(&r)), L"cell"); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ZephPluginVariant v;
    row.set(v);
    v.SetRef();
    VARIANT target;
    VariantInit(&target);
    ASSERT_EQ(v.ConvertToMSVariant(&target), S_OK);
    EXPECT_EQ(V_VT(&target), row.vt | VT_BYREF);
    ASSERT_NE(V_BYREF(&target), nullptr);
    // VariantCopyInd dereferences the cell the way an automation server would.
    VARIANT read;
    VariantInit(&read);
    ASSERT_EQ(VariantCopyInd(&read, &target), S_OK);
    EXPECT_EQ(V_VT(&read), row.vt);
    row.check(read);
    VariantClear(&read);
    FreeConverted(target);
  }
}

TEST(ZephPluginVariant, ByReferenceArgumentsCarryValuesBack) {
  ZephPluginVariantList args;
  ZephPluginVariant arg;
  arg.SetInteger(21);
  arg.SetRef();
  args.AddTail(arg);
  arg.SetDouble(1.25);
  arg.SetRef();
  args.AddTail(arg);
  arg.SetString(L"sent");
  arg.SetRef();
  args.AddTail(arg);
  arg.SetBoolean(false);
  arg.SetRef();
  args.AddTail(arg);
  arg.SetInteger(5);  // by value: not written back
  args.AddTail(arg);

  const int n = args.GetSize();
  std::vector<VARIANT> vars(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    VariantInit(&vars[static_cast<size_t>(i)]);
    ASSERT_EQ(args.GetAt(i).ConvertToMSVariant(&vars[static_cast<size_t>(i)]), S_OK);
  }
  TestDispatch callee;
  DISPPARAMS params{vars.data(), nullptr, static_cast<UINT>(n), 0};
  ASSERT_EQ(callee.Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr), S_OK);

  for (int i = 0; i < n; ++i) {
    ZephPluginVariant back;
    ASSERT_EQ(back.BuildFromMSVariant(&vars[static_cast<size_t>(i)]), S_OK);
    EXPECT_EQ(back.IsRef(), args.GetAt(i).IsRef());
    args.SetAt(i, back);
    FreeConverted(vars[static_cast<size_t>(i)]);
  }
  EXPECT_EQ(args.GetAt(0).GetInteger(), 42);
  EXPECT_EQ(args.GetAt(1).GetDouble(), -1.25);
  EXPECT_EQ(Text(args.GetAt(2).GetString()), L"written back");
  EXPECT_TRUE(args.GetAt(3).GetBoolean());  // a cell holding 1 reads as true
  EXPECT_EQ(args.GetAt(4).GetInteger(), 5);
  EXPECT_FALSE(args.GetAt(4).IsRef());
}

TEST(ZephPluginVariantList, OwnsCopies) {
  ZephPluginVariantList list;
  EXPECT_EQ(list.GetSize(), 0);
  ZephPluginVariant v;
  v.SetString(L"a");
  list.AddTail(v);
  v.SetString(L"b");
  list.AddTail(v);
  EXPECT_EQ(list.GetSize(), 2);
  EXPECT_EQ(Text(list.GetAt(0).GetString()), L"a");
  EXPECT_EQ(Text(list.GetAt(1).GetString()), L"b");

  for (int index : {-1, 2}) {
    SCOPED_TRACE(index);
    EXPECT_TRUE(list.GetAt(index).IsUndefined());
    EXPECT_FALSE(list.SetAt(index, v));
    EXPECT_FALSE(list.Remove(index));
  }
  v.SetInteger(3);
  EXPECT_TRUE(list.SetAt(0, v));
  EXPECT_EQ(list.GetAt(0).GetInteger(), 3);
  EXPECT_TRUE(list.Remove(0));
  EXPECT_EQ(Text(list.GetAt(0).GetString()), L"b");
  list.Clear();
  EXPECT_EQ(list.GetSize(), 0);
}

TEST(ZephPluginVariantList, ReleasesObjects) {
  TestDispatch object;
  {
    ZephPluginVariantList list;
    ZephPluginVariant v;
    v.SetObject(&object);
    list.AddTail(v);
    list.AddTail(v);
    EXPECT_EQ(object.refs, 4u);
    list.Remove(0);
    EXPECT_EQ(object.refs, 3u);
  }
  EXPECT_EQ(object.refs, 1u);
}

}  // namespace
