// The script engine's world: the values scripts see (each owned by the world
// that made it and freed with it, or, when a native call made it, once
// nothing holds it), native modules and their namespaces. An array or object
// holds only values of its own world.
//
// A native module is a library exporting "<module>_get" by plain name, which
// returns the module's descriptor: version 1, its initialisation function and
// its name (not zero-terminated; the engine compares it over the length of
// the name it asked for). The initialisation function receives the world and
// the three arguments the world's module accessor expects (the module name,
// its length and a reserved pointer); it registers its functions in the
// module's namespace and commits it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "QORAutomation.h"
#include "QORString.h"
#include "QORTypes.h"

#define QOR_SCRIPT_API __attribute__((visibility("default")))

namespace ES {

class World;
class Array;
struct ValueGraph;

class QOR_SCRIPT_API Value {
 public:
  enum class Kind { Undefined, Null, Boolean, Number, String, Object, Array };
  virtual ~Value();
  Value(const Value&) = delete;
  Value& operator=(const Value&) = delete;
  Kind GetKind() const { return kind_; }
  // False for undefined and null.
  bool IsValued() const { return kind_ != Kind::Undefined && kind_ != Kind::Null; }
  // The value as scripts print it ("undefined", "null", "true", "3", "0.5", text).
  virtual std::string ToText() const;
  // The world the value belongs to (a native function's arguments tell it
  // in which world the call runs).
  World* GetWorld() const { return world_; }

 protected:
  Value(World* world, Kind kind) : kind_(kind), world_(world) {}

 private:
  friend class World;
  friend class Object;
  friend class Array;
  friend class Handle;
  friend struct ValueGraph;
  Kind kind_;
  // Made by a call still running, whose end frees it unless something holds
  // it (see World::Call).
  bool pending_ = false;
  World* world_;
  // The arrays' and objects' slots and the handles that hold the value.
  size_t holders_ = 0;
  // Where the world keeps it.
  size_t slot_ = 0;
  // Scratch of the world's walks.
  size_t walk_ = 0;
};

class QOR_SCRIPT_API Boolean : public Value {
 public:
  static Boolean* NewPtr(World* world, bool value);
  bool Get() const { return value_; }
  std::string ToText() const override { return value_ ? "true" : "false"; }

 private:
  Boolean(World* world, bool value) : Value(world, Kind::Boolean), value_(value) {}
  bool value_;
};

class QOR_SCRIPT_API Number : public Value {
 public:
  static Number* NewPtr(World* world, double value);
  double Get() const { return value_; }
  // Shortest text that reads back as the same number, as scripts print it:
  // "0.1", "100", "1e+21", "1.5e-7"; -0 prints "0", and the infinities and
  // NaN print "Infinity", "-Infinity" and "NaN".
  std::string ToText() const override;

 private:
  Number(World* world, double value) : Value(world, Kind::Number), value_(value) {}
  double value_;
};

class QOR_SCRIPT_API String : public Value {
 public:
  // A string of the world (null without a world).
  static String* NewPtr(World* world, const char* text);
  static String* NewPtr(World* world, const QORUnicodeString& text) {
    return NewPtr(world, text.ConvertToChar());
  }
  const std::string& GetText() const { return text_; }
  std::string ToText() const override { return text_; }

 private:
  String(World* world, std::string text) : Value(world, Kind::String), text_(std::move(text)) {}
  std::string text_;
};

class QOR_SCRIPT_API Object : public Value {
 public:
  static Object* NewPtr(World* world);
  // Sets a named property (not owned: values belong to the world). A value
  // of another world is stored as its copy in this object's world
  // (Array::CopyFor), so that the object never holds what another world
  // frees.
  void Set(const char* name, Value* value);
  // The property's value; the world's undefined when there is none.
  virtual Value* Get(const char* name) const;
  // The names of the object's own properties, in order, as an array of strings.
  virtual Array* GetOwnPropertyNames() const;
  std::string ToText() const override { return "[object Object]"; }

