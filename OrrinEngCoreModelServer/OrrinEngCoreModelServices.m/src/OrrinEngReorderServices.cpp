/*
 * Reorders the children of an owner as a JSON request asks. The path overload finds the leaf and
 * passes it to the object overload, which lists the children, turns the requested method into one
 * position per child, and applies these to the session. The order is then stored unless the
 * request keeps it to the session, and an owner that is an occurrence is synchronized. Each step
 * runs only if the one before succeeded.
 */
#include "OrrinEngReorderServices.h"

#include <cstdint>
#include <limits>
#include <new>
#include <vector>

#include "JSONStreams.h"
#include "OrrinEngCoreModelHelper.h"
#include "PLMIReorderInSession.h"
#include "QORIPLMNavOccurrence.h"
#include "QORLPReorderEngine.h"
#include "QORLPReorderServices.h"
#include "QORListPtrQORIPLMComponent.h"
#include "QORPathElement.h"

OrrinEngReorderServices::OrrinEngReorderServices() = default;

OrrinEngReorderServices::~OrrinEngReorderServices() = default;

HRESULT OrrinEngReorderServices::Reorder(const QORPathElement* owner, const QORUnicodeString& request) {
  if (!owner) return E_FAIL;
  // Walking a path moves its cursor, so a clone is walked and the caller's path stays as it was. A
  // null leaf is refused by the overload called below.
  const QORPathElement_var copy = owner->Clone();
  if (!copy) return E_FAIL;
  copy->InitToLeafElement();
  const QORBaseUnknown_var leaf = copy->NextFatherElement();
  return Reorder(leaf.get(), request);
}

HRESULT OrrinEngReorderServices::Reorder(QORBaseUnknown* owner, const QORUnicodeString& request) {
  if (!owner) return E_FAIL;
  try {
    JSON::JIStream json;
    if (!json.Parse(request, true)) return E_FAIL;
    // A request without this member counts as false, so its order is stored too.
    const bool onlyInSession = json.Exist("bOnlyInSession") && json.ReadBoolean("bOnlyInSession");
    QORUnicodeString type = json.ReadString("type");
    if (type.str().empty()) type = QORUnicodeString("instance");
    const QORUnicodeString method = json.ReadString("method");

    const PLMIReorderInSession_var reorderable(owner);
    if (!reorderable) return E_FAIL;
    // Any type other than repInstance is handled as instances.
    const int kind =
        type.str() == "repInstance" ? PLMIReorderInSession::kRepInstances : PLMIReorderInSession::kInstances;
    QORListPtrQORIPLMComponent children;
    reorderable->ListReorderableChildren(kind, children);

    const JSON::JIStream args = json.ReadObject("methodArgs");
    std::vector<int32_t> positions;
    if (method.str() == "stringAttribute" || method.str() == "dateAttribute") {
      const QORUnicodeString mode = args.ReadString("mode");
      const QORUnicodeString attribute = args.ReadString("attribute");
      const bool onReference = args.ReadBoolean("bOnReference");
      if (method.str() == "stringAttribute") {
        QORLPReorderServices::ReorderByStringAttribute(children, attribute, mode, positions, onReference);
      } else {
        QORLPReorderServices::ReorderByDateAttribute(children, attribute, mode, positions, onReference);
      }
    } else if (method.str() == "displayName") {
      QORLPReorderServices::ReorderByDisplayName(children, args.ReadString("mode"), positions);
    } else if (method.str() == "manual") {
      for (const int32_t position : args.ReadInt32s("positions")) {
        // The largest value has no 1-based place: the request cannot match the children.
        if (position == std::numeric_limits<int32_t>::max()) return E_FAIL;
        // Requests count from 0 and the engine from 1: 2, 0, 1 becomes 3, 1, 2.
        positions.push_back(position + 1);
      }
    }
    // Also catches an unknown method, which leaves the list empty and so fails as soon as there
    // are children.
    if (positions.size() != static_cast<size_t>(children.Size())) return E_FAIL;

    const QORBaseUnknown_var handle(owner);
    HRESULT hr = QORLPReorderEngine::ReorderEngine(handle, positions, kind);
    // An order the session could not take is not stored either: stored, it
    // answered success for a session that kept the old order.
    if (SUCCEEDED(hr) && !onlyInSession) {
      const std::vector<int32_t> reserved(positions.size(), 0);
      hr = QORLPReorderEngine::PersistOrder(handle, children, positions, reserved, 1);
    }
    if (SUCCEEDED(hr)) {
      const QORIPLMNavOccurrence_var occurrence(owner);
      // Other owners have nothing to synchronize and keep the result of the reorder.
      if (occurrence) {
        OrrinEngCoreModelHelper helper;
        hr = helper.Synchronize(occurrence.get());
      }
    }
    return hr;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}
