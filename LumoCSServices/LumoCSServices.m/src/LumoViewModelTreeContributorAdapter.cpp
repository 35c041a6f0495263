/*
 * Fills a spec tree element from the feature behind the contributor. BuildCustomContent drives the
 * work: it calls the small getters below and writes their answers into the element data, so a
 * derived contributor changes the display by overriding a getter. Most getters ask the feature for
 * one interface and fall back to a neutral answer when it has none. Elements are found or created
 * through the transaction, and GetChildContributors turns the features listed by GetChildren into
 * contributors for the next level.
 */
#include "LumoViewModelTreeContributorAdapter.h"

#include "QORIAlias.h"
#include "QORIBasicTool.h"
#include "QORIDescendants.h"
#include "QORIGeometricalElement.h"
#include "QORIIcon.h"
#include "QORIMechanicalImportInternal.h"
#include "QORIMechanicalProperties.h"
#include "QORIMf3DBehavior.h"
#include "QORIPrtContainer.h"
#include "QORIPrtPart.h"
#include "QORIFeatureObject.h"
#include "QORIUpdateError.h"
#include "QORIVisProperties.h"
#include "QORMsgCatalog.h"
#include "QORPGMTopTools.h"

namespace {
// Element state types of the tree.
enum StateType { kSuppressed = 1, kHidden = 2, kUpToDate = 3, kSetInWorkObject = 4, kFixed = 5, kLinked = 6 };
}  // namespace

LumoViewModelSpecTreeContributorAdapter::LumoViewModelSpecTreeContributorAdapter() = default;
LumoViewModelSpecTreeContributorAdapter::~LumoViewModelSpecTreeContributorAdapter() = default;

HRESULT LumoViewModelSpecTreeContributorAdapter::BuildCustomContent(OvnViewModelContent& content) {
  // Content without element data is not an error: nothing is written and the code is 0.
  OvnViewModelEltData* data = content.GetEltData();
  if (!data) return 0;

  // Up to date, hidden and suppressed are written whether true or false, whereas in-work and fixed
  // are added only when they hold.
  data->AddState(kUpToDate, IsUpToDate());
  if (IsSetInWorkObjectNeeded()) data->AddState(kSetInWorkObject, true);
  data->AddState(kHidden, IsHidden());
  data->AddState(kSuppressed, IsSuppressed());
  if (IsFixed()) data->AddState(kFixed, true);

  QORUnicodeString noId;
  HRESULT hr = data->SetSubTypeId(GetSubTypeId(noId));
  QORUnicodeString type;
  // The result is ignored on purpose of the next line: a feature without a type still gets its
  // type set, as an empty text.
  GetType(type);
  data->SetType(type);

  data->SetAliases(GetAlias());
  // An empty icon name or module is not written, so an override can return an empty text to leave
  // that field alone, as the reference plane contributor does for its module.
  if (const QORUnicodeString icon = GetIconName(); !icon.IsEmpty()) hr = data->SetIconName(icon);
  if (const QORUnicodeString module = GetIconModule(); !module.IsEmpty()) hr |= data->SetIconModule(module);

  int errorType = 0;
  QORUnicodeString message;
  // GetError can return S_FALSE, which SUCCEEDED accepts; errorType is then still 0 and the second
  // test keeps an empty error out.
  if (SUCCEEDED(GetError(errorType, message)) && errorType != 0) data->SetError(errorType, message);

  // An imported feature shows whether its link to the source still holds.
  if (QORIMechanicalImportInternal_var import(GetFeature()); import) {
    const QORUnicodeString status = import->GetLinkStatus();
    // Any status other than these two counts as linked. A feature that is not an import gets no
    // linked state at all.
    data->AddState(kLinked, status != "I_PLMLinksMaskBroken" && status != "I_PLMLinksBrokenRemote");
  }
  return hr;
}

HRESULT LumoViewModelSpecTreeContributorAdapter::TranslateNotification(
    const OvnViewModelNotification& notification) {
  return OvnEViewModelContributorSpecTreeMechanicalFeature::TranslateNotification(notification);
}

