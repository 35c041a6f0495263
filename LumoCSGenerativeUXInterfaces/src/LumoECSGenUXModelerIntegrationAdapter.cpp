/*
 * Gives the selection queries a failing default, so a caller can tell an unsupported query from a
 * successful one with an empty result. The parameters are unnamed because no body reads them,
 * which also means null pointers are accepted here.
 */
#include "LumoECSGenUXModelerIntegrationAdapter.h"

LumoECSGenUXModelerIntegrationAdapter::LumoECSGenUXModelerIntegrationAdapter() = default;
LumoECSGenUXModelerIntegrationAdapter::~LumoECSGenUXModelerIntegrationAdapter() = default;

HRESULT LumoECSGenUXModelerIntegrationAdapter::GetPathElementInfo(QORPathElement*, OvnViewTreeKey*,
                                                                  Ovn::Parameters&,
                                                                  std::vector<LumoCSGenUXElementInfo>&,
                                                                  OvnSelectionObject*) {
  return E_NOTIMPL;
}

HRESULT LumoECSGenUXModelerIntegrationAdapter::GetNamesAndIconFromPathElement(
    QORPathElement*, OvnViewTreeKey*, Ovn::Parameters&, std::vector<std::vector<QORUnicodeString>>&,
    std::vector<QORUnicodeString>&, std::vector<JSON::JOStream>&, OvnSelectionObject*) {
  return E_NOTIMPL;
}

// The dimension is not range-checked: 7 gets the same answer as 0, 1 or 2.
HRESULT LumoECSGenUXModelerIntegrationAdapter::GetIconFromBRepDimension(const int&, QORUnicodeString&) {
  return E_NOTIMPL;
}

HRESULT LumoECSGenUXModelerIntegrationAdapter::GetIconsModule(QORUnicodeString&) { return E_NOTIMPL; }
