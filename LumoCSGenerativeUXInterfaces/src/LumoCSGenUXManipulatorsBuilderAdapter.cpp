/*
 * Supplies fallback bodies for the builder's operations, so a derived modeler class overrides just
 * the ones it supports. The bodies keep no state between calls and need no call order; each works
 * on its own copy of the names.
 */
#include "LumoCSGenUXManipulatorsBuilderAdapter.h"

LumoCSGenUXManipulatorsBuilderAdapter::LumoCSGenUXManipulatorsBuilderAdapter() = default;
LumoCSGenUXManipulatorsBuilderAdapter::~LumoCSGenUXManipulatorsBuilderAdapter() = default;

// The name list is the callee's to consume, also when it builds nothing.
HRESULT LumoCSGenUXManipulatorsBuilderAdapter::Build(
    std::vector<QORUnicodeString> desiredDataNames,
    std::vector<std::shared_ptr<LumoCSGenUXBaseSemanticsResults>>&) {
  // Swapping with an empty temporary frees the list's storage at the end of this statement,
  // whereas clear() could keep the capacity.
  std::vector<QORUnicodeString>().swap(desiredDataNames);
  return E_NOTIMPL;
}

HRESULT LumoCSGenUXManipulatorsBuilderAdapter::Build(std::vector<QORUnicodeString> desiredDataNames,
                                                     std::vector<LumoCSGenUXBaseManipulator*>&) {
  std::vector<QORUnicodeString>().swap(desiredDataNames);
  return E_NOTIMPL;
}

HRESULT LumoCSGenUXManipulatorsBuilderAdapter::SerializeAll(std::vector<QORUnicodeString> desiredDataNames,
                                                            Ovn::Parameters&, std::vector<JSON::JOStream>&) {
  std::vector<QORUnicodeString>().swap(desiredDataNames);
  return E_NOTIMPL;
}
