// A mechanical feature as a modeler would give it: a component of a late type
// whose feature interfaces are facets answering for it. Each facet is offered
// only when the test gives it a value. Links to other objects are not owned
// (the test keeps every object), so that trees hold no cycles.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "QORIAlias.h"
#include "QORIBasicTool.h"
#include "QORIBodyTopology.h"
#include "QORIDescendants.h"
#include "QORIGeometricalElement.h"
#include "QORIIcon.h"
#include "QORIMechanicalImportInternal.h"
#include "QORIMechanicalProperties.h"
#include "QORIMf3DBehavior.h"
#include "QORIPrtContainer.h"
#include "QORIPrtPart.h"
#include "QORIShapeFeatureProperties.h"
#include "QORIFeatureObject.h"
#include "QORIUpdateError.h"
#include "QORIVisProperties.h"
#include "QORObject.h"

namespace lumocstest {

// Lets a test shape one object into many kinds of tree node: the test fills public fields, and
// code under test then asks for interfaces. QueryOwnInterface compares the requested id with a
// table and hands out the embedded facet whose field is set. Facets read the feature's fields at
// call time, so later changes show at once. Most getters dereference their optional unchecked, so
// a field must not be reset while its facet is still in use.
class FakeFeature;

// An interface whose counting and queries act on its feature.
template <class I>
class Facet : public I {
 public:
  // Only binds the reference: facets are built as members of a feature still under construction,
  // so its fields must not be read here.
  explicit Facet(FakeFeature& owner) : owner_(owner) {}
  // Forwarding lets a caller go from one facet to another interface of the same feature, as COM
  // identity requires.
  HRESULT QueryInterface(const IID& iid, void** ppv) override;
  // A facet has no count of its own, so a reference taken through it keeps the whole feature
  // alive.
  ULONG AddRef() override;
  ULONG Release() override;

 protected:
  // Uncounted on purpose: the facet lives inside its owner, and a counted link would keep the
  // feature alive for ever.
  FakeFeature& owner_;
};

class FakeFeature : public QORObject {
 public:
  struct UpdateError {
    // Independent of `last`: a nonzero state may come without a recorded error.
    int state = 0;
    std::optional<std::pair<int, std::string>> last;  // type, diagnostic
  };

  explicit FakeFeature(const char* lateType = nullptr) : QORObject(lateType) {}

  // Facet values; absent means "not offered".
  struct Spec {
    std::string type;
    bool upToDate = true;
    QORBaseUnknown* father = nullptr;
    QORBaseUnknown* container = nullptr;
  };
  std::optional<Spec> spec;
  // Presence offers the interface and the value is its answer, so even a failure code here leaves
  // QORIMf3DBehavior available.
  std::optional<HRESULT> datum;
  std::optional<std::string> alias;
  std::optional<std::string> icon;
  std::optional<int> show;
  // Three cases: no value hides the interface, false offers it and answers active, true answers
  // inactive.
  std::optional<bool> inactive;
  std::optional<UpdateError> update;
  std::optional<std::string> linkStatus;
  // Null withdraws QORIPrtContainer itself, unlike Part below, whose pointers may be null while
  // QORIPrtPart is offered.
  QORBaseUnknown* part = nullptr;  // as a part container
  struct Part {
    QORBaseUnknown* inWork = nullptr;
    QORBaseUnknown* mainBody = nullptr;
  };
  std::optional<Part> asPart;
  bool basicTool = false;
  // As a descendants holder: direct children, then every descendant in order.
  std::optional<std::vector<QORBaseUnknown*>> children;
  // Not derived from `children`; the test fills both. It is reachable only when `children` has a
  // value, even an empty list.
  std::vector<QORBaseUnknown*> descendants;
  // Offered through `geometrical`, not through this pointer, so a geometrical element without a
  // body can be set up.
  QORBaseUnknown* body = nullptr;
  bool geometrical = false;
  std::optional<QORIBodyTopology::Kind> topology;
  std::optional<std::string> operationKind;

 protected:
  // Protected, so a feature cannot live on the stack or be deleted from outside; its lifetime
  // follows the reference count.
  ~FakeFeature() override = default;
  void* QueryOwnInterface(const IID& iid) override;

