// Identifiers of the feature modeler's interfaces, and their entries in the
// dictionary (taken out again when the library unloads).
#include <cstdio>

#include "QORDictionary.h"
#include "QORIAlias.h"
#include "QORIBasicTool.h"
#include "QORIBodyTopology.h"
#include "QORIContainer.h"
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
#include "QORIUUIDManager.h"
#include "QORIUpdateError.h"
#include "QORIVisProperties.h"

const IID IID_QORISpecObject = {0x5e1f0a20, 0x7c41, 0x4d2e, {0x9a, 0x11, 0x6b, 0x30, 0xd2, 0x48, 0x70, 0x01}};
const IID IID_QORIMf3DBehavior = {
    0x5e1f0a20, 0x7c41, 0x4d2e, {0x9a, 0x11, 0x6b, 0x30, 0xd2, 0x48, 0x70, 0x02}};
const IID IID_QORIAlias = {0x5e1f0a20, 0x7c41, 0x4d2e, {0x9a, 0x11, 0x6b, 0x30, 0xd2, 0x48, 0x70, 0x03}};
const IID IID_QORIIcon = {0x5e1f0a20, 0x7c41, 0x4d2e, {0x9a, 0x11, 0x6b, 0x30, 0xd2, 0x48, 0x70, 0x04}};
const IID IID_QORIVisProperties = {
    0x5e1f0a20, 0x7c41, 0x4d2e, {0x9a, 0x11, 0x6b, 0x30, 0xd2, 0x48, 0x70, 0x05}};
const IID IID_QORIMechanicalProperties = {
    0x5e1f0a20, 0x7c41, 0x4d2e, {0x9a, 0x11, 0x6b, 0x30, 0xd2, 0x48, 0x70, 0x06}};
const IID IID_QORIUpdateError = {
    0x5e1f0a20, 0x7c41, 0x4d2e, {0x9a, 0x11, 0x6b, 0x30, 0xd2, 0x48, 0x70, 0x07}};
const IID IID_QORIMechanicalImportInternal = {
    0x5e1f0a20, 0x7c41, 0x4d2e, {0x9a, 0x11, 0x6b, 0x30, 0xd2, 0x48, 0x70, 0x08}};
const IID IID_QORIPrtContainer = {
    0x5e1f0a20, 0x7c41, 0x4d2e, {0x9a, 0x11, 0x6b, 0x30, 0xd2, 0x48, 0x70, 0x09}};
const IID IID_QORIPrtPart = {0x5e1f0a20, 0x7c41, 0x4d2e, {0x9a, 0x11, 0x6b, 0x30, 0xd2, 0x48, 0x70, 0x0a}};
const IID IID_QORIBasicTool = {0x5e1f0a20, 0x7c41, 0x4d2e, {0x9a, 0x11, 0x6b, 0x30, 0xd2, 0x48, 0x70, 0x0b}};
const IID IID_QORIDescendants = {
    0x5e1f0a20, 0x7c41, 0x4d2e, {0x9a, 0x11, 0x6b, 0x30, 0xd2, 0x48, 0x70, 0x0c}};
const IID IID_QORIGeometricalElement = {
    0x5e1f0a20, 0x7c41, 0x4d2e, {0x9a, 0x11, 0x6b, 0x30, 0xd2, 0x48, 0x70, 0x0d}};
const IID IID_QORIShapeFeatureProperties = {
    0x5e1f0a20, 0x7c41, 0x4d2e, {0x9a, 0x11, 0x6b, 0x30, 0xd2, 0x48, 0x70, 0x0e}};
const IID IID_QORIBodyTopology = {
    0x5e1f0a20, 0x7c41, 0x4d2e, {0x9a, 0x11, 0x6b, 0x30, 0xd2, 0x48, 0x70, 0x0f}};
const IID IID_QORIContainer = {0x5e1f0a20, 0x7c41, 0x4d2e, {0x9a, 0x11, 0x6b, 0x30, 0xd2, 0x48, 0x70, 0x10}};
const IID IID_QORIUUIDManager = {
    0x5e1f0a20, 0x7c41, 0x4d2e, {0x9a, 0x11, 0x6b, 0x30, 0xd2, 0x48, 0x70, 0x11}};

namespace {

constexpr const char* kFramework = "QORFeature";

struct QORFeatureRegistration {
  QORFeatureRegistration() {
    const struct {
      const IID* iid;
      const char* name;
    } interfaces[] = {
        {&IID_QORISpecObject, "QORISpecObject"},
        {&IID_QORIMf3DBehavior, "QORIMf3DBehavior"},
        {&IID_QORIAlias, "QORIAlias"},
        {&IID_QORIIcon, "QORIIcon"},
        {&IID_QORIVisProperties, "QORIVisProperties"},
        {&IID_QORIMechanicalProperties, "QORIMechanicalProperties"},
        {&IID_QORIUpdateError, "QORIUpdateError"},
        {&IID_QORIMechanicalImportInternal, "QORIMechanicalImportInternal"},
        {&IID_QORIPrtContainer, "QORIPrtContainer"},
        {&IID_QORIPrtPart, "QORIPrtPart"},
        {&IID_QORIBasicTool, "QORIBasicTool"},
        {&IID_QORIDescendants, "QORIDescendants"},
        {&IID_QORIGeometricalElement, "QORIGeometricalElement"},
        {&IID_QORIShapeFeatureProperties, "QORIShapeFeatureProperties"},
        {&IID_QORIBodyTopology, "QORIBodyTopology"},
        {&IID_QORIContainer, "QORIContainer"},
        {&IID_QORIUUIDManager, "QORIUUIDManager"},
    };
    for (const auto& i : interfaces)
      if (FAILED(QORDictionary::RegisterInterface(*i.iid, i.name, kFramework)))
        std::fprintf(stderr, "%s: registration of %s failed\n", kFramework, i.name);
  }
  ~QORFeatureRegistration() { QORDictionary::RemoveFramework(kFramework); }
};

const QORFeatureRegistration registration;

}  // namespace
