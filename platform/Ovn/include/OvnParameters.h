// Typed, named parameter sets that carry a command's input and output, with
// nested sets written under a type name and a registry of serialisers that
// turn typed objects into nested sets and back.
#pragma once

#include <concepts>
#include <cstddef>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "QORString.h"

#ifndef QOR_OVN_API
#define QOR_OVN_API __attribute__((visibility("default")))
#endif

namespace Ovn {

// The most bytes of the wire form that one request line holds, and that the
// texts of one answer hold: a host reads no longer request line, and a
// command refuses an answer whose texts would be longer ("AnswerTooLarge").
inline constexpr size_t kMaxWireBytes = size_t{64} << 20;
// The limit in force for the texts of one answer: kMaxWireBytes unless a
// test lowered it (OvnTestHooks::SetMaxAnswerBytes).
QOR_OVN_API size_t MaxAnswerBytes();

class Parameters;

// A parameter or type name, passed as const char* or QORUnicodeString. Only
// for the duration of the call; never stored.
class ParameterName {
 public:
  ParameterName(const char* name) : name_(name) {}
  ParameterName(const QORUnicodeString& name) : name_(name.ConvertToChar()) {}
  const char* get() const { return name_; }

 private:
  const char* name_;
};

// Serialiser: writes the object into an empty nested set; returns a code.
// Unserialiser: a new object built from a nested set (the caller owns it), or
// null. The object pointer always points to an object of exactly the
// run-time type the function was registered for: a caller holding a base
// pointer to a polymorphic object passes dynamic_cast<const void*>(p) and
// looks the function up with typeid(*p).
using SerializeFunction = HRESULT (*)(const void* object, Parameters& out);
using UnserializeFunction = void* (*)(const Parameters& in);

struct ParameterValue;  // private to the library

// Every read and write returns an HRESULT-style code. A read fails with
// E_INVALIDARG when the name is absent or holds another kind of value, and
// then leaves its out-argument untouched; a null name gives E_POINTER. Each
// value keeps the kind it was written with: an int written with WriteInt32
// reads back only with ReadInt32. A name written twice keeps the last value
// (in the place of the first). Copies are cheap: written values are shared
// and never changed in place.
class QOR_OVN_API Parameters {
 public:
  Parameters();
  Parameters(const Parameters& other);
  Parameters& operator=(const Parameters& other);
  Parameters(Parameters&& other) noexcept;
  Parameters& operator=(Parameters&& other) noexcept;
  ~Parameters();

  HRESULT ReadString(ParameterName name, QORUnicodeString& value) const;
  HRESULT WriteString(ParameterName name, const QORUnicodeString& value);
  HRESULT ReadBool(ParameterName name, bool& value) const;
  // Only a real bool: a pointer or a number is not silently a boolean.
  template <std::same_as<bool> B>
  HRESULT WriteBool(ParameterName name, B value) {
    return WriteBoolean(name, value);
  }
  HRESULT ReadInt32(ParameterName name, int32_t& value) const;
  HRESULT WriteInt32(ParameterName name, int32_t value);
  HRESULT ReadDouble(ParameterName name, double& value) const;
  // E_INVALIDARG for a value that is not finite (it has no JSON form).
  HRESULT WriteDouble(ParameterName name, double value);

  HRESULT ReadStringArray(ParameterName name, std::vector<QORUnicodeString>& values) const;
  HRESULT WriteStringArray(ParameterName name, const std::vector<QORUnicodeString>& values);
  HRESULT ReadBoolArray(ParameterName name, std::vector<bool>& values) const;
  HRESULT WriteBoolArray(ParameterName name, const std::vector<bool>& values);
  HRESULT ReadDoubleArray(ParameterName name, std::vector<double>& values) const;
  HRESULT WriteDoubleArray(ParameterName name, const std::vector<double>& values);  // finite values only
  HRESULT ReadInt32Array(ParameterName name, std::vector<int32_t>& values) const;
  HRESULT WriteInt32Array(ParameterName name, const std::vector<int32_t>& values);

  // Nested sets.
  Parameters CreateEmptyParameters() const;
  Parameters* NewEmptyParameters() const;  // the caller owns the result
  // Reads a nested set written under typeName; fails when absent, of another
  // kind or of another type name (nested is then untouched).
  HRESULT ReadParameters(ParameterName name, ParameterName typeName, Parameters& nested) const;
  // Appends one new nested set per element, owned by the caller; on failure
  // appends nothing.
  HRESULT ReadParametersArray(ParameterName name, ParameterName typeName,
                              std::vector<Parameters*>& nested) const;
  // Store a copy of what a serialiser produced. A null element of the array
  // gives E_POINTER and writes nothing.
  HRESULT WriteObjectPrivate(ParameterName name, ParameterName typeName, const Parameters& nested);
  HRESULT WriteObjectArrayPrivate(ParameterName name, ParameterName typeName,
                                  const std::vector<Parameters*>& nested);

  // Serialiser registry of the process, per type name and run-time type.
  // Either function may be null; registering a pair again replaces it
  // (S_FALSE). E_POINTER for a null type name.
  static HRESULT RegisterSerializer(ParameterName typeName, const std::type_info& type,
                                    SerializeFunction serialize, UnserializeFunction unserialize);
  // The registered function, or null when none.
  static SerializeFunction GetSerializeFunction(ParameterName typeName, const std::type_info& type);
  // The nested set is not consulted: the type name and run-time type decide.
  static UnserializeFunction GetUnserializeFunction(const Parameters& nested, ParameterName typeName,
                                                    const std::type_info& type);

  // Records an error text on the set (a const set too: a read routine
  // reports on its input) and returns E_FAIL for the caller to return.
  HRESULT PublishError(const QORUnicodeString& text) const;
  const std::vector<QORUnicodeString>& GetPublishedErrors() const { return errors_; }

  bool Exists(ParameterName name) const;

  // Wire form, used by the host to read input and print output: a JSON
  // object with one member per parameter, in order. Texts, booleans, ints
  // and doubles are JSON scalars (doubles always carry a fraction or an
  // exponent, ints never), arrays are JSON arrays of them, a nested set is
  // {"$type": "<type name>", "value": {...}} and an array of nested sets an
  // array of such objects (all of one type name). Published errors are not
  // part of it.
  std::string ToJSON() const;
  // Replaces the set's parameters with those of the wire form. An empty
  // array reads back as an empty array of any kind. E_INVALIDARG on
  // malformed text, on a value with no parameter kind (null, an array of
  // arrays or of mixed kinds, an object that is not a nested set, an integer
  // beyond 32 bits) and on nesting deeper than JSON::kMaxNestingDepth;
  // E_OUTOFMEMORY when memory runs out while the text is read. The set is
  // then unchanged and *error, when given, says why.
  HRESULT FromJSON(const std::string& text, std::string* error = nullptr);

 private:
  using Entry = std::pair<std::string, std::shared_ptr<const ParameterValue>>;
  HRESULT FromJSONOrThrow(const std::string& text, std::string* error);
  HRESULT WriteBoolean(ParameterName name, bool value);
  HRESULT Put(ParameterName name, std::shared_ptr<const ParameterValue> value);
  const ParameterValue* Find(const char* name) const;
  friend struct ParametersAccess;

  std::vector<Entry> values_;
  mutable std::vector<QORUnicodeString> errors_;
};

}  // namespace Ovn
