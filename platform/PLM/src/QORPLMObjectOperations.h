// The extensions through which references, instances and representation
// instances answer the structure editing interfaces, and the helpers they
// share with the object operations.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "PLMIAggregatedRepresentations.h"
#include "QORIMovable.h"
#include "QORIPLMProducts.h"
#include "QORIPLMRepInstances.h"
#include "QORPLMComponentImpl.h"

// Whether the connected user may edit the component: not removed, editable
// in the store, not locked by another user.
bool QORPLMIsEditable(const QORPLMComponentCore& component);

// Makes a shape of reference (a representation reference of type, with
// values then parameters as attributes, shown by a new representation
// instance, last among them), in the reference's space. E_INVALIDARG for a
// type that is no representation type; E_FAIL when the reference cannot be
// edited; an attribute's code. Nothing is added on failure. May throw
// std::bad_alloc.
HRESULT QORPLMAddShape(QORPLMReferenceImpl& reference, const std::string& type,
                       const std::string& displayName,
                       const std::vector<std::pair<std::string, QORPLMValue>>& values,
                       const QORCkeParmList& parameters, QORPLMRef<QORPLMRepReferenceImpl>& shape);

// Code extension of references.
class QORPLMAggregatedRepresentations final : public PLMIAggregatedRepresentations {
 public:
  HRESULT CreateRepresentation(QORIType* type, const QORCkeParmList& parameters,
                               const QORString& documentType,
                               QORIPLMNavRepReference*& representation) override;
  HRESULT CreateRepresentation(QORIInstance* instance, const QORCkeParmList& parameters,
                               const QORString& documentType,
                               QORIPLMNavRepReference*& representation) override;

 protected:
  void* QueryOwnInterface(const IID& iid) override;
};

// Code extension of references and instances.
class QORPLMProducts final : public QORIPLMProducts {
 public:
  HRESULT RemoveProduct(QORIPLMProducts* instance) override;

 protected:
  void* QueryOwnInterface(const IID& iid) override;
};

// Code extension of references.
class QORPLMRepInstances final : public QORIPLMRepInstances {
 public:
  HRESULT RemoveRepInstance(QORIPrdRepInstance* repInstance) override;

 protected:
  void* QueryOwnInterface(const IID& iid) override;
};

// Code extension of representation instances.
class QORPLMPrdRepInstance final : public QORIPrdRepInstance {
 protected:
  void* QueryOwnInterface(const IID& iid) override;
};

// Code extension of instances.
class QORPLMMovable final : public QORIMovable {
 public:
  HRESULT SetAbsPosition(const QORMathTransformation& position) override;

 protected:
  void* QueryOwnInterface(const IID& iid) override;
};
