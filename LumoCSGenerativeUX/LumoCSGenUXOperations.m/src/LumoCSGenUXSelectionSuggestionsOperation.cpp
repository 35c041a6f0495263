#include "LumoCSGenUXSelectionSuggestionsOperation.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "JSONStreams.h"
#include "LumoCSGenUXBaseStrings.h"
#include "LumoCSGenUXGeometryServices.h"
#include "LumoCSGenUXOperationServices.h"
#include "LumoCSGenUXRequestCopy.h"
#include "LumoICSGenUXModelerIntegration.h"
#include "OrrinTypedObjectServices.h"
#include "OvnSelectionObject.h"
#include "OvnSharableVar.h"
#include "OvnViewTreeKey.h"
#include "QORBody.h"
#include "QORIAlias.h"
#include "QORIGeometricalElement.h"
#include "QORObject.h"
#include "QORPathElement.h"

using S = LumoCSGenUXBaseStrings;

namespace {

constexpr const char* kSelectionPaths = "SelectionPaths";
constexpr const char* kSuggestions = "Suggestions";
constexpr const char* kIconsModule = "IconsModule";
constexpr const char* kElements = "elements";
constexpr const char* kNames = "names";
constexpr const char* kIsFeature = "isFeature";
constexpr const char* kSubElementIndexes = "subElementIndexes";
// The path of the feature that owns a selection ends at its last element
// that is a feature object.
constexpr const char* kSpecObject = "QORISpecObject";

// The icon of a B-rep element of that dimension: the modeler's, when there
// is a modeler to ask, else the one given.
QORUnicodeString Icon(LumoICSGenUXModelerIntegration* integration, int dimension, QORUnicodeString icon) {
  if (integration) integration->GetIconFromBRepDimension(dimension, icon);
  return icon;
}

// The elements the modeler tells for the selection; empty when it tells none.
std::vector<JSON::JOStream> ModelerElements(LumoICSGenUXModelerIntegration* integration, QORPathElement* path,
                                            OvnViewTreeKey* key, Ovn::Parameters& request,
                                            OvnSelectionObject* selection) {
  std::vector<JSON::JOStream> elements;
  std::vector<LumoCSGenUXElementInfo> infos;
  if (!integration || FAILED(integration->GetPathElementInfo(path, key, request, infos, selection)))
    return elements;
  for (const LumoCSGenUXElementInfo& info : infos) {
    JSON::JOStream element;
    element.Add(S::PATH_ELEMENT, info.pathElement);
    element.Add(kNames, info.names);
    element.Add(S::ICON, info.icon);
    element.Add(kIsFeature, info.isFeature);
    element.Add(kSubElementIndexes,
                std::vector<int>(info.subElementIndexes.begin(), info.subElementIndexes.end()));
    elements.push_back(std::move(element));
  }
  return elements;
}

// The elements built from the owning feature's alias and the selected cell;
// empty when the selection's addresses or the feature's alias cannot be had.
std::vector<JSON::JOStream> OwnElements(LumoICSGenUXModelerIntegration* integration, QORPathElement* path,
                                        OvnViewTreeKey* key, Ovn::Parameters& request,
                                        OvnSelectionObject* selection) {
  std::vector<JSON::JOStream> elements;
  JSON::JOStream selectionAddress;
  if (FAILED(LumoCSGenUXOperationServices::SerializePathElement(path, key, request, selectionAddress,
                                                                selection)))
    return elements;
  const QORPathElement_var featurePath = path->GetSubPath(kSpecObject);
  JSON::JOStream featureAddress;
  if (!featurePath || FAILED(LumoCSGenUXOperationServices::SerializePathElement(
                          featurePath.get(), key, request, featureAddress, nullptr)))
    return elements;

  short dimension = -1;
  QORUnicodeString typeName, tag;
  LumoCSGenUXGeometryServices::GetFirstBRepDimension(path, dimension, typeName, tag);

  featurePath->InitToLeafElement();
  const QORBaseUnknown_var feature = featurePath->NextFatherElement();
  const QORIAlias_var alias(feature.get());
  if (!alias) return elements;
  const QORUnicodeString aliasText = alias->GetAlias();

  // Selecting the feature itself, its own address is the selection's.
  JSON::JOStream featureElement;
  featureElement.Add(kNames, std::vector<QORUnicodeString>{aliasText});
  featureElement.Add(S::ICON, Icon(integration, dimension, aliasText));
  featureElement.Add(S::PATH_ELEMENT, typeName.IsEmpty() ? selectionAddress : featureAddress);
  elements.push_back(std::move(featureElement));
  if (typeName.IsEmpty()) return elements;

  // The cell is worth its own element unless it is the feature's whole
  // result (a surface of one face, a wire of one edge).
  QORBody_var body;
  const QORIGeometricalElement_var geometrical(feature.get());
  if (geometrical) body = geometrical->GetBodyResult().get();
  short bodyDimension = -1;
  LumoCSGenUXGeometryServices::GetDimensionFromBody(body, bodyDimension);
  QORListPtrQORCell cells;
  if (body && bodyDimension == dimension) body->GetAllCells(cells, dimension);
  if (dimension < bodyDimension || cells.Size() > 1) {
    JSON::JOStream cellElement;
    cellElement.Add(kNames, std::vector<QORUnicodeString>{typeName + "." + tag});
    cellElement.Add(S::ICON, Icon(integration, dimension, typeName));
    cellElement.Add(S::PATH_ELEMENT, selectionAddress);
    elements.push_back(std::move(cellElement));
  }
  return elements;
}

}  // namespace

