#include "ESWorld.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "QORLibrary.h"

namespace ES {

namespace {

class Nothing : public Value {
 public:
  Nothing() : Value(Kind::Undefined) {}
  std::string ToText() const override { return "undefined"; }
};

const std::string& EmptyText() {
  static const std::string empty;
  return empty;
}

}  // namespace

Value::~Value() = default;

std::string Value::ToText() const { return GetKind() == Kind::Null ? "null" : "undefined"; }

Boolean* Boolean::NewPtr(World* world, bool value) {
  return world ? world->Adopt(new Boolean(value)) : nullptr;
}

Number* Number::NewPtr(World* world, double value) {
  return world ? world->Adopt(new Number(value)) : nullptr;
}

std::string Number::ToText() const {
  if (std::isnan(value_)) return "NaN";
  char text[64];
  if (std::floor(value_) == value_ && std::fabs(value_) < 1e15)
    std::snprintf(text, sizeof text, "%.0f", value_);
  else
    std::snprintf(text, sizeof text, "%.17g", value_);
  return text;
}

String* String::NewPtr(World* world, const char* text) {
  return world ? world->Adopt(new String(text ? text : "")) : nullptr;
}

Object* Object::NewPtr(World* world) {
  return world ? world->Adopt(new Object(world, Kind::Object)) : nullptr;
}

void Object::Set(const char* name, Value* value) {
  if (!name) return;
  for (auto& [n, v] : properties_)
    if (n == name) {
      v = value;
      return;
    }
  properties_.emplace_back(name, value);
}

Value* Object::Get(const char* name) const {
  if (name)
    for (const auto& [n, v] : properties_)
      if (n == name) return v ? v : world_->Undefined();
  return world_->Undefined();
}

Array* Object::GetOwnPropertyNames() const {
  Array* names = Array::NewPtr(world_);
  for (const auto& [n, v] : properties_) names->Push(String::NewPtr(world_, n.c_str()));
  return names;
}

Array* Array::NewPtr(World* world) { return world ? world->Adopt(new Array(world)) : nullptr; }

Value* Array::operator[](int index) const {
  if (index < 0 || index >= GetLength()) return world_->Undefined();
  Value* v = elements_[static_cast<size_t>(index)];
  return v ? v : world_->Undefined();
}

Value* Array::Get(const char* name) const {
  // An index is a canonical decimal number: "0", "1", ... (no sign, no leading zero).
  if (name && *name && std::strspn(name, "0123456789") == std::strlen(name) && (name[0] != '0' || !name[1]) &&
      std::strlen(name) < 10)
    return (*this)[std::atoi(name)];
  return Object::Get(name);
}

Array* Array::GetOwnPropertyNames() const {
  Array* names = Array::NewPtr(world_);
  for (int i = 0; i < GetLength(); ++i) names->Push(String::NewPtr(world_, std::to_string(i).c_str()));
  for (const auto& [n, v] : properties_) names->Push(String::NewPtr(world_, n.c_str()));
  return names;
}

// Walks of the values objects hold. Scripts nest values as deep as they
// like and may make an array hold itself: every walk keeps its own stack and
// meets each value once.
struct ValueGraph {
  static bool IsObject(const Value* v) {
    return v && (v->GetKind() == Value::Kind::Object || v->GetKind() == Value::Kind::Array);
  }

  // Every value reachable from roots, the roots included.
  static std::unordered_set<const Value*> Reachable(const std::vector<const Value*>& roots) {
    std::unordered_set<const Value*> seen;
    std::vector<const Value*> stack;
    auto visit = [&](const Value* v) {
      if (v && seen.insert(v).second && IsObject(v)) stack.push_back(v);
    };
    for (const Value* root : roots) visit(root);
    while (!stack.empty()) {
      const auto* object = static_cast<const Object*>(stack.back());
      stack.pop_back();
      if (object->GetKind() == Value::Kind::Array)
        for (const Value* e : static_cast<const Array*>(object)->elements_) visit(e);
      for (const auto& property : object->properties_) visit(property.second);
    }
    return seen;
  }

