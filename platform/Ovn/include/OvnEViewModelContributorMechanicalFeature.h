// Base of the tree contributors of mechanical features: a data extension on a
// feature's late type that answers both contributor interfaces. It builds
// nothing itself; derived contributors give the content.
#pragma once

#include "OvnIViewModelContributorTree.h"

class QOR_OVN_API OvnEViewModelContributorSpecTreeMechanicalFeature
    : public OvnIViewModelContributorSpecTree {
 public:
  OvnEViewModelContributorSpecTreeMechanicalFeature();

  // E_NOTIMPL: nothing to build here.
  HRESULT BuildCustomContent(OvnViewModelContent& content) override;
  // S_FALSE: no notification is translated here.
  HRESULT TranslateNotification(const OvnViewModelNotification& notification) override;
  // E_NOTIMPL, element null.
  HRESULT CreateViewModelEltDataAndAttributes(OvnViewModelTransaction& transaction,
                                              OvnViewModelElement*& element) override;
  // E_NOTIMPL.
  HRESULT UpdateViewTreeElementDataAndAttributes(OvnViewModelTransaction& transaction,
                                                 const OvnViewModelNotification& notification,
                                                 OvnViewModelElement* element) override;
  // E_NOTIMPL, nothing appended.
  HRESULT GetChildContributors(std::vector<OvnIViewModelContributorSpecTree*>& children) override;

 protected:
  ~OvnEViewModelContributorSpecTreeMechanicalFeature() override;
  void* QueryOwnInterface(const IID& iid) override;
  // The feature this contributor extends (no reference added).
  QORBaseUnknown* GetFeature() { return GetImpl(); }
};