LumoCSGenUXSelectionSuggestionsOperation::LumoCSGenUXSelectionSuggestionsOperation(Ovn::Node& node)
    : BrelReadOnlyOperation(kName, node) {}

HRESULT LumoCSGenUXSelectionSuggestionsOperation::Execute(const Ovn::Parameters& in, Ovn::Parameters& out) {
  // The modeler may be handed the request to read and write; the host's own
  // input stays as it sent it, and receives the errors published on the copy.
  LumoCSGenUXRequestCopy copy(in);
  Ovn::Parameters& request = copy.Get();

  // An unreadable array suggests nothing for what could not be read.
  std::vector<OvnSelectionObject*> raw;
  OrrinTypedObjectServices::ReadObjectArray(request, kSelectionPaths, OvnSelectionObject::_Type, raw);
  std::vector<std::unique_ptr<OvnSelectionObject>> selections(raw.begin(), raw.end());

  QORUnicodeString modeler;
  request.ReadString(S::MODELER, modeler);
  LumoICSGenUXModelerIntegration_var integration;
  {
    QORBaseUnknown_var transient;
    transient.attach(new QORObject(modeler.ConvertToChar()));
    integration = transient.get();
  }

  std::vector<QORUnicodeString> suggestions;
  for (const std::unique_ptr<OvnSelectionObject>& selection : selections) {
    OvnSharableVar<OvnViewTreeKey> key;
    OvnViewTreeKey* rawKey = nullptr;
    if (FAILED(selection->GetViewTreeKey(rawKey)) || !rawKey) continue;
    key.attach(rawKey);
    QORPathElement* rawPath = nullptr;
    selection->GetPathElement(rawPath);
    QORPathElement_var path;
    path.attach(rawPath);
    if (!path) continue;

    std::vector<JSON::JOStream> elements =
        ModelerElements(integration.get(), path.get(), key.get(), request, selection.get());
    if (elements.empty())
      elements = OwnElements(integration.get(), path.get(), key.get(), request, selection.get());
    if (elements.empty()) continue;

    JSON::JOStream suggestion;
    suggestion.Add(kElements, elements);
    const QORUnicodeString text = suggestion.Stringify();
    if (std::find(suggestions.begin(), suggestions.end(), text) == suggestions.end())
      suggestions.push_back(text);
  }

  out.WriteStringArray(kSuggestions, suggestions);
  QORUnicodeString iconsModule;
  if (integration) integration->GetIconsModule(iconsModule);
  out.WriteString(kIconsModule, iconsModule);
  return S_OK;
}
