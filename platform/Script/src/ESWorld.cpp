#include "ESWorld.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "QORLibrary.h"

namespace ES {

namespace {

class Nothing : public Value {
 public:
  explicit Nothing(World* world) : Value(world, Kind::Undefined) {}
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
  return world ? world->Adopt(new Boolean(world, value)) : nullptr;
}

Number* Number::NewPtr(World* world, double value) {
  return world ? world->Adopt(new Number(world, value)) : nullptr;
}

std::string Number::ToText() const {
  if (std::isnan(value_)) return "NaN";
  if (std::isinf(value_)) return value_ < 0 ? "-Infinity" : "Infinity";
  if (value_ == 0) return "0";
  // The shortest digits that read back as the value, and the place of the
  // decimal point, laid out as scripts lay them out.
  char scientific[64];
  const auto [end, error] =
      std::to_chars(scientific, scientific + sizeof scientific, value_, std::chars_format::scientific);
  if (error != std::errc()) return "NaN";
  const std::string_view written(scientific, static_cast<size_t>(end - scientific));
  const size_t e = written.find('e');
  std::string digits;
  for (char c : written.substr(0, e))
    if (c >= '0' && c <= '9') digits += c;
  const bool negative = written.front() == '-';
  int exponent = 0;
  std::from_chars(written.data() + e + (written[e + 1] == '+' ? 2 : 1), written.data() + written.size(),
                  exponent);
  const int k = static_cast<int>(digits.size());
  const int n = exponent + 1;  // digits before the decimal point
  std::string text = negative ? "-" : "";
  if (k <= n && n <= 21) {
    text += digits;
    text.append(static_cast<size_t>(n - k), '0');
  } else if (0 < n && n <= 21) {
    text += digits.substr(0, static_cast<size_t>(n));
    text += '.';
    text += digits.substr(static_cast<size_t>(n));
  } else if (-6 < n && n <= 0) {
    text += "0.";
    text.append(static_cast<size_t>(-n), '0');
    text += digits;
  } else {
    text += digits[0];
    if (k > 1) {
      text += '.';
      text += digits.substr(1);
    }
    text += n - 1 >= 0 ? "e+" : "e-";
    text += std::to_string(std::abs(n - 1));
  }
  return text;
}

String* String::NewPtr(World* world, const char* text) {
  return world ? world->Adopt(new String(world, text ? text : "")) : nullptr;
}

Object* Object::NewPtr(World* world) {
  return world ? world->Adopt(new Object(world, Kind::Object)) : nullptr;
}

void Object::Set(const char* name, Value* value) {
  if (!name) return;
  for (auto& [n, v] : properties_)
    if (n == name) {
      Value* held = Hold(value);
      Drop(v);
      v = held;
      return;
    }
  // The slot first: a value is counted as held only once it is.
  properties_.emplace_back(name, nullptr);
  try {
    properties_.back().second = Hold(value);
  } catch (...) {
    properties_.pop_back();
    throw;
  }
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

void Array::Push(Value* value) {
  // The slot first: a value is counted as held only once it is.
  elements_.push_back(nullptr);
  try {
    elements_.back() = Hold(value);
  } catch (...) {
    elements_.pop_back();
    throw;
  }
}

void Array::Replace(int index, Value* value) {
  if (index < 0 || index >= GetLength()) return;
  Value*& slot = elements_[static_cast<size_t>(index)];
  Value* held = Hold(value);
  Drop(slot);
  slot = held;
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

  // Calls f with every slot value of object (elements first), nulls included.
  template <class F>
  static void ForEachHeld(const Value* v, F&& f) {
    if (!IsObject(v)) return;
    if (v->GetKind() == Value::Kind::Array)
      for (Value* e : static_cast<const Array*>(v)->elements_) f(e);
    for (const auto& property : static_cast<const Object*>(v)->properties_) f(property.second);
  }

  // A copy of value made of values of world, at every depth.
  static Value* Copy(const Value& source, World* world) {
    // The copies of values the walk may meet again: only a value that more
    // than one slot or handle holds can be (the source itself through a
    // cycle).
    std::unordered_map<const Value*, Value*> copies;
    // Objects copied whose contents are still to copy.
    std::vector<std::pair<const Object*, Object*>> pending;
    auto copyOf = [&](const Value* v) -> Value* {
      if (!v) return nullptr;
      const bool shared = v == &source || v->holders_ > 1;
      if (shared)
        if (auto it = copies.find(v); it != copies.end()) return it->second;
      world->Visit(1);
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
      if (shared) copies.emplace(v, copy);
      return copy;
    };
    // What a slot of a copy holds: the copy of what the source's slot held.
    auto held = [&](const Value* v) {
      Value* copy = copyOf(v);
      if (copy) ++copy->holders_;
      return copy;
    };
    Value* root = copyOf(&source);
    while (!pending.empty()) {
      const auto [from, to] = pending.back();
      pending.pop_back();
      if (from->GetKind() == Value::Kind::Array) {
        auto& elements = static_cast<Array*>(to)->elements_;
        elements.reserve(static_cast<const Array*>(from)->elements_.size());
        for (const Value* e : static_cast<const Array*>(from)->elements_) elements.push_back(held(e));
      }
      for (const auto& [name, value] : from->properties_) to->properties_.emplace_back(name, held(value));
    }
    return root;
  }
};

Value* Object::Hold(Value* value) const {
  if (!value) return nullptr;
  if (value->world_ != world_) value = ValueGraph::Copy(*value, world_);
  ++value->holders_;
  return value;
}

// A value let go is not freed at once: whoever took it from the slot may
// still use it. The end of the call that made it, or the world's, frees it.
void Object::Drop(Value* value) {
  if (value) --value->holders_;
}

Array* Array::CopyFor(World* world) const {
  return world ? static_cast<Array*>(ValueGraph::Copy(*this, world)) : nullptr;
}

std::string Array::ToText() const {
  std::string text;
  // The arrays being printed, outermost first, with the next element of each
  // and where its text starts.
  struct Open {
    const Array* array;
    int next;
    size_t start;
  };
  std::vector<Open> stack{{this, 0, 0}};
  std::unordered_set<const Array*> open{this};
  // Where the text of each array printed so far lies in text.
  std::unordered_map<const Array*, std::pair<size_t, size_t>> printed;
  size_t visits = 0;
  auto fits = [&](size_t more) {
    if (more > MaxTextLength - text.size()) {
      world_->Visit(visits);
      throw std::length_error("array text too long");
    }
  };
  while (!stack.empty()) {
    Open& top = stack.back();
    if (top.next >= top.array->GetLength()) {
      printed.emplace(top.array, std::pair{top.start, text.size() - top.start});
      open.erase(top.array);
      stack.pop_back();
      continue;
    }
    const int i = top.next++;
    ++visits;
    if (i) {
      fits(1);
      text += ',';
    }
    const Value* v = (*top.array)[i];
    if (v->GetKind() == Kind::Array) {
      const auto* inner = static_cast<const Array*>(v);
      if (auto it = printed.find(inner); it != printed.end()) {
        fits(it->second.second);
        text.append(text, it->second.first, it->second.second);
      } else if (open.insert(inner).second) {
        stack.push_back({inner, 0, text.size()});
      }
    } else if (v->GetKind() == Kind::String) {
      const std::string& piece = static_cast<const String*>(v)->GetText();
      fits(piece.size());
      text += piece;
    } else if (v->IsValued()) {
      const std::string piece = v->ToText();
      fits(piece.size());
      text += piece;
    }
  }
  world_->Visit(visits);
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

Handle::Handle(World* world, Value* value, bool frees) : value_(value), world_(world), frees_(frees) {
  ++value_->holders_;
  Link();
}

Handle::Handle(Handle&& other) noexcept : value_(other.value_), world_(other.world_), frees_(other.frees_) {
  other.Unlink();
  other.value_ = nullptr;
  other.world_ = nullptr;
  Link();
}

Handle& Handle::operator=(Handle&& other) noexcept {
  if (this != &other) {
    reset();
    value_ = other.value_;
    world_ = other.world_;
    frees_ = other.frees_;
    other.Unlink();
    other.value_ = nullptr;
    other.world_ = nullptr;
    Link();
  }
  return *this;
}

void Handle::reset() {
  if (!world_) return;
  Unlink();
  Value* value = value_;
  World* world = world_;
  value_ = nullptr;
  world_ = nullptr;
  // A result still of a running call is left to that call's end.
  if (--value->holders_ == 0 && frees_ && !value->pending_) world->Free(value);
}

void Handle::Link() {
  if (!world_) return;
  previous_ = nullptr;
  next_ = world_->handles_;
  if (next_) next_->previous_ = this;
  world_->handles_ = this;
}

void Handle::Unlink() {
  if (!world_) return;
  if (previous_)
    previous_->next_ = next_;
  else
    world_->handles_ = next_;
  if (next_) next_->previous_ = previous_;
  previous_ = next_ = nullptr;
}

World::World() { undefined_ = Adopt(new Nothing(this)); }

World::~World() {
  // Handles that outlive the world hold nothing.
  while (handles_) {
    Handle* handle = handles_;
    handle->Unlink();
    handle->value_ = nullptr;
    handle->world_ = nullptr;
  }
}

void World::Free(Value* value) {
  ValueGraph::ForEachHeld(value, [](Value* held) { Object::Drop(held); });
  const size_t slot = value->slot_;
  if (slot + 1 != values_.size()) {
    values_[slot].swap(values_.back());
    values_[slot]->slot_ = slot;
  }
  values_.pop_back();
}

void World::EndCall(size_t mark) {
  const size_t count = pending_.size() - mark;
  Value* const* made = pending_.data() + mark;
  // Everything the walk needs is taken before any value changes.
  std::vector<size_t> outside;
  std::vector<bool> stays;
  std::vector<size_t> objects;
  std::vector<size_t> stack;
  try {
    outside.resize(count);
    stays.resize(count, false);
    objects.reserve(count);
    stack.reserve(count);
  } catch (const std::bad_alloc&) {
    return;
  }
  // A value of this call is made's index plus one in walk_; anything else is
  // no value of this call.
  auto ofThisCall = [&](const Value* v) {
    return v && v->pending_ && v->walk_ >= 1 && v->walk_ <= count && made[v->walk_ - 1] == v;
  };
  // What holds each value from outside the call's own values: its holders
  // less the slots of the call's objects that hold it. Only objects hold.
  for (size_t i = 0; i < count; ++i) {
    made[i]->walk_ = i + 1;
    outside[i] = made[i]->holders_;
    if (ValueGraph::IsObject(made[i])) objects.push_back(i);
  }
  size_t visits = count;
  for (size_t i : objects)
    ValueGraph::ForEachHeld(made[i], [&](const Value* held) {
      ++visits;
      if (ofThisCall(held)) --outside[held->walk_ - 1];
    });
  // What is held from outside stays, with everything it holds.
  for (size_t i = 0; i < count; ++i)
    if (outside[i] > 0) {
      stays[i] = true;
      if (ValueGraph::IsObject(made[i])) stack.push_back(i);
    }
  while (!stack.empty()) {
    const size_t i = stack.back();
    stack.pop_back();
    ValueGraph::ForEachHeld(made[i], [&](const Value* held) {
      ++visits;
      if (ofThisCall(held) && !stays[held->walk_ - 1]) {
        stays[held->walk_ - 1] = true;
        if (ValueGraph::IsObject(held)) stack.push_back(held->walk_ - 1);
      }
    });
  }
  Visit(visits);
  // The rest is freed together: first every slot is let go, then the values.
  for (size_t i : objects)
    if (!stays[i]) {
      auto* object = static_cast<Object*>(made[i]);
      ValueGraph::ForEachHeld(object, [](Value* held) { Object::Drop(held); });
      object->properties_.clear();
      if (object->GetKind() == Value::Kind::Array) static_cast<Array*>(object)->elements_.clear();
    }
  // Newest first: the call's values lie at the end of the world's, so most
  // leave from the end without moving another.
  for (size_t i = count; i-- > 0;)
    if (!stays[i]) Free(made[i]);
  // What stays is the outer call's to decide, or the world's.
  size_t next = mark;
  for (size_t i = 0; i < count; ++i) {
    if (!stays[i]) continue;
    Value* v = made[i];
    v->walk_ = 0;
    if (depth_ > 0)
      pending_[next++] = v;
    else
      v->pending_ = false;
  }
  pending_.resize(next);
}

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

Handle World::Call(const char* module, const char* function, Array& arguments) {
  if (!module) return {};
  auto it = modules_.find(module);
  if (it == modules_.end() || !it->second->GetNamespace()->IsCommitted()) return {};
  const Namespace::Function* f = it->second->GetNamespace()->Find(function);
  if (!f) return {};
  // Everything the call makes comes after this mark.
  const size_t mark = pending_.size();
  ++depth_;
  Handle result;
  try {
    Array* local = arguments.GetWorld() == this ? &arguments : arguments.CopyFor(this);
    Value* made = nullptr;
    if (f->asString) {
      String* text = f->asString(*local);
      // A result of another world is given as a string of this world.
      made = !text                      ? undefined_
             : text->GetWorld() == this ? static_cast<Value*>(text)
                                        : String::NewPtr(this, text->GetText().c_str());
    } else {
      made = Number::NewPtr(this, f->asInt(*local));
    }
    // Only a result the call made ends with its handles; an older one is
    // the script's.
    result = Handle(this, made, made->pending_);
  } catch (...) {
    // A function that throws gives no result; what it left stays all the same.
    result.reset();
  }
  --depth_;
  // The outermost call also frees what an earlier one could not.
  EndCall(depth_ == 0 ? 0 : mark);
  return result;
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

HRESULT World::Invoke(IDispatch* object, const char* name, Access access, Array& arguments, Handle* result) {
  if (result) *result = Handle(this, undefined_, false);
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
    if (result) {
      Value* value = FromVariant(this, returned);
      *result = Handle(this, value, value != undefined_);
    }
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
