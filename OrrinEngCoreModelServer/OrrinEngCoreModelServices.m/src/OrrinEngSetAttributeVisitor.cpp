/*
 * Writes the members of a JSON object to the attributes of one object, each under its own key.
 * Strings, numbers and booleans are set, and the answer tells whether the write succeeded. Lists
 * of such values are passed over as if handled, while nested objects, lists of objects and nulls
 * are answered with false.
 */
#include "OrrinEngSetAttributeVisitor.h"

#include <utility>

#include "QORCkeObjectAttrWriteServices.h"

OrrinEngSetAttributeVisitor::OrrinEngSetAttributeVisitor(QORICkeObject_var object)
    : JSON::JVisitor(true), _object(std::move(object)) {}

OrrinEngSetAttributeVisitor::~OrrinEngSetAttributeVisitor() = default;

// The key is used as the attribute's name as it stands, here and in the two overloads below.
bool OrrinEngSetAttributeVisitor::Visit(const QORUnicodeString& key, const QORUnicodeString& value) {
  return SUCCEEDED(QORCkeObjectAttrWriteServices::SetValueWithString(_object, key, value));
}

bool OrrinEngSetAttributeVisitor::Visit(const QORUnicodeString& key, double value) {
  return SUCCEEDED(QORCkeObjectAttrWriteServices::SetValueWithReal(_object, key, value));
}

bool OrrinEngSetAttributeVisitor::Visit(const QORUnicodeString& key, bool value) {
  return SUCCEEDED(QORCkeObjectAttrWriteServices::SetValueWithBoolean(_object, key, value));
}

// Nothing is written, yet the answer is true, so a list does not count as a failed write.
bool OrrinEngSetAttributeVisitor::Visit(const QORUnicodeString& /*key*/,
                                        const std::vector<double>& /*values*/) {
  return true;
}

bool OrrinEngSetAttributeVisitor::Visit(const QORUnicodeString& /*key*/,
                                        const std::vector<QORUnicodeString>& /*values*/) {
  return true;
}

bool OrrinEngSetAttributeVisitor::Visit(const QORUnicodeString& /*key*/,
                                        const std::vector<bool>& /*values*/) {
  return true;
}

// A nested object has no single value to set, so it is refused and not skipped.
bool OrrinEngSetAttributeVisitor::Visit(const QORUnicodeString& /*key*/, const JSON::JIStream& /*value*/) {
  return false;
}

bool OrrinEngSetAttributeVisitor::Visit(const QORUnicodeString& /*key*/,
                                        const std::vector<JSON::JIStream>& /*values*/) {
  return false;
}

bool OrrinEngSetAttributeVisitor::VisitNullValue(const QORUnicodeString& /*key*/) { return false; }
