/*
 * Writes the scalar members of a JSON object to one held object, one Visit call per member, chosen
 * by the value's type. The calls share only that object handle, and each answers for its own
 * member alone, so a refused member does not undo earlier writes.
 */
#include "OrrinAuthSetAttributeVisitor.h"

#include <utility>

#include "OrrinAuthAttributesServices.h"
#include "QORCkeObjectAttrWriteServices.h"

OrrinAuthSetAttributeVisitor::OrrinAuthSetAttributeVisitor(QORICkeObject_var object)
    : JSON::JVisitor(true), _object(std::move(object)) {}

OrrinAuthSetAttributeVisitor::~OrrinAuthSetAttributeVisitor() = default;

// Texts take the route through OrrinAuthAttributesServices, while numbers and booleans go straight
// to the platform's write services.
bool OrrinAuthSetAttributeVisitor::Visit(const QORUnicodeString& key, const QORUnicodeString& value) {
  return SUCCEEDED(OrrinAuthAttributesServices::SetStringAttribute(_object, key, value));
}

bool OrrinAuthSetAttributeVisitor::Visit(const QORUnicodeString& key, double value) {
  return SUCCEEDED(QORCkeObjectAttrWriteServices::SetValueWithReal(_object, key, value));
}

// A direct call with a character pointer as value would land here, because C++ prefers pointer to
// bool over a class conversion. Pass a QORUnicodeString for text.
bool OrrinAuthSetAttributeVisitor::Visit(const QORUnicodeString& key, bool value) {
  return SUCCEEDED(QORCkeObjectAttrWriteServices::SetValueWithBoolean(_object, key, value));
}

// Answering true without a write means a true result does not prove that an attribute changed.
bool OrrinAuthSetAttributeVisitor::Visit(const QORUnicodeString& /*key*/,
                                         const std::vector<double>& /*values*/) {
  return true;
}

bool OrrinAuthSetAttributeVisitor::Visit(const QORUnicodeString& /*key*/,
                                         const std::vector<QORUnicodeString>& /*values*/) {
  return true;
}

bool OrrinAuthSetAttributeVisitor::Visit(const QORUnicodeString& /*key*/,
                                         const std::vector<bool>& /*values*/) {
  return true;
}

bool OrrinAuthSetAttributeVisitor::Visit(const QORUnicodeString& /*key*/, const JSON::JIStream& /*value*/) {
  return false;
}

bool OrrinAuthSetAttributeVisitor::Visit(const QORUnicodeString& /*key*/,
                                         const std::vector<JSON::JIStream>& /*values*/) {
  return false;
}

bool OrrinAuthSetAttributeVisitor::VisitNullValue(const QORUnicodeString& /*key*/) { return false; }
