// The platform's JSON reader and writer. Objects keep their keys in the order
// in which they were added (or parsed); the text they produce is compact.
#pragma once

#include <concepts>
#include <memory>
#include <string_view>
#include <vector>

#include "QORString.h"

#ifndef QOR_JSON_API
#define QOR_JSON_API __attribute__((visibility("default")))
#endif

namespace JSON {

class JVisitor;
struct JValue;     // the object a writer builds, private to the library
struct JDocument;  // a parsed text and its indexes, private to the library

// Deepest nesting of objects and arrays that the readers accept: the parser
// stops at the first object or array that would open deeper, so no later
// walk of what it built can exhaust the stack. Writers nested deeper by
// their callers are copied and written out without recursion.
constexpr int kMaxNestingDepth = 256;

// Nesting depth of the objects and arrays in strict JSON text (0 for a
// scalar), counted without parsing; brackets inside strings do not count.
// Stops counting, and returns kMaxNestingDepth + 1, once the limit is
// passed. Exact only for text without comments: where comments are allowed
// a quote inside one hides what follows, and only the parse counts right.
QOR_JSON_API int NestingDepth(std::string_view text);

// Reader over one JSON object. A read of an absent key, or of a value of
// another kind, returns the type's empty value (false, 0, 0.0, "", an empty
// vector or an empty reader): callers test Exist first where absence matters.
// Integer reads accept only integral JSON numbers within int range; double
// reads accept any number. A plural read returns an empty vector unless the
// member is an array whose every element has the element's kind.
//
// A reader is a value that never changes but by Parse. The reader of a
// member (ReadObject, ReadObjects, Apply) and a copy of a reader read the
// same parsed text as their source, which they keep alive: no member is
// copied, so reading a document as deep as it goes costs no more memory
// than the document.
class QOR_JSON_API JIStream {
 public:
  JIStream();
  JIStream(const JIStream& other);
  JIStream& operator=(const JIStream& other);
  ~JIStream();

  // Parses text that holds one JSON object. Returns false, and leaves an
  // empty object, on malformed text, on a top level that is not an object and
  // on nesting deeper than kMaxNestingDepth (counted on what the parse
  // builds, comments or not). With strict false, comments are accepted. A
  // key given twice keeps its last value, in the place of its first. Time
  // and memory are linear in the text, however many members an object has;
  // a read by key costs the same in an object of any size. Readers of the
  // earlier object keep reading it.
  bool Parse(const QORUnicodeString& text, bool strict = true);

  bool Exist(const char* key) const;
  bool Exist(const QORUnicodeString& key) const { return Exist(key.ConvertToChar()); }
  bool Empty() const;                        // true when the object has no member
  bool IsNullValue(const char* key) const;   // true only for a present null
  bool IsEmptyArray(const char* key) const;  // true only for a present []
  // True only for a present member of that kind; no other member is read.
  bool IsBooleanValue(const char* key) const;
  bool IsNumberValue(const char* key) const;

  bool ReadBoolean(const char* key) const;
  int ReadInteger(const char* key) const;
  double ReadDouble(const char* key) const;
  QORUnicodeString ReadString(const char* key) const;
  std::vector<bool> ReadBooleans(const char* key) const;
  std::vector<int> ReadIntegers(const char* key) const;
  std::vector<int32_t> ReadInt32s(const char* key) const;
  std::vector<double> ReadDoubles(const char* key) const;
  std::vector<QORUnicodeString> ReadStrings(const char* key) const;
  JIStream ReadObject(const char* key) const;
  std::vector<JIStream> ReadObjects(const char* key) const;

  // Walks the members in order, calling the visitor's operation for the kind
  // of each value, then VisitEnd. Stops at the first operation that returns
  // false, and at a member that no operation takes (an array that mixes
  // kinds or holds arrays or nulls). Returns false when the walk was stopped.
  bool Apply(JVisitor& visitor) const;

  // The object as compact JSON text.
  QORUnicodeString Stringify() const;

 private:
  friend class JOStream;
  // The object read, inside the parsed text that it keeps alive (shared
  // with the readers of the same text); an empty object of no text when
  // nothing was parsed.
  std::shared_ptr<const void> object_;
  // The parsed text and the indexes of its wide objects, kept alive by
  // object_; null when nothing was parsed.
  const JDocument* document_ = nullptr;
};

// Writer of one JSON object. Add appends a member; adding a key twice keeps
// the last value in the first position. Each Add costs the same however
// many members the object has (its keys are indexed once it is wide). A null key adds nothing; a null text
// is written as an empty text, a double that is not finite as null. Text
// that is not valid UTF-8 comes out with U+FFFD in place of the invalid bytes.
class QOR_JSON_API JOStream {
 public:
  JOStream();
  JOStream(const JOStream& other);
  explicit JOStream(const JIStream& reader);  // writes back the reader's object
  JOStream& operator=(const JOStream& other);
  ~JOStream();

  void Add(const char* key, const char* value);
  void Add(const char* key, const QORUnicodeString& value);
  void Add(const char* key, int value);
  void Add(const char* key, double value);
  // Only a real bool: a pointer or a number never turns into a JSON boolean.
  template <std::same_as<bool> B>
  void Add(const char* key, B value) {
    AddBoolean(key, value);
  }
  void Add(const char* key, const JOStream& value);
  void Add(const char* key, const std::vector<QORUnicodeString>& values);
  void Add(const char* key, const std::vector<int>& values);
  void Add(const char* key, const std::vector<double>& values);
  void Add(const char* key, const std::vector<bool>& values);
  void Add(const char* key, const std::vector<JOStream>& values);  // array of objects
  void AddNull(const char* key);
  template <class T>
  void Add(const QORUnicodeString& key, const T& value) {
    Add(key.ConvertToChar(), value);
  }

  bool Empty() const;
  QORUnicodeString Stringify() const;  // compact JSON text

 private:
  friend class JIStream;
  void AddBoolean(const char* key, bool value);
  std::unique_ptr<JValue> value_;
};

// Visitor of an object's members. Apply calls one operation per member,
// chosen by the value's kind, with the member's key; each returns whether the
// walk goes on. JSON numbers arrive as double; an empty array arrives as an
// empty array of numbers. The defaults do nothing and return true. A class
// that overrides some Visit overloads brings the others in with
// `using JSON::JVisitor::Visit;`.
class QOR_JSON_API JVisitor {
 public:
  explicit JVisitor(bool flag = true) : flag_(flag) {}
  virtual ~JVisitor() = default;

  virtual bool Visit(const QORUnicodeString& key, const QORUnicodeString& value);
  virtual bool Visit(const QORUnicodeString& key, double value);
  virtual bool Visit(const QORUnicodeString& key, bool value);
  virtual bool Visit(const QORUnicodeString& key, const std::vector<double>& values);
  virtual bool Visit(const QORUnicodeString& key, const std::vector<QORUnicodeString>& values);
  virtual bool Visit(const QORUnicodeString& key, const std::vector<bool>& values);
  virtual bool Visit(const QORUnicodeString& key, const JIStream& value);
  virtual bool Visit(const QORUnicodeString& key, const std::vector<JIStream>& values);
  virtual bool VisitNullValue(const QORUnicodeString& key);
  virtual bool VisitEnd();  // after the last member

 protected:
  bool flag_;
};

}  // namespace JSON