 protected:
  friend struct ValueGraph;
  friend class World;
  Object(World* world, Kind kind) : Value(world, kind) {}
  // The value to store in a slot of this object: value itself, or its copy
  // when it belongs to another world; counted as held.
  Value* Hold(Value* value) const;
  static void Drop(Value* value);
  std::vector<std::pair<std::string, Value*>> properties_;
};

// An array: its elements are its own properties "0", "1", ... before any
// named property.
class QOR_SCRIPT_API Array : public Object {
 public:
  static Array* NewPtr(World* world);
  // Appends an element; a value of another world is stored as its copy in
  // this array's world, as Set does.
  void Push(Value* value);
  int GetLength() const { return static_cast<int>(elements_.size()); }
  // The element; the world's undefined out of range.
  Value* operator[](int index) const;
  // Replaces an element (a script variable passed to an automation method
  // takes the value the method gives back); nothing out of range. A value of
  // another world is stored as its copy, as Set does.
  void Replace(int index, Value* value);
  Value* Get(const char* name) const override;
  Array* GetOwnPropertyNames() const override;
  // The elements joined by commas, as scripts print an array: undefined
  // elements print empty, nested arrays print their elements, and an array
  // met again inside itself prints empty (a cycle is walked once). Each
  // array is walked once per text: an array met again after it was printed
  // prints the text it printed there. Any depth of nesting is printed
  // without recursion. Throws std::length_error when the text would exceed
  // MaxTextLength characters (arrays that share their elements can name
  // more text than memory holds); the walk ends there too.
  std::string ToText() const override;
  static constexpr size_t MaxTextLength = size_t{1} << 24;
  // A copy of the array made of values of world at every depth: nested
  // arrays, objects and their values are copied too, a value held twice is
  // copied once and a cycle stays a cycle; the array itself and its world
  // are left as they are. Any depth is copied without recursion. Null
  // without a world.
  Array* CopyFor(World* world) const;

 private:
  friend struct ValueGraph;
  friend class World;
  explicit Array(World* world) : Object(world, Kind::Array) {}
  std::vector<Value*> elements_;
};

using StringFunction = String* (*)(Array& arguments);
using IntFunction = int (*)(Array& arguments);

// A module's functions. Registration is accepted until Commit; scripts see
// the functions once committed.
class QOR_SCRIPT_API Namespace {
 public:
  // result type "ES::String*" with a StringFunction, "int" with an
  // IntFunction, and the argument signature "ES::Array&"; false for any other
  // combination, an empty or repeated name, or after Commit.
  bool AddFunction(const char* resultType, const char* name, StringFunction function, const char* signature);
  bool AddFunction(const char* resultType, const char* name, IntFunction function, const char* signature);
  bool Commit();
  bool IsCommitted() const { return committed_; }
  // Registered names in registration order.
  std::vector<std::string> GetFunctionNames() const;
  const std::string& GetResultType(const char* name) const;

 private:
  friend class World;
  struct Function {
    std::string name, resultType;
    StringFunction asString = nullptr;
    IntFunction asInt = nullptr;
  };
  bool Add(Function f, const char* signature);
  const Function* Find(const char* name) const;
  std::vector<Function> functions_;
  bool committed_ = false;
};

class QOR_SCRIPT_API ModuleObject {
 public:
  explicit ModuleObject(std::string name) : name_(std::move(name)) {}
  const std::string& GetName() const { return name_; }
  Namespace* GetNamespace() { return &namespace_; }

 private:
  std::string name_;
  Namespace namespace_;
};

using ModuleInitFunction = bool (*)(World* world, const char* name, uint64_t length, void* reserved);

struct NativeModuleDescriptor {
  uint64_t version;
  ModuleInitFunction init;
  const char* name;
};
static_assert(sizeof(NativeModuleDescriptor) == 24, "three 8-byte slots");

// Holds the result of a native call for as long as the caller keeps the
// handle: a result nothing else holds is freed with its last handle instead
// of staying as long as the world. Move-only; a handle whose world ended
// holds nothing.
class QOR_SCRIPT_API Handle {
 public:
  Handle() = default;
  Handle(Handle&& other) noexcept;
  Handle& operator=(Handle&& other) noexcept;
  ~Handle() { reset(); }
  Value* get() const { return value_; }
  Value* operator->() const { return value_; }
  Value& operator*() const { return *value_; }
  explicit operator bool() const { return value_ != nullptr; }
  friend bool operator==(const Handle& handle, std::nullptr_t) { return handle.value_ == nullptr; }
  // Lets go of the value (freed when it was a result nothing else holds).
  void reset();

