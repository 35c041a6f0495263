// Fills the tree element of a mechanical feature (type, sub-type, aliases,
// icon, states, update error, children) from the feature's own interfaces.
// Derived contributors of particular feature kinds replace the hooks.
#pragma once

#include <vector>

#include "JSONStreams.h"
#include "LumoCSServicesExport.h"
#include "OvnEViewModelContributorMechanicalFeature.h"

class LUMO_CS_SERVICES_API LumoViewModelSpecTreeContributorAdapter
    : public OvnEViewModelContributorSpecTreeMechanicalFeature {
 public:
  LumoViewModelSpecTreeContributorAdapter();

  // 0 when the content has no element data; otherwise the result of the
  // sub-type setter, then of the icon setters.
  HRESULT BuildCustomContent(OvnViewModelContent& content) override;
  HRESULT TranslateNotification(const OvnViewModelNotification& notification) override;
  // element is null on failure (E_FAIL).
  HRESULT CreateViewModelEltDataAndAttributes(OvnViewModelTransaction& transaction,
                                              OvnViewModelElement*& element) override;
  // E_FAIL for a null element or one without data.
  HRESULT UpdateViewTreeElementDataAndAttributes(OvnViewModelTransaction& transaction,
                                                 const OvnViewModelNotification& notification,
                                                 OvnViewModelElement* element) override;
  // Appends, with a reference each, the children that are tree contributors;
  // E_FAIL when GetChildren fails.
  HRESULT GetChildContributors(std::vector<OvnIViewModelContributorSpecTree*>& children) override;

  // E_FAIL and an empty type when the feature has none.
  virtual HRESULT GetType(QORUnicodeString& type);
  virtual void GetSubType(JSON::JOStream& stream);
  virtual QORUnicodeString GetSubTypeId(QORUnicodeString& id);
  virtual std::vector<QORUnicodeString> GetAlias();
  virtual QORUnicodeString GetIconName();
  virtual QORUnicodeString GetIconModule();
  virtual bool IsUpToDate();
  virtual bool IsHidden();
  virtual bool IsSuppressed();
  virtual bool IsFixed();
  // S_OK with a non-zero type and its message; S_FALSE when the update failed
  // without a kept error; E_FAIL when the update did not fail.
  virtual HRESULT GetError(int& errorType, QORUnicodeString& message);
  virtual bool IsSetInWorkObjectNeeded();
  // Empties the list: a feature has no tree children unless a derived
  // contributor lists them.
  virtual HRESULT GetChildren(std::vector<QORBaseUnknown_var>& children);

 protected:
  ~LumoViewModelSpecTreeContributorAdapter() override;

 private:
  static QORBaseUnknown_var GetFather(QORBaseUnknown* spec);
  static int GetPosition(QORBaseUnknown* parent, QORBaseUnknown* child);
  // S_OK for a polyhedral result body, S_FALSE for an exact one, E_FAIL otherwise.
  HRESULT HasADvrPolyhedralTopology();
};