HRESULT LumoViewModelSpecTreeContributorAdapter::CreateViewModelEltDataAndAttributes(
    OvnViewModelTransaction& transaction, OvnViewModelElement*& element) {
  element = nullptr;
  // The element is keyed by the contributor the feature itself answers with, not by this object,
  // so the lookup and the creation below use the same key.
  OvnIViewModelContributorSpecTree_var self(GetFeature());
  if (!self) return E_FAIL;
  OvnViewModelElement* existing = nullptr;
  if (FAILED(transaction.FindElement(self.get(), existing))) return E_FAIL;
  // Reusing the element keeps a second call in the same transaction from creating another one for
  // the feature.
  if (existing) {
    element = existing;
    return S_OK;
  }
  OvnViewModelElement* created = nullptr;
  if (FAILED(transaction.CreateElement(self.get(), created)) || !created) return E_FAIL;
  if (FAILED(transaction.RegisterElement(created, 1))) return E_FAIL;
  // Set only after registration has succeeded; after any failure the caller sees null.
  element = created;
  return S_OK;
}

HRESULT LumoViewModelSpecTreeContributorAdapter::UpdateViewTreeElementDataAndAttributes(
    OvnViewModelTransaction& transaction, const OvnViewModelNotification& notification,
    OvnViewModelElement* element) {
  if (!element || !element->GetData()) return E_FAIL;
  return transaction.UpdateElement(element, notification);
}

HRESULT LumoViewModelSpecTreeContributorAdapter::GetChildContributors(
    std::vector<OvnIViewModelContributorSpecTree*>& children) {
  std::vector<QORBaseUnknown_var> features;
  if (FAILED(GetChildren(features))) {
    QORSysBftier(100, "VyxViewModelContributorSpecTreeMechanicalFeatureAdapter::GetChildrenViewElt", 0);
    return E_FAIL;
  }
  // A child has to answer both contributor interfaces to appear in the tree; others are skipped
  // without an error.
  for (const QORBaseUnknown_var& child : features) {
    OvnIViewModelContributorSpecTree_var tree(child.get());
    OvnIViewModelContributorData_var data(child.get());
    // release hands the handle's reference to the caller, who has to release each pointer. The
    // list is appended to, not cleared first.
    if (tree && data) children.push_back(tree.release());
  }
  return S_OK;
}

HRESULT LumoViewModelSpecTreeContributorAdapter::GetType(QORUnicodeString& type) {
  type = QORUnicodeString();
  QORISpecObject_var spec(GetFeature());
  if (spec) type = spec->GetType();
  return type.IsEmpty() ? E_FAIL : S_OK;
}

void LumoViewModelSpecTreeContributorAdapter::GetSubType(JSON::JOStream& stream) {
  QORIMf3DBehavior_var behavior(GetFeature());
  stream.Add("isADatum", behavior && SUCCEEDED(behavior->IsADatum()));
  // Only S_OK counts as polyhedral; S_FALSE for an exact body and E_FAIL for no answer both give
  // false.
  stream.Add("isPolyhedral", HasADvrPolyhedralTopology() == S_OK);
}

// Builds a JSON text whose flags come from the virtual GetSubType, with the identifier added last.
// The tool contributor overrides GetSubType, so its text carries isMainTool in place of the two
// flags above.
QORUnicodeString LumoViewModelSpecTreeContributorAdapter::GetSubTypeId(QORUnicodeString& id) {
  JSON::JOStream stream;
  GetSubType(stream);
  stream.Add("subTypeId", id);
  return stream.Stringify();
}

// The list has one entry even when the feature has no alias interface; that entry is then empty.
std::vector<QORUnicodeString> LumoViewModelSpecTreeContributorAdapter::GetAlias() {
  QORIAlias_var alias(GetFeature());
  return {alias ? alias->GetAlias() : QORUnicodeString()};
}

QORUnicodeString LumoViewModelSpecTreeContributorAdapter::GetIconName() {
  QORUnicodeString name;
  QORIIcon_var icon(GetFeature());
  if (icon && SUCCEEDED(icon->GetIconName(name)) && !name.IsEmpty()) return name;
  return QORUnicodeString();
}

QORUnicodeString LumoViewModelSpecTreeContributorAdapter::GetIconModule() { return "LumoSpecTree"; }

// A feature that is not a spec object counts as up to date, so it is not shown as waiting for an
// update.
bool LumoViewModelSpecTreeContributorAdapter::IsUpToDate() {
  QORISpecObject_var spec(GetFeature());
  return spec ? spec->IsUpToDate() : true;
}