 private:
// Defines a nested struct and one member bound to this feature: QORIAlias gives QORIAliasFacet and
// facetQORIAlias_. A comma in Body outside parentheses would be taken as another macro argument.
#define LUMO_FACET(I, Body)    \
  struct I##Facet : Facet<I> { \
    using Facet<I>::Facet;     \
    Body                       \
  } facet##I##_{*this};
  LUMO_FACET(
      QORISpecObject,
      QORUnicodeString GetType() override { return owner_.spec->type.c_str(); } bool IsUpToDate() override {
        return owner_.spec->upToDate;
      } QORBaseUnknown_var GetFather() override {
        return QORBaseUnknown_var(owner_.spec->father);
      } QORBaseUnknown_var GetFeatContainer() override { return QORBaseUnknown_var(owner_.spec->container); })
  LUMO_FACET(
      QORIMf3DBehavior, HRESULT IsADatum() override { return *owner_.datum; })
  LUMO_FACET(
      QORIAlias, QORUnicodeString GetAlias() override { return owner_.alias->c_str(); })
  LUMO_FACET(
      QORIIcon, HRESULT GetIconName(QORUnicodeString& name) override {
        name = owner_.icon->c_str();
        return S_OK;
      })
  LUMO_FACET(
      QORIVisProperties, HRESULT GetShow(int& show) override {
        show = *owner_.show;
        return S_OK;
      })
  LUMO_FACET(
      QORIMechanicalProperties, bool IsInactive() override { return *owner_.inactive; })
  LUMO_FACET(
      QORIUpdateError,
      int GetUpdateState() override {
        return owner_.update->state;
      } bool GetLastUpdateError(int& type, QORUnicodeString& diagnostic) override {
        // Without a recorded error both outputs stay untouched, so callers must test the result
        // first.
        if (!owner_.update->last) return false;
        type = owner_.update->last->first;
        diagnostic = owner_.update->last->second.c_str();
        return true;
      })
  LUMO_FACET(
      QORIMechanicalImportInternal,
      QORUnicodeString GetLinkStatus() override { return owner_.linkStatus->c_str(); })
  LUMO_FACET(
      QORIPrtContainer, QORBaseUnknown_var GetPart() override { return QORBaseUnknown_var(owner_.part); })
  LUMO_FACET(
      QORIPrtPart,
      QORBaseUnknown_var GetInWorkObject() override {
        return QORBaseUnknown_var(owner_.asPart->inWork);
      } QORBaseUnknown_var GetMainBody() override { return QORBaseUnknown_var(owner_.asPart->mainBody); })
  LUMO_FACET(QORIBasicTool, )
  LUMO_FACET(
      QORIDescendants,
      std::vector<QORBaseUnknown_var> GetDirectChildren(const IID& iid) override {
        std::vector<QORBaseUnknown_var> offering;
        for (QORBaseUnknown* child : *owner_.children) {
          void* p = nullptr;
          // The query serves only as a filter: children that do not offer the interface are
          // skipped and the others keep their order.
          if (SUCCEEDED(child->QueryInterface(iid, &p))) {
            // A successful query added a reference; giving it back at once keeps the child's count
            // balanced.
            static_cast<QORBaseUnknown*>(p)->Release();
            offering.emplace_back(child);
          }
        }
        return offering;
      } int GetPosition(QORBaseUnknown* child) override {
        // Positions count from 1 and compare addresses: in {a, b, c}, b gives 2. A repeated entry
        // gives its first position, an absent one 0.
        for (size_t i = 0; i < owner_.descendants.size(); ++i)
          if (owner_.descendants[i] == child) return static_cast<int>(i + 1);
        return 0;
      })
  LUMO_FACET(
      QORIGeometricalElement,
      QORBaseUnknown_var GetBodyResult() override { return QORBaseUnknown_var(owner_.body); })
  LUMO_FACET(
      QORIBodyTopology, Kind GetTopologyKind() override { return *owner_.topology; })
  LUMO_FACET(
      QORIShapeFeatureProperties,
      QORUnicodeString GetOperationKind() override { return owner_.operationKind->c_str(); })
#undef LUMO_FACET
};

// These bodies stand after FakeFeature because they call its members and need the complete type.
template <class I>
HRESULT Facet<I>::QueryInterface(const IID& iid, void** ppv) {
  return owner_.QueryInterface(iid, ppv);
}
template <class I>
ULONG Facet<I>::AddRef() {
  return owner_.AddRef();
}
template <class I>
ULONG Facet<I>::Release() {
  return owner_.Release();
}

inline void* FakeFeature::QueryOwnInterface(const IID& iid) {
  // Rebuilt on each call, so the offered flags follow the current fields. Each facet is cast to
  // its interface before it becomes void*, since the caller reads the pointer back as an
  // interface.
  const struct {
    const IID& iid;
    bool offered;
    void* facet;
  } facets[] = {
      {IID_QORISpecObject, spec.has_value(), static_cast<QORISpecObject*>(&facetQORISpecObject_)},
      {IID_QORIMf3DBehavior, datum.has_value(), static_cast<QORIMf3DBehavior*>(&facetQORIMf3DBehavior_)},
      {IID_QORIAlias, alias.has_value(), static_cast<QORIAlias*>(&facetQORIAlias_)},
      {IID_QORIIcon, icon.has_value(), static_cast<QORIIcon*>(&facetQORIIcon_)},
      {IID_QORIVisProperties, show.has_value(), static_cast<QORIVisProperties*>(&facetQORIVisProperties_)},
      {IID_QORIMechanicalProperties, inactive.has_value(),
       static_cast<QORIMechanicalProperties*>(&facetQORIMechanicalProperties_)},
      {IID_QORIUpdateError, update.has_value(), static_cast<QORIUpdateError*>(&facetQORIUpdateError_)},
      {IID_QORIMechanicalImportInternal, linkStatus.has_value(),
       static_cast<QORIMechanicalImportInternal*>(&facetQORIMechanicalImportInternal_)},
      {IID_QORIPrtContainer, static_cast<bool>(part),
       static_cast<QORIPrtContainer*>(&facetQORIPrtContainer_)},
      {IID_QORIPrtPart, asPart.has_value(), static_cast<QORIPrtPart*>(&facetQORIPrtPart_)},
      {IID_QORIBasicTool, basicTool, static_cast<QORIBasicTool*>(&facetQORIBasicTool_)},
      {IID_QORIDescendants, children.has_value(), static_cast<QORIDescendants*>(&facetQORIDescendants_)},
      {IID_QORIGeometricalElement, geometrical,
       static_cast<QORIGeometricalElement*>(&facetQORIGeometricalElement_)},
      {IID_QORIBodyTopology, topology.has_value(), static_cast<QORIBodyTopology*>(&facetQORIBodyTopology_)},
      {IID_QORIShapeFeatureProperties, operationKind.has_value(),
       static_cast<QORIShapeFeatureProperties*>(&facetQORIShapeFeatureProperties_)},
  };
  // A listed id with no value ends here with null; QORObject is asked only about ids outside the
  // table.
  for (const auto& f : facets)
    if (iid == f.iid) return f.offered ? f.facet : nullptr;
  return QORObject::QueryOwnInterface(iid);
}

}  // namespace lumocstest
