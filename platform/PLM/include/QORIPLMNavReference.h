// A reference (a version of an item): it aggregates instances of other
// references, representation references and their representation instances.
#pragma once

#include "QORIPLMComponent.h"
#include "QORListPtrQORIPLMComponent.h"

class QORIPLMNavInstance;

QOR_PLM_API extern const IID IID_QORIPLMNavReference;

// The most instances that one reference aggregates in the store, removed
// ones whose removal is not saved yet included.
constexpr int32_t QORPLMMaxInstancesPerReference = 1 << 20;

class QOR_PLM_API QORIPLMNavReference : public QORIPLMComponent {
 public:
  // Each appends, in sibling order, the live (not removed) objects that this
  // reference aggregates, as QORIPLMNavInstance, QORIPLMNavRepInstance or
  // QORIPLMNavRepReference components. S_OK.
  virtual HRESULT ListInstances(QORListPtrQORIPLMComponent& instances) = 0;
  virtual HRESULT ListRepInstances(QORListPtrQORIPLMComponent& repInstances) = 0;
  virtual HRESULT ListRepReferences(QORListPtrQORIPLMComponent& repReferences) = 0;
  // The instances it aggregates, removed ones whose removal is not saved yet
  // included (what QORPLMMaxInstancesPerReference bounds), found without
  // walking them.
  virtual int32_t CountInstances() = 0;

  // Makes a new instance of instanceOf under this reference, last among its
  // siblings, at the identity position (reference for the caller). E_INVALIDARG
  // for null, a reference of another repository or one that would contain
  // this reference (a cycle); E_FAIL when this or instanceOf is removed or
  // when this reference holds QORPLMMaxInstancesPerReference instances already.
  virtual HRESULT CreateInstance(QORIPLMNavReference* instanceOf, const QORUnicodeString& displayName,
                                 QORIPLMNavInstance*& instance) = 0;
  // Removes one of this reference's instances: it becomes Removed and is no
  // longer listed (an instance not saved yet is let go at once). E_FAIL when
  // it is not one of them or is removed already.
  virtual HRESULT RemoveInstance(QORIPLMNavInstance* instance) = 0;

 protected:
  ~QORIPLMNavReference() override = default;
};

QOR_DECLARE_VAR(QORIPLMNavReference);
