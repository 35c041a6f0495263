// A contributor of the feature tree's view model: it builds its
// element's content, creates and updates its element in a transaction and
// lists the contributors of its children.
#pragma once

#include <vector>

#include "OvnIViewModelContributorData.h"
#include "OvnViewModelElement.h"

QOR_OVN_API extern const IID IID_OvnIViewModelContributorSpecTree;

class QOR_OVN_API OvnIViewModelContributorSpecTree : public OvnIViewModelContributorData {
 public:
  virtual HRESULT BuildCustomContent(OvnViewModelContent& content) = 0;
  virtual HRESULT TranslateNotification(const OvnViewModelNotification& notification) = 0;
  // element is null on failure; the transaction owns it.
  virtual HRESULT CreateViewModelEltDataAndAttributes(OvnViewModelTransaction& transaction,
                                                      OvnViewModelElement*& element) = 0;
  virtual HRESULT UpdateViewTreeElementDataAndAttributes(OvnViewModelTransaction& transaction,
                                                         const OvnViewModelNotification& notification,
                                                         OvnViewModelElement* element) = 0;
  // Appends the children's contributors, each with a reference for the caller.
  virtual HRESULT GetChildContributors(std::vector<OvnIViewModelContributorSpecTree*>& children) = 0;

 protected:
  ~OvnIViewModelContributorSpecTree() override = default;
};

QOR_DECLARE_VAR(OvnIViewModelContributorSpecTree);