  static Array* Copy(const Array& source, World* world) {
    std::unordered_map<const Value*, Value*> copies;
    // Objects copied whose contents are still to copy.
    std::vector<std::pair<const Object*, Object*>> pending;
    auto copyOf = [&](const Value* v) -> Value* {
      if (!v) return nullptr;
      if (auto it = copies.find(v); it != copies.end()) return it->second;
      Value* copy = nullptr;
      switch (v->GetKind()) {
        case Value::Kind::Boolean:
          copy = Boolean::NewPtr(world, static_cast<const Boolean*>(v)->Get());
          break;
        case Value::Kind::Number:
          copy = Number::NewPtr(world, static_cast<const Number*>(v)->Get());
          break;
        case Value::Kind::String:
          copy = String::NewPtr(world, static_cast<const String*>(v)->GetText().c_str());
          break;
        case Value::Kind::Object:
        case Value::Kind::Array: {
          Object* object = v->GetKind() == Value::Kind::Array ? Array::NewPtr(world) : Object::NewPtr(world);
          pending.emplace_back(static_cast<const Object*>(v), object);
          copy = object;
          break;
        }
        default:
          copy = world->Undefined();
          break;
      }
      copies.emplace(v, copy);
      return copy;
    };
    auto* root = static_cast<Array*>(copyOf(&source));
    while (!pending.empty()) {
      const auto [from, to] = pending.back();
      pending.pop_back();
      if (from->GetKind() == Value::Kind::Array)
        for (const Value* e : static_cast<const Array*>(from)->elements_)
          static_cast<Array*>(to)->elements_.push_back(copyOf(e));
      for (const auto& [name, value] : from->properties_) to->properties_.emplace_back(name, copyOf(value));
    }
    return root;
  }
};

Array* Array::CopyFor(World* world) const { return world ? ValueGraph::Copy(*this, world) : nullptr; }

std::string Array::ToText() const {
  std::string text;
  // The arrays being printed, outermost first, with the next element of each.
  std::vector<std::pair<const Array*, int>> stack{{this, 0}};
  std::unordered_set<const Array*> open{this};
  while (!stack.empty()) {
    auto& [array, next] = stack.back();
    if (next >= array->GetLength()) {
      open.erase(array);
      stack.pop_back();
      continue;
    }
    const int i = next++;
    if (i) text += ',';
    const Value* v = (*array)[i];
    if (v->GetKind() == Kind::Array) {
      const auto* inner = static_cast<const Array*>(v);
      if (open.insert(inner).second) stack.emplace_back(inner, 0);
    } else if (v->IsValued()) {
      text += v->ToText();
    }
    if (text.size() > MaxTextLength) throw std::length_error("array text too long");
  }
  return text;
}

bool Namespace::Add(Function f, const char* signature) {
  if (committed_ || f.name.empty() || !signature || std::strcmp(signature, "ES::Array&") != 0 ||
      Find(f.name.c_str()))
    return false;
  functions_.push_back(std::move(f));
  return true;
}

bool Namespace::AddFunction(const char* resultType, const char* name, StringFunction function,
                            const char* signature) {
  if (!resultType || std::strcmp(resultType, "ES::String*") != 0 || !function || !name) return false;
  return Add({name, resultType, function, nullptr}, signature);
}

bool Namespace::AddFunction(const char* resultType, const char* name, IntFunction function,
                            const char* signature) {
  if (!resultType || std::strcmp(resultType, "int") != 0 || !function || !name) return false;
  return Add({name, resultType, nullptr, function}, signature);
}

bool Namespace::Commit() {
  committed_ = true;
  return true;
}

std::vector<std::string> Namespace::GetFunctionNames() const {
  std::vector<std::string> names;
  for (const Function& f : functions_) names.push_back(f.name);
  return names;
}

const std::string& Namespace::GetResultType(const char* name) const {
  const Function* f = Find(name);
  return f ? f->resultType : EmptyText();
}

const Namespace::Function* Namespace::Find(const char* name) const {
  if (!name) return nullptr;
  for (const Function& f : functions_)
    if (f.name == name) return &f;
  return nullptr;
}

World::World() : undefined_(Adopt(new Nothing())) {}

World::~World() = default;

ModuleObject* World::GetModuleObject(const char* name, uint64_t length, void*) {
  if (!name || length == 0) return nullptr;
  const std::string key(name, static_cast<size_t>(length));
  auto& module = modules_[key];
  if (!module) module = std::make_unique<ModuleObject>(key);
  return module.get();
}

HRESULT World::LoadNativeModule(const char* library, const char* module) {
  if (!library || !*library || !module || !*module) return E_INVALIDARG;
  void* handle = nullptr;
  RETURN_IF_FAILED(QORLibrary::Load(library, handle));
  using Get = const NativeModuleDescriptor* (*)();
  const std::string entry = std::string(module) + "_get";
  auto get = reinterpret_cast<Get>(QORLibrary::GetFunction(handle, entry.c_str()));
  if (!get) return E_FAIL;
  const NativeModuleDescriptor* d = get();
  const size_t length = std::strlen(module);
  if (!d || d->version != 1 || !d->init || !d->name || std::memcmp(d->name, module, length) != 0)
    return E_FAIL;
  if (!d->init(this, d->name, length, nullptr)) return E_FAIL;
  auto it = modules_.find(module);
  return it != modules_.end() && it->second->GetNamespace()->IsCommitted() ? S_OK : E_FAIL;
}

Value* World::Call(const char* module, const char* function, Array& arguments) {
  if (!module) return nullptr;
  auto it = modules_.find(module);
  if (it == modules_.end() || !it->second->GetNamespace()->IsCommitted()) return nullptr;
  const Namespace::Function* f = it->second->GetNamespace()->Find(function);
  if (!f) return nullptr;
  // Everything the call makes comes after this mark.
  const size_t mark = values_.size();
  const bool own = arguments.GetWorld() == this;
  // The objects the function can reach through the caller's own array: what
  // it leaves in them, at any depth, stays.
  std::vector<const Value*> reached;
  if (own)
    for (const Value* v : ValueGraph::Reachable({&arguments}))
      if (ValueGraph::IsObject(v)) reached.push_back(v);
  String* text = nullptr;
  int number = 0;
  bool failed = false;
  try {
    Array* local = own ? &arguments : arguments.CopyFor(this);
    if (f->asString)
      text = f->asString(*local);
    else
      number = f->asInt(*local);
  } catch (...) {
    // A function that throws gives no result; what it left stays all the same.
    failed = true;
    text = nullptr;
  }
  if (text) reached.push_back(text);
  const std::unordered_set<const Value*> stay = ValueGraph::Reachable(reached);
  std::vector<std::unique_ptr<Value>> kept;
  bool resultKept = false;
  for (size_t i = mark; i < values_.size(); ++i) {
    if (!stay.count(values_[i].get())) continue;
    resultKept = resultKept || values_[i].get() == text;
    kept.push_back(std::move(values_[i]));
  }
  values_.resize(mark);
  for (auto& value : kept) values_.push_back(std::move(value));
  if (failed) return nullptr;
  if (!f->asString) return Number::NewPtr(this, number);
  if (resultKept) return text;
  // A result the call did not make (one of another world, or an older one)
  // is given as a string of this world.
  return text ? String::NewPtr(this, text->GetText().c_str()) : undefined_;
}

namespace {

// An automation value owned for the length of one call.
struct OwnedVariant {
  VARIANT v;
  std::vector<BSTR> strings;  // of a string array
  SAFEARRAY array;
  OwnedVariant() = default;
  OwnedVariant(const OwnedVariant&) = delete;
  OwnedVariant& operator=(const OwnedVariant&) = delete;
  ~OwnedVariant() {
    VariantClear(&v);
    for (BSTR s : strings) SysFreeString(s);
  }
};

BSTR ToBSTR(const std::string& text) { return QORConvertToBSTR(QORUnicodeString(text)); }

bool ToVariant(const Value* value, OwnedVariant& out) {
  switch (value->GetKind()) {
    case Value::Kind::Undefined:
    case Value::Kind::Null:
      return true;
    case Value::Kind::Boolean:
      out.v.vt = VT_BOOL;
      out.v.boolVal = static_cast<const Boolean*>(value)->Get() ? VARIANT_TRUE : VARIANT_FALSE;
      return true;
    case Value::Kind::Number: {
      const double d = static_cast<const Number*>(value)->Get();
      if (std::floor(d) == d && d >= -2147483648.0 && d <= 2147483647.0) {
        out.v.vt = VT_I4;
        out.v.lVal = static_cast<long>(d);
      } else {
        out.v.vt = VT_R8;
        out.v.dblVal = d;
      }
      return true;
    }
    case Value::Kind::String:
      out.v.vt = VT_BSTR;
      out.v.bstrVal = ToBSTR(static_cast<const String*>(value)->GetText());
      return out.v.bstrVal != nullptr;
    case Value::Kind::Array: {
      const auto* array = static_cast<const Array*>(value);
      for (int i = 0; i < array->GetLength(); ++i) {
        const Value* e = (*array)[i];
        if (e->GetKind() != Value::Kind::String) return false;
        out.strings.push_back(ToBSTR(static_cast<const String*>(e)->GetText()));
      }
      out.array.count = static_cast<uint32_t>(out.strings.size());
      out.array.data = out.strings.data();
      out.v.vt = VT_ARRAY | VT_BSTR;
      out.v.parray = &out.array;
      return true;
    }
    default:
      return false;
  }
}

Value* FromVariant(World* world, const VARIANT& v) {
  switch (v.vt) {
    case VT_BOOL:
      return Boolean::NewPtr(world, v.boolVal != 0);
    case VT_I4:
      return Number::NewPtr(world, static_cast<double>(v.lVal));
    case VT_R8:
      return Number::NewPtr(world, v.dblVal);
    case VT_BSTR:
      return String::NewPtr(world, QORConvertFromBSTR(v.bstrVal));
    default:
      return world->Undefined();
  }
}

// What an argument held when it was passed, to tell afterwards whether the
// method wrote into it (a string is kept as text: the method may free it and
// the new one may take the same address).
struct Passed {
  VARTYPE vt;
  double number = 0;
  std::u16string text;
  const void* pointer = nullptr;
  explicit Passed(const VARIANT& v) : vt(v.vt) {
    switch (v.vt) {
      case VT_BOOL:
        number = v.boolVal;
        break;
      case VT_I4:
        number = static_cast<double>(v.lVal);
        break;
      case VT_R8:
        number = v.dblVal;
        break;
      case VT_BSTR:
        text = v.bstrVal ? std::u16string(v.bstrVal, SysStringLen(v.bstrVal)) : std::u16string();
        break;
      case VT_ARRAY | VT_BSTR:
        pointer = v.parray;
        break;
      default:
        break;
    }
  }
  bool Written(const VARIANT& v) const {
    if (v.vt != vt) return true;
    switch (v.vt) {
      case VT_BOOL:
        return number != v.boolVal;
      case VT_I4:
        return number != static_cast<double>(v.lVal);
      // NaN never reaches a method: it is no number scripts pass as a real.
      case VT_R8:
        return number != v.dblVal;
      case VT_BSTR:
        return text != (v.bstrVal ? std::u16string(v.bstrVal, SysStringLen(v.bstrVal)) : std::u16string());
      case VT_ARRAY | VT_BSTR:
        return pointer != v.parray;
      default:
        return false;
    }
  }
};

}  // namespace

HRESULT World::Invoke(IDispatch* object, const char* name, Access access, Array& arguments, Value** result) {
  if (result) *result = undefined_;
  if (!object || !name || !*name) return E_INVALIDARG;
  const std::u16string wide = QORUnicodeString(name).ToUTF16();
  std::u16string nameCopy = wide;
  OLECHAR* names[1] = {nameCopy.data()};
  DISPID id = -1;
  RETURN_IF_FAILED(object->GetIDsOfNames(IID_IDispatch, names, 1, 0, &id));

  const int count = arguments.GetLength();
  if (access == Access::Put && count != 1) return E_INVALIDARG;
  std::vector<std::unique_ptr<OwnedVariant>> values;
  for (int i = 0; i < count; ++i) {
    values.push_back(std::make_unique<OwnedVariant>());
    if (!ToVariant(arguments[i], *values.back())) return E_INVALIDARG;
  }
  std::vector<Passed> before;
  for (const auto& v : values) before.emplace_back(v->v);
  // Invoke takes the last argument first; a call passes each by reference.
  std::vector<VARIANT> passed(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    VARIANT& p = passed[static_cast<size_t>(count - 1 - i)];
    if (access == Access::Call) {
      p.vt = VT_BYREF | VT_VARIANT;
      p.pvarVal = &values[static_cast<size_t>(i)]->v;
    } else {
      p = values[static_cast<size_t>(i)]->v;
    }
  }
  DISPID putId = DISPID_PROPERTYPUT;
  DISPPARAMS params;
  params.rgvarg = passed.empty() ? nullptr : passed.data();
  params.cArgs = static_cast<UINT>(count);
  if (access == Access::Put) {
    params.rgdispidNamedArgs = &putId;
    params.cNamedArgs = 1;
  }
  const WORD flags = access == Access::Get   ? DISPATCH_PROPERTYGET
                     : access == Access::Put ? DISPATCH_PROPERTYPUT
                                             : DISPATCH_METHOD | DISPATCH_PROPERTYGET;
  VARIANT returned;
  UINT argError = 0;
  const HRESULT hr = object->Invoke(id, IID_IDispatch, 0, flags, &params, &returned, nullptr, &argError);
  if (SUCCEEDED(hr)) {
    if (result) *result = FromVariant(this, returned);
    // Only what the method wrote comes back, as values of the arguments'
    // own world: they must live as long as the array that holds them, which
    // may outlive this world.
    if (World* owner = arguments.GetWorld(); access == Access::Call && owner)
      for (int i = 0; i < count; ++i) {
        const VARIANT& out = values[static_cast<size_t>(i)]->v;
        if (before[static_cast<size_t>(i)].Written(out)) arguments.Replace(i, FromVariant(owner, out));
      }
  }
  VariantClear(&returned);
  return hr;
}

}  // namespace ES
