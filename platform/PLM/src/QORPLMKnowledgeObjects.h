// The knowledge types, values and initialised instances of the knowledge
// services, as the object operations of this library read them.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "QORIInstance.h"
#include "QORPLMRepository.h"

class QORPLMTypeImpl final : public QORIType {
 public:
  // enumeration: the name is an enumeration's, else a type of PLM objects'.
  QORPLMTypeImpl(std::string name, bool enumeration, std::shared_ptr<QORPLMRepository> repository)
      : name_(std::move(name)), enumeration_(enumeration), repository_(std::move(repository)) {}

  QORString Name() override { return QORString(name_); }
  bool IsEnumeration() override { return enumeration_; }

  const std::string& TypeName() const { return name_; }
  const std::shared_ptr<QORPLMRepository>& Repository() const { return repository_; }

 protected:
  ~QORPLMTypeImpl() override = default;
  void* QueryOwnInterface(const IID& iid) override;

 private:
  std::string name_;
  bool enumeration_;
  std::shared_ptr<QORPLMRepository> repository_;
};

// The type implementation behind a type handed out by this library; null otherwise.
QORPLMTypeImpl* QORPLMTypeOf(QORBaseUnknown* type);

// Checks value against the definition of attribute in knowledge type (or
// its super types) and puts it in the form the components keep: a text for
// an enumeration attribute becomes its value of that name, an integer for a
// real attribute a real. The codes of QORICkeObject::SetValue.
HRESULT QORPLMCheckAttributeValue(QORPLMRepository& repository, const std::string& knowledgeType,
                                  const std::string& attribute, QORPLMValue& value);
