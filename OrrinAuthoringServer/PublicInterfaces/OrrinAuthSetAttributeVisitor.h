// Writes the members of a JSON object as knowledge attributes of one object:
// texts, numbers and booleans are written, arrays of them are accepted and
// skipped, nested objects, arrays of objects and nulls are refused. Each
// member answers whether it was taken.
#pragma once

#include <vector>

#include "JSONStreams.h"
#include "OrrinAuthoringServerExport.h"
#include "QORICkeObject.h"

class ORRIN_AUTHORING_API OrrinAuthSetAttributeVisitor : public JSON::JVisitor {
 public:
  // The visitor keeps its own handle on object.
  explicit OrrinAuthSetAttributeVisitor(QORICkeObject_var object);
  ~OrrinAuthSetAttributeVisitor() override;

  // Writes: true when the write succeeded (not for an attribute the object
  // lacks or of another kind).
  bool Visit(const QORUnicodeString& key, const QORUnicodeString& value) override;
  bool Visit(const QORUnicodeString& key, double value) override;
  bool Visit(const QORUnicodeString& key, bool value) override;
  // Arrays of values: nothing written; true.
  bool Visit(const QORUnicodeString& key, const std::vector<double>& values) override;
  bool Visit(const QORUnicodeString& key, const std::vector<QORUnicodeString>& values) override;
  bool Visit(const QORUnicodeString& key, const std::vector<bool>& values) override;
  // Nested objects, arrays of objects and nulls cannot be attribute values: false.
  bool Visit(const QORUnicodeString& key, const JSON::JIStream& value) override;
  bool Visit(const QORUnicodeString& key, const std::vector<JSON::JIStream>& values) override;
  bool VisitNullValue(const QORUnicodeString& key) override;

 private:
  QORICkeObject_var _object;
};
