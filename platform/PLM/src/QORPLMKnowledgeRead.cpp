// Knowledge reads of the PLM components' attributes: each value read is a
// knowledge parameter that carries its type, and an enumeration type knows
// its super enumerations through the repository it came from.
#include <limits>
#include <memory>
#include <new>

#include "QORCkeObjectAttrReadServices.h"
#include "QORICkeParm.h"
#include "QORPLMComponentImpl.h"

namespace {

// An enumeration gets the empty text here because its name belongs to the single type, not to the
// kind; Name() and IsaKindOf() test for that kind before they rely on this table.
const char* BasicTypeName(QORPLMValueKind kind) {
  switch (kind) {
    case QORPLMValueKind::Real:
      return "Real";
    case QORPLMValueKind::Boolean:
      return "Boolean";
    case QORPLMValueKind::Integer:
      return "Integer";
    case QORPLMValueKind::String:
      return "String";
    case QORPLMValueKind::Enumeration:
      break;
  }
  return "";
}

// Holds its own copy of the kind and enumeration name and shares ownership of the repository, so
// it can still climb to super enumerations after the value that made it is gone.
class QORPLMCkeType final : public QORICkeType {
 public:
  QORPLMCkeType(QORPLMValueKind kind, std::string enumType, std::shared_ptr<QORPLMRepository> repository)
      : kind_(kind), enumType_(std::move(enumType)), repository_(std::move(repository)) {}

  QORString Name() override {
    return QORString(kind_ == QORPLMValueKind::Enumeration ? enumType_ : std::string(BasicTypeName(kind_)));
  }
  bool IsaReal() override { return kind_ == QORPLMValueKind::Real; }
  bool IsaBoolean() override { return kind_ == QORPLMValueKind::Boolean; }
  bool IsaInteger() override { return kind_ == QORPLMValueKind::Integer; }
  bool IsaString() override { return kind_ == QORPLMValueKind::String; }

  // A basic kind matches its own name alone, so an Integer is not a kind of "Real". With
  // enumeration A whose super type is B, asking for "B" compares A, looks A up, then matches B.
  bool IsaKindOf(const char* typeName) override {
    if (!typeName) return false;
    const std::string wanted(typeName);
    if (kind_ != QORPLMValueKind::Enumeration) return wanted == BasicTypeName(kind_);
    // Up the chain of super enumerations; a chain that loops is cut.
    std::string current = enumType_;
    // At most 64 names are compared, the type's own included; an empty super type ends the climb
    // earlier.
    for (int depth = 0; depth < 64 && !current.empty(); ++depth) {
      if (current == wanted) return true;
      const QORPLMEnumeration* enumeration = nullptr;
      // The name is compared before this lookup, so a type matches itself even without a
      // repository. A failed lookup reads as "not a kind of", as the bool result cannot carry an
      // error.
      if (!repository_ || FAILED(repository_->GetEnumeration(current, enumeration))) return false;
      current = enumeration->superType;
    }
    return false;
  }

 protected:
  ~QORPLMCkeType() override = default;
  void* QueryOwnInterface(const IID& iid) override {
    if (iid == IID_QORICkeType) return static_cast<QORICkeType*>(this);
    return QORICkeType::QueryOwnInterface(iid);
  }

 private:
  QORPLMValueKind kind_;
  std::string enumType_;
  std::shared_ptr<QORPLMRepository> repository_;
};

// The readers never convert between kinds: an Integer 3 gives 0.0 from AsReal() and an empty text
// from AsString(). A caller has to tell such a default from a real zero through GetType().
class QORPLMCkeValue final : public QORICkeParm {
 public:
  QORPLMCkeValue(QORPLMValue value, std::shared_ptr<QORPLMRepository> repository)
      : value_(std::move(value)), repository_(std::move(repository)) {}