// Hidden needs a successful read and the value 1; a feature whose show state cannot be read counts
// as visible.
bool LumoViewModelSpecTreeContributorAdapter::IsHidden() {
  QORIVisProperties_var properties(GetFeature());
  int show = 0;
  return properties && SUCCEEDED(properties->GetShow(show)) && show == 1;
}

bool LumoViewModelSpecTreeContributorAdapter::IsSuppressed() {
  QORIMechanicalProperties_var properties(GetFeature());
  return properties && properties->IsInactive();
}

bool LumoViewModelSpecTreeContributorAdapter::IsFixed() { return false; }

// E_FAIL means no update interface or an update state other than 1, and S_FALSE means no last
// error is available; both leave the outputs untouched. On S_OK with type 0 the message is left as
// it was.
HRESULT LumoViewModelSpecTreeContributorAdapter::GetError(int& errorType, QORUnicodeString& message) {
  QORIUpdateError_var update(GetFeature());
  if (!update || update->GetUpdateState() != 1) return E_FAIL;
  int type = 0;
  QORUnicodeString diagnostic;
  if (!update->GetLastUpdateError(type, diagnostic)) return S_FALSE;
  errorType = type;
  if (type != 0) message = diagnostic;
  return S_OK;
}

// Compares positions instead of objects: the feature and the part's in-work object must have the
// same place in the tool that holds the feature. With the feature at 3, an in-work object at 3
// gives true, and one at 5 or in another tool (0) gives false.
bool LumoViewModelSpecTreeContributorAdapter::IsSetInWorkObjectNeeded() {
  QORBaseUnknown* feature = GetFeature();
  QORISpecObject_var spec(feature);
  if (!spec) return false;
  QORIPrtContainer_var container(spec->GetFeatContainer().get());
  if (!container) return false;
  QORIPrtPart_var part(container->GetPart().get());
  if (!part) return false;
  const QORBaseUnknown_var inWork = part->GetInWorkObject();
  if (!inWork) return false;

  // The climb starts at the father, so a feature that is itself a tool is looked up in the tool
  // above it. Without any tool the loop ends on null, and GetPosition then returns 0.
  QORBaseUnknown_var tool = GetFather(feature);
  while (tool && !QORIBasicTool_var(tool.get())) tool = GetFather(tool.get());
  // Position 0 means "not in that tool": a feature outside any tool, or
  // beside an in-work object in another tool, is not the object in work.
  const int position = GetPosition(tool.get(), feature);
  return position != 0 && GetPosition(tool.get(), inWork.get()) == position;
}

// The base lists no children; a contributor whose feature has some overrides this, as the tool
// contributor does.
HRESULT LumoViewModelSpecTreeContributorAdapter::GetChildren(std::vector<QORBaseUnknown_var>& children) {
  children.clear();
  return S_OK;
}

QORBaseUnknown_var LumoViewModelSpecTreeContributorAdapter::GetFather(QORBaseUnknown* spec) {
  QORISpecObject_var object(spec);
  return object ? object->GetFather() : QORBaseUnknown_var();
}

// 0 also covers a null argument and a parent without descendants, so callers must not read it as a
// first place.
int LumoViewModelSpecTreeContributorAdapter::GetPosition(QORBaseUnknown* parent, QORBaseUnknown* child) {
  if (!parent || !child) return 0;
  QORIDescendants_var descendants(parent);
  return descendants ? descendants->GetPosition(child) : 0;
}

// Three answers: S_OK for a polyhedral body, S_FALSE for an exact one, and E_FAIL when the feature
// has no geometry interface or the body is neither. S_FALSE passes SUCCEEDED, so callers have to
// compare with S_OK.
HRESULT LumoViewModelSpecTreeContributorAdapter::HasADvrPolyhedralTopology() {
  QORIGeometricalElement_var element(GetFeature());
  if (!element) return E_FAIL;
  const QORBaseUnknown_var body = element->GetBodyResult();
  if (QORPGMTopTools::IsExactTopology(body.get())) return S_FALSE;
  if (QORPGMTopTools::IsPolyhedralTopology(body.get())) return S_OK;
  return E_FAIL;
}
