// Knowledge types, the volatile value factory, initialised instances and the
// knowledge services over them, for the store of the connected provider.
#include "QORPLMKnowledgeObjects.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "QORCkeGlobalFunctions.h"
#include "QORCkePLMNavPublicServices.h"
#include "QORCkePLMNavServices.h"
#include "QORCkeTypeProtectedServices.h"
#include "QORGlobalFunctions.h"
#include "QORPLMStoreErrors.h"

void* QORPLMTypeImpl::QueryOwnInterface(const IID& iid) {
  if (iid == IID_QORIType) return static_cast<QORIType*>(this);
  return QORIType::QueryOwnInterface(iid);
}

QORPLMTypeImpl* QORPLMTypeOf(QORBaseUnknown* type) {
  return type ? dynamic_cast<QORPLMTypeImpl*>(type->GetImpl()) : nullptr;
}

HRESULT QORPLMCheckAttributeValue(QORPLMRepository& repository, const std::string& knowledgeType,
                                  const std::string& attribute, QORPLMValue& value) {
  QORPLMAttributeDefinition definition;
  RETURN_IF_FAILED(repository.FindAttribute(knowledgeType, attribute, definition));
  if (definition.kind == QORPLMValueKind::Enumeration && value.kind == QORPLMValueKind::String)
    value = QORPLMValue::Enumeration(definition.enumType, value.text);
  if (definition.kind == QORPLMValueKind::Real && value.kind == QORPLMValueKind::Integer)
    value = QORPLMValue::Real(static_cast<double>(value.integer));
  if (value.kind != definition.kind) return E_INVALIDARG;
  switch (value.kind) {
    case QORPLMValueKind::Real:
      if (!std::isfinite(value.real)) return E_INVALIDARG;
      break;
    case QORPLMValueKind::Boolean:
      if (value.integer != 0 && value.integer != 1) return E_INVALIDARG;
      break;
    case QORPLMValueKind::Enumeration: {
      if (!value.enumType.empty() && value.enumType != definition.enumType) return E_INVALIDARG;
      value.enumType = definition.enumType;
      const QORPLMEnumeration* enumeration = nullptr;
      RETURN_IF_FAILED(repository.GetEnumeration(definition.enumType, enumeration));
      if (std::find(enumeration->values.begin(), enumeration->values.end(), value.text) ==
          enumeration->values.end())
        return E_INVALIDARG;
      break;
    }
    case QORPLMValueKind::String:
    case QORPLMValueKind::Integer:
      break;
  }
  return S_OK;
}

namespace {

class QORPLMValueImpl final : public QORIValue {
 public:
  QORPLMValueImpl(std::string name, QORPLMValue value) : name_(std::move(name)), value_(std::move(value)) {}
  QORString Name() override { return QORString(name_); }
  QORPLMValue Value() override { return value_; }

 protected:
  ~QORPLMValueImpl() override = default;
  void* QueryOwnInterface(const IID& iid) override {
    if (iid == IID_QORIValue) return static_cast<QORIValue*>(this);
    return QORIValue::QueryOwnInterface(iid);
  }

 private:
  std::string name_;
  QORPLMValue value_;
};

class QORPLMInstanceValues final : public QORIInstance {
 public:
  explicit QORPLMInstanceValues(QORPLMTypeImpl* type) : type_(type) { type_->AddRef(); }

  HRESULT GetType(QORIType*& type) override {
    type_->AddRef();
    type = type_;
    return S_OK;
  }