  double AsReal() override { return value_.kind == QORPLMValueKind::Real ? value_.real : 0.0; }
  bool AsBoolean() override { return value_.kind == QORPLMValueKind::Boolean && value_.integer != 0; }
  int AsInteger() override {
    // The stored integer is wider than int; GetValue() below refuses numbers outside the int range
    // before it builds this object, so the cast keeps the number.
    return value_.kind == QORPLMValueKind::Integer ? static_cast<int>(value_.integer) : 0;
  }
  QORUnicodeString AsString() override {
    const bool text = value_.kind == QORPLMValueKind::String || value_.kind == QORPLMValueKind::Enumeration;
    return QORUnicodeString(text ? value_.text : std::string());
  }

  HRESULT GetType(QORICkeType*& type) override {
    type = nullptr;
    try {
      type = new QORPLMCkeType(value_.kind, value_.enumType, repository_);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }

 protected:
  ~QORPLMCkeValue() override = default;
  void* QueryOwnInterface(const IID& iid) override {
    if (iid == IID_QORICkeParm) return static_cast<QORICkeParm*>(this);
    if (iid == IID_QORICkeInst) return static_cast<QORICkeInst*>(this);
    return QORICkeParm::QueryOwnInterface(iid);
  }

 private:
  QORPLMValue value_;
  std::shared_ptr<QORPLMRepository> repository_;
};

// The empty value of an attribute's kind.
HRESULT EmptyValue(QORPLMRepository& repository, const QORPLMAttributeDefinition& definition,
                   QORPLMValue& value) {
  switch (definition.kind) {
    case QORPLMValueKind::String:
      value = QORPLMValue::String({});
      return S_OK;
    case QORPLMValueKind::Real:
      value = QORPLMValue::Real(0);
      return S_OK;
    case QORPLMValueKind::Integer:
      value = QORPLMValue::Integer(0);
      return S_OK;
    case QORPLMValueKind::Boolean:
      value = QORPLMValue::Boolean(false);
      return S_OK;
    case QORPLMValueKind::Enumeration: {
      const QORPLMEnumeration* enumeration = nullptr;
      RETURN_IF_FAILED(repository.GetEnumeration(definition.enumType, enumeration));
      // An enumeration has no neutral value, so its first listed one stands in: values "Low",
      // "High" give "Low". The text is empty only if the first value is, or if none is listed.
      value = QORPLMValue::Enumeration(
          definition.enumType, enumeration->values.empty() ? std::string() : enumeration->values.front());
      return S_OK;
    }
  }
  return E_UNEXPECTED;
}

}  // namespace

HRESULT QORCkeObjectAttrReadServices::GetValue(const QORICkeObject_var& object,
                                               const QORUnicodeString& attribute, QORICkeInst_var& value) {
  // Cleared before any check, so a failing call leaves the caller with null and not with an
  // earlier result.
  value = nullptr;
  if (!object) return E_POINTER;
  QORPLMComponentCore* core = QORPLMCoreOf(object->GetImpl());
  if (!core) return E_FAIL;
  try {
    QORPLMValue read;
    const HRESULT hr = core->CoreGetAttribute(attribute.ToQORString(), read);
    RETURN_IF_FAILED(hr);
    // S_FALSE is a success code and passes the check above. It is taken as "no value held", and
    // the attribute's definition then supplies the kind, so the caller still receives a typed
    // parameter.
    if (hr == S_FALSE) {
      QORPLMAttributeDefinition definition;
      RETURN_IF_FAILED(
          core->Repository()->FindAttribute(core->Row().knowledgeType, attribute.str(), definition));
      RETURN_IF_FAILED(EmptyValue(*core->Repository(), definition, read));
    }
    // Checked here because AsInteger() has no way to report a failure: 2147483648 would not fit a
    // 32-bit int and is refused as bad data.
    if (read.kind == QORPLMValueKind::Integer &&
        (read.integer < std::numeric_limits<int>::min() || read.integer > std::numeric_limits<int>::max()))
      return QOR_PLM_E_BAD_DATA;
    value.attach(new QORPLMCkeValue(std::move(read), core->Repository()));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}
