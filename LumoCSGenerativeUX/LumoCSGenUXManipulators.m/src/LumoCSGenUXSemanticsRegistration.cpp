// The semantics object and processor classes created by name: each is
// entered in the object modeler's dictionary under its class name with its
// exported factory fctCreate<Class> when the library loads.
#include <cstdio>
#include <new>

#include "LumoCSGenUXAxisSemanticsObject.h"
#include "LumoCSGenUXCircleSemanticsObject.h"
#include "LumoCSGenUXCrossProductSemanticsObject.h"
#include "LumoCSGenUXCurveSemanticsObject.h"
#include "LumoCSGenUXDirectionOfSemanticsObject.h"
#include "LumoCSGenUXDivisionSemanticsObject.h"
#include "LumoCSGenUXExtractionSemanticsObject.h"
#include "LumoCSGenUXGeometrySemanticsObject.h"
#include "LumoCSGenUXLineSemanticsObject.h"
#include "LumoCSGenUXLiteralSemanticsObject.h"
#include "LumoCSGenUXLiteralSemanticsProcessors.h"
#include "LumoCSGenUXNormalToSemanticsObject.h"
#include "LumoCSGenUXOffsetSemanticsObject.h"
#include "LumoCSGenUXPlaneSemanticsObject.h"
#include "LumoCSGenUXPointSemanticsObject.h"
#include "LumoCSGenUXPolygonSemanticsObject.h"
#include "LumoCSGenUXProjectionSemanticsObject.h"
#include "LumoCSGenUXRotationSemanticsObject.h"
#include "LumoCSGenUXSpiralSemanticsObject.h"
#include "LumoCSGenUXStructureSemanticsObject.h"
#include "LumoCSGenUXSurfaceSemanticsObject.h"
#include "LumoCSGenUXTangentToSemanticsObject.h"
#include "LumoCSGenUXTransformationSemanticsObject.h"
#include "LumoCSGenUXTranslationSemanticsObject.h"
#include "LumoCSGenUXVolumeSemanticsObject.h"
#include "QORDictionary.h"

namespace {

constexpr const char* kFramework = "LumoCSGenUXManipulators";

struct ClassEntry {
  const char* className;
  QORBaseUnknown* (*factory)();
};

}  // namespace

#define LUMO_GENUX_SEMANTICS_CLASS(Class)                                     \
  extern "C" LUMO_GENUX_MANIPULATORS_API QORBaseUnknown* fctCreate##Class() { \
    return new (std::nothrow) Class();                                        \
  }                                                                           \
  namespace {                                                                 \
  constexpr ClassEntry kEntry##Class{#Class, &fctCreate##Class};              \
  }