  HRESULT SetValue(const QORString& attribute, const QORPLMValue& value) override {
    QORPLMValue checked = value;
    RETURN_IF_FAILED(
        QORPLMCheckAttributeValue(*type_->Repository(), type_->TypeName(), attribute.str(), checked));
    try {
      const auto it = std::find_if(values_.begin(), values_.end(),
                                   [&](const auto& entry) { return entry.first == attribute.str(); });
      if (it != values_.end())
        it->second = std::move(checked);
      else
        values_.emplace_back(attribute.str(), std::move(checked));
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }

  HRESULT SetValue(const QORString& attribute, QORIValue* value) override {
    if (!value) return E_POINTER;
    return SetValue(attribute, value->Value());
  }

  const std::vector<std::pair<std::string, QORPLMValue>>& Values() override { return values_; }

 protected:
  ~QORPLMInstanceValues() override { type_->Release(); }
  void* QueryOwnInterface(const IID& iid) override {
    if (iid == IID_QORIInstance) return static_cast<QORIInstance*>(this);
    if (iid == IID_QORICkeObject) return static_cast<QORICkeObject*>(this);
    return QORIInstance::QueryOwnInterface(iid);
  }

 private:
  QORPLMTypeImpl* type_;
  std::vector<std::pair<std::string, QORPLMValue>> values_;
};

class QORPLMVolatileFactory final : public QORICkeVolatileFactory {
 public:
  HRESULT CreateString(const QORString& name, const QORUnicodeString& text, QORIValue*& value) override {
    value = nullptr;
    try {
      value = new QORPLMValueImpl(name.str(), QORPLMValue::String(text.str()));
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }

  HRESULT CreateEnumValue(QORIType* enumType, const QORString& name, const QORString& valueName,
                          QORIValue*& value) override {
    value = nullptr;
    QORPLMTypeImpl* type = QORPLMTypeOf(enumType);
    if (!type || !type->IsEnumeration()) return E_INVALIDARG;
    const QORPLMEnumeration* enumeration = nullptr;
    RETURN_IF_FAILED(type->Repository()->GetEnumeration(type->TypeName(), enumeration));
    if (std::find(enumeration->values.begin(), enumeration->values.end(), valueName.str()) ==
        enumeration->values.end())
      return E_INVALIDARG;
    try {
      value = new QORPLMValueImpl(name.str(), QORPLMValue::Enumeration(type->TypeName(), valueName.str()));
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }
};

HRESULT MakeType(const std::string& name, bool enumeration, std::shared_ptr<QORPLMRepository> repository,
                 QORIType*& type) {
  try {
    type = new QORPLMTypeImpl(name, enumeration, std::move(repository));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

// A type of PLM objects of the connected store.
HRESULT FindObjectType(const std::string& name, QORIType*& type) {
  type = nullptr;
  std::shared_ptr<QORPLMRepository> repository = QORPLMConnections::Active();
  if (!repository) return E_FAIL;
  const QORPLMKnowledgeType* found = nullptr;
  RETURN_IF_FAILED(repository->GetKnowledgeType(name, found));
  return MakeType(name, false, std::move(repository), type);
}

class QORPLMTypeDictionary final : public QORITypeDictionary {
 public:
  HRESULT FindType(const QORString& name, QORIType*& type) override {
    type = nullptr;
    std::shared_ptr<QORPLMRepository> repository = QORPLMConnections::Active();
    if (!repository) return E_FAIL;
    const QORPLMKnowledgeType* objectType = nullptr;
    HRESULT hr = repository->GetKnowledgeType(name.str(), objectType);
    if (SUCCEEDED(hr)) return MakeType(name.str(), false, std::move(repository), type);
    if (hr != QOR_PLM_E_NOT_FOUND) return hr;
    const QORPLMEnumeration* enumeration = nullptr;
    RETURN_IF_FAILED(repository->GetEnumeration(name.str(), enumeration));
    return MakeType(name.str(), true, std::move(repository), type);
  }
};

}  // namespace

QORICkeVolatileFactory* QORCkeGlobalFunctions::GetVolatileFactory() {
  static QORPLMVolatileFactory factory;
  return &factory;
}

QORITypeDictionary* QORGlobalFunctions::GetTypeDictionary() {
  static QORPLMTypeDictionary dictionary;
  return &dictionary;
}

HRESULT QORCkePLMNavPublicServices::RetrieveKnowledgeType(const QORString& name, QORIType*& type) {
  return FindObjectType(name.str(), type);
}

HRESULT QORCkeTypeProtectedServices::AccessListOfAggregatedTypes(QORIType* type,
                                                                 std::vector<QORIType_var>& aggregated) {
  QORPLMTypeImpl* impl = QORPLMTypeOf(type);
  if (!impl || impl->IsEnumeration()) return E_INVALIDARG;
  const QORPLMKnowledgeType* found = nullptr;
  RETURN_IF_FAILED(impl->Repository()->GetKnowledgeType(impl->TypeName(), found));
  try {
    std::vector<QORIType_var> made;
    for (const std::string& name : found->aggregatedTypes) {
      QORIType_var element;
      RETURN_IF_FAILED(MakeType(name, false, impl->Repository(), *element.put()));
      made.push_back(std::move(element));
    }
    for (QORIType_var& element : made) aggregated.push_back(std::move(element));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT QORCkeTypeProtectedServices::RetrieveDisciplineTypeFromAttributeValue(const QORString& discipline,
                                                                              QORIType*& type) {
  type = nullptr;
  // Design representations are shapes.
  if (discipline.str() != "Design") return QOR_PLM_E_NOT_FOUND;
  return FindObjectType("3DShape", type);
}

HRESULT QORCkePLMNavServices::InitializeAttributesWithBusinessLogic(QORIType* type,
                                                                    QORBaseUnknown* environment,
                                                                    QORIInstance*& instance,
                                                                    QORBaseUnknown* extraParameters,
                                                                    const QORCkeParmList* parameters) {
  instance = nullptr;
  QORPLMTypeImpl* impl = QORPLMTypeOf(type);
  if (!impl || impl->IsEnumeration() || environment || extraParameters || parameters) return E_INVALIDARG;
  try {
    instance = new QORPLMInstanceValues(impl);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}