 private:
  friend class World;
  Handle(World* world, Value* value, bool frees);
  void Link();
  void Unlink();
  Value* value_ = nullptr;
  World* world_ = nullptr;
  // The value was made by the call that gave it.
  bool frees_ = false;
  // The world's handles, so that the world's end empties them.
  Handle* previous_ = nullptr;
  Handle* next_ = nullptr;
};

class QOR_SCRIPT_API World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The module object of that name (created at the first request); null for
  // an empty name.
  ModuleObject* GetModuleObject(const char* name, uint64_t length, void* reserved);
  // Loads library by name, takes the descriptor from "<module>_get", checks
  // its version and name, and runs its initialisation. E_INVALIDARG for bad
  // names, E_FAIL when the library or export is missing, the descriptor does
  // not match or the initialisation fails or commits nothing.
  HRESULT LoadNativeModule(const char* library, const char* module);
  // Calls a committed function of a module: its result as a value of this
  // world (a Number for an "int" function), held by the handle; an empty
  // handle when there is none or the function throws. Arguments of this world
  // are given to the function as they are: what it makes and leaves in them,
  // at any depth (an element or property of the array, or of an array or
  // object they hold), stays as long as the world. Arguments of another
  // world are given as a copy in this world (Array::CopyFor), so the
  // function never reaches the other world's values, which keep what they
  // held. Everything else the function makes ends with the call; the result
  // ends with its last handle unless the function also left it in its
  // arguments. The call's own work follows what the function makes and
  // what is copied, not what the arguments hold.
  Handle Call(const char* module, const char* function, Array& arguments);

  // How a script reaches a member of an automation object: reading a
  // property, assigning one, or calling a method.
  enum class Access { Get, Put, Call };
  // Calls the member named name of object by late binding, as a script does:
  // the name through GetIDsOfNames, then Invoke with the arguments converted
  // (Boolean, Number as a 32-bit integer when it is one, else a double,
  // String, an Array of strings as a string array, undefined as empty). A
  // call passes every argument by reference and puts what the method wrote
  // there back into arguments, as values of the arguments' own world (an
  // argument the method left alone keeps its value); a put passes the one
  // argument as the property's value. *result is the member's value in this
  // world (undefined when it gives none), held by the handle as a call's
  // result is. Gives the name lookup's or the call's code; E_INVALIDARG for a
  // null object or name, or an argument of a kind automation cannot carry.
  HRESULT Invoke(IDispatch* object, const char* name, Access access, Array& arguments, Handle* result);

  Value* Undefined() const { return undefined_; }
  // Test hook: how many values the world holds.
  size_t GetValueCountForTest() const { return values_.size(); }
  // Test hook: how many values the world's own walks have met so far
  // (copies, the ends of calls, texts of arrays).
  size_t GetVisitCountForTest() const { return visits_; }

 private:
  friend class Boolean;
  friend class Number;
  friend class String;
  friend class Object;
  friend class Array;
  friend class Handle;
  friend struct ValueGraph;
  // Takes ownership of a value made for this world; a value made while a
  // call runs is the call's until its end decides.
  // When memory runs out the value is freed and std::bad_alloc thrown.
  template <class T>
  T* Adopt(T* value) {
    std::unique_ptr<Value> owned(value);
    if (depth_ > 0) pending_.push_back(value);
    try {
      values_.push_back(std::move(owned));
    } catch (const std::bad_alloc&) {
      if (depth_ > 0) pending_.pop_back();
      throw;
    }
    value->slot_ = values_.size() - 1;
    value->pending_ = depth_ > 0;
    return value;
  }
  // Frees one value (it holds nothing of its own any more: its elements and
  // properties were let go).
  void Free(Value* value);
  // Frees what the calls since mark made and nothing holds, cycles of such
  // values included. When memory runs out it frees nothing: the values wait
  // for the end of the outer call, or of the next call.
  void EndCall(size_t mark);
  void Visit(size_t count) const { visits_ += count; }

  std::vector<std::unique_ptr<Value>> values_;
  std::map<std::string, std::unique_ptr<ModuleObject>> modules_;
  Value* undefined_ = nullptr;
  // Calls running in this world, and the values they made, oldest first.
  int depth_ = 0;
  std::vector<Value*> pending_;
  Handle* handles_ = nullptr;
  mutable size_t visits_ = 0;
};

}  // namespace ES