LUMO_GENUX_SEMANTICS_CLASS(LumoCSGenUXStructureSemanticsObject)
LUMO_GENUX_SEMANTICS_CLASS(LumoCSGenUXBooleanSemanticsObject)
LUMO_GENUX_SEMANTICS_CLASS(LumoCSGenUXNumberSemanticsObject)
LUMO_GENUX_SEMANTICS_CLASS(LumoCSGenUXVectorSemanticsObject)
LUMO_GENUX_SEMANTICS_CLASS(LumoCSGenUXMatrixSemanticsObject)
LUMO_GENUX_SEMANTICS_CLASS(LumoCSGenUXBooleanSemanticsProcessor)
LUMO_GENUX_SEMANTICS_CLASS(LumoCSGenUXNumberSemanticsProcessor)
LUMO_GENUX_SEMANTICS_CLASS(LumoCSGenUXVectorSemanticsProcessor)
LUMO_GENUX_SEMANTICS_CLASS(LumoCSGenUXMatrixSemanticsProcessor)
LUMO_GENUX_SEMANTICS_CLASS(LumoCSGenUXGeometrySemanticsObject)
LUMO_GENUX_SEMANTICS_CLASS(LumoCSGenUXGeometrySemanticsProcessor)
LUMO_GENUX_SEMANTICS_CLASS(LumoCSGenUXPointSemanticsObject)
LUMO_GENUX_SEMANTICS_CLASS(LumoCSGenUXPointSemanticsProcessor)
LUMO_GENUX_SEMANTICS_CLASS(LumoCSGenUXPlaneSemanticsObject)
LUMO_GENUX_SEMANTICS_CLASS(LumoCSGenUXPlaneSemanticsProcessor)
LUMO_GENUX_SEMANTICS_CLASS(LumoCSGenUXAxisSemanticsObject)
LUMO_GENUX_SEMANTICS_CLASS(LumoCSGenUXAxisSemanticsProcessor)
LUMO_GENUX_SEMANTICS_CLASS(LumoCSGenUXDirectionOfSemanticsObject)
LUMO_GENUX_SEMANTICS_CLASS(LumoCSGenUXDirectionOfSemanticsProcessor)
LUMO_GENUX_SEMANTICS_CLASS(LumoCSGenUXNormalToSemanticsObject)
LUMO_GENUX_SEMANTICS_CLASS(LumoCSGenUXNormalToSemanticsProcessor)
LUMO_GENUX_SEMANTICS_CLASS(LumoCSGenUXTangentToSemanticsObject)
LUMO_GENUX_SEMANTICS_CLASS(LumoCSGenUXTangentToSemanticsProcessor)
LUMO_GENUX_SEMANTICS_CLASS(LumoCSGenUXCrossProductSemanticsObject)
LUMO_GENUX_SEMANTICS_CLASS(LumoCSGenUXCrossProductSemanticsProcessor)
LUMO_GENUX_SEMANTICS_CLASS(LumoCSGenUXExtractionSemanticsObject)
LUMO_GENUX_SEMANTICS_CLASS(LumoCSGenUXExtractionSemanticsProcessor)
LUMO_GENUX_SEMANTICS_CLASS(LumoCSGenUXDivisionSemanticsObject)
LUMO_GENUX_SEMANTICS_CLASS(LumoCSGenUXDivisionSemanticsProcessor)
LUMO_GENUX_SEMANTICS_CLASS(LumoCSGenUXCurveSemanticsObject)
LUMO_GENUX_SEMANTICS_CLASS(LumoCSGenUXCurveSemanticsProcessor)
LUMO_GENUX_SEMANTICS_CLASS(LumoCSGenUXSurfaceSemanticsObject)
LUMO_GENUX_SEMANTICS_CLASS(LumoCSGenUXSurfaceSemanticsProcessor)
LUMO_GENUX_SEMANTICS_CLASS(LumoCSGenUXVolumeSemanticsObject)
LUMO_GENUX_SEMANTICS_CLASS(LumoCSGenUXLineSemanticsObject)
LUMO_GENUX_SEMANTICS_CLASS(LumoCSGenUXLineSemanticsProcessor)
LUMO_GENUX_SEMANTICS_CLASS(LumoCSGenUXCircleSemanticsObject)
LUMO_GENUX_SEMANTICS_CLASS(LumoCSGenUXCircleSemanticsProcessor)
LUMO_GENUX_SEMANTICS_CLASS(LumoCSGenUXConicSemanticsObject)
LUMO_GENUX_SEMANTICS_CLASS(LumoCSGenUXPolygonSemanticsObject)
LUMO_GENUX_SEMANTICS_CLASS(LumoCSGenUXPolygonSemanticsProcessor)
LUMO_GENUX_SEMANTICS_CLASS(LumoCSGenUXSpiralSemanticsObject)
LUMO_GENUX_SEMANTICS_CLASS(LumoCSGenUXTranslationSemanticsObject)
LUMO_GENUX_SEMANTICS_CLASS(LumoCSGenUXRotationSemanticsObject)
LUMO_GENUX_SEMANTICS_CLASS(LumoCSGenUXRotationSemanticsProcessor)
LUMO_GENUX_SEMANTICS_CLASS(LumoCSGenUXTransformationSemanticsObject)
LUMO_GENUX_SEMANTICS_CLASS(LumoCSGenUXOffsetSemanticsObject)
LUMO_GENUX_SEMANTICS_CLASS(LumoCSGenUXSweepSemanticsObject)
LUMO_GENUX_SEMANTICS_CLASS(LumoCSGenUXProjectionSemanticsObject)
LUMO_GENUX_SEMANTICS_CLASS(LumoCSGenUXProjectionSemanticsProcessor)

namespace {

constexpr ClassEntry kClasses[] = {
    kEntryLumoCSGenUXStructureSemanticsObject,
    kEntryLumoCSGenUXBooleanSemanticsObject,
    kEntryLumoCSGenUXNumberSemanticsObject,
    kEntryLumoCSGenUXVectorSemanticsObject,
    kEntryLumoCSGenUXMatrixSemanticsObject,
    kEntryLumoCSGenUXBooleanSemanticsProcessor,
    kEntryLumoCSGenUXNumberSemanticsProcessor,
    kEntryLumoCSGenUXVectorSemanticsProcessor,
    kEntryLumoCSGenUXMatrixSemanticsProcessor,
    kEntryLumoCSGenUXGeometrySemanticsObject,
    kEntryLumoCSGenUXGeometrySemanticsProcessor,
    kEntryLumoCSGenUXPointSemanticsObject,
    kEntryLumoCSGenUXPointSemanticsProcessor,
    kEntryLumoCSGenUXPlaneSemanticsObject,
    kEntryLumoCSGenUXPlaneSemanticsProcessor,
    kEntryLumoCSGenUXAxisSemanticsObject,
    kEntryLumoCSGenUXAxisSemanticsProcessor,
    kEntryLumoCSGenUXDirectionOfSemanticsObject,
    kEntryLumoCSGenUXDirectionOfSemanticsProcessor,
    kEntryLumoCSGenUXNormalToSemanticsObject,
    kEntryLumoCSGenUXNormalToSemanticsProcessor,
    kEntryLumoCSGenUXTangentToSemanticsObject,
    kEntryLumoCSGenUXTangentToSemanticsProcessor,
    kEntryLumoCSGenUXCrossProductSemanticsObject,
    kEntryLumoCSGenUXCrossProductSemanticsProcessor,
    kEntryLumoCSGenUXExtractionSemanticsObject,
    kEntryLumoCSGenUXExtractionSemanticsProcessor,
    kEntryLumoCSGenUXDivisionSemanticsObject,
    kEntryLumoCSGenUXDivisionSemanticsProcessor,
    kEntryLumoCSGenUXCurveSemanticsObject,
    kEntryLumoCSGenUXCurveSemanticsProcessor,
    kEntryLumoCSGenUXSurfaceSemanticsObject,
    kEntryLumoCSGenUXSurfaceSemanticsProcessor,
    kEntryLumoCSGenUXVolumeSemanticsObject,
    kEntryLumoCSGenUXLineSemanticsObject,
    kEntryLumoCSGenUXLineSemanticsProcessor,
    kEntryLumoCSGenUXCircleSemanticsObject,
    kEntryLumoCSGenUXCircleSemanticsProcessor,
    kEntryLumoCSGenUXConicSemanticsObject,
    kEntryLumoCSGenUXPolygonSemanticsObject,
    kEntryLumoCSGenUXPolygonSemanticsProcessor,
    kEntryLumoCSGenUXSpiralSemanticsObject,
    kEntryLumoCSGenUXTranslationSemanticsObject,
    kEntryLumoCSGenUXRotationSemanticsObject,
    kEntryLumoCSGenUXRotationSemanticsProcessor,
    kEntryLumoCSGenUXTransformationSemanticsObject,
    kEntryLumoCSGenUXOffsetSemanticsObject,
    kEntryLumoCSGenUXSweepSemanticsObject,
    kEntryLumoCSGenUXProjectionSemanticsObject,
    kEntryLumoCSGenUXProjectionSemanticsProcessor,
};

struct LumoCSGenUXSemanticsRegistration {
  LumoCSGenUXSemanticsRegistration() {
    for (const ClassEntry& entry : kClasses) {
      // A refused entry leaves the kind uncreatable; say so where it shows.
      const HRESULT hr = QORRegisterClass(entry.className, kFramework, entry.factory);
      if (FAILED(hr))
        std::fprintf(stderr, "%s: registration of %s failed (0x%08X)\n", kFramework, entry.className,
                     static_cast<unsigned>(hr));
    }
  }
  ~LumoCSGenUXSemanticsRegistration() { QORDictionary::RemoveFramework(kFramework); }
};

const LumoCSGenUXSemanticsRegistration registration;

}  // namespace
