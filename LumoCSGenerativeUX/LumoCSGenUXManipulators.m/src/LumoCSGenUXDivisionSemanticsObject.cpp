/*
 * Splits a geometry by a profile and keeps the side chosen by a boolean polarity. Parsing picks
 * the mode from the attributes present, and mode 1, the profile form, is the one that computing
 * and manipulators accept. The split routine takes the polarity as an argument, so the body
 * request can pass the current value while the manipulator asks for both sides in turn. Those two
 * sides are kept in the processor for later requests.
 */
#include "LumoCSGenUXDivisionSemanticsObject.h"

#include <new>

#include "DvrTkCompatCtx.h"
#include "JSONStreams.h"
#include "LumoCSGenUXAlternativeChooser.h"
#include "LumoCSGenUXGeometrySemanticsObject.h"
#include "LumoCSGenUXGeometryServices.h"
#include "LumoCSGenUXLiteralSemanticsObject.h"
#include "LumoCSGenUXLiteralSemanticsProcessors.h"
#include "LumoCSGenUXSemanticsObjectsTypes.h"
#include "LumoCSGenUXSemanticsParser.h"
#include "QORGeoFactory.h"
#include "QORTopData.h"
#include "QORTopOperators.h"

using Types = LumoCSGenUXSemanticsObjectsTypes;
using Operation = LumoCSGenUXOperationSemanticsObject;

const LumoCSGenUXDivisionSemanticsObject::Keys LumoCSGenUXDivisionSemanticsObject::Vocabulary = {
    "numbers", "profile", "polarity"};

LumoCSGenUXDivisionSemanticsObject::LumoCSGenUXDivisionSemanticsObject()
    : LumoCSGenUXOperationSemanticsObject(Types::DIVISION, 0) {}

LumoCSGenUXDivisionSemanticsObject::~LumoCSGenUXDivisionSemanticsObject() = default;

HRESULT LumoCSGenUXDivisionSemanticsObject::Parse(const JSON::JIStream& stream,
                                                  LumoCSGenUXSemanticsParser& parser) {
  if (FAILED(parser.ParseSingleGeometryAttribute(stream, Operation::Vocabulary.GEOMETRY, *this,
                                                 Types::GEOMETRY)))
    return E_FAIL;
  // Exactly three numbers select mode 2 and no profile is read. Any other count, or no array at
  // all, falls through to the profile, which is then required.
  uint64_t count = 0;
  if (SUCCEEDED(parser.ParseArrayNumberAttribute(stream, Vocabulary.NUMBERS, *this, count)) && count == 3)
    return SetMode(2);
  if (FAILED(parser.ParseSingleGeometryAttribute(stream, Vocabulary.PROFILE, *this, Types::GEOMETRY)))
    return E_FAIL;
  // Polarity is optional here: neither its absence nor a failed parse stops the object from
  // getting mode 1.
  if (stream.Exist(Vocabulary.POLARITY))
    parser.ParseSingleBooleanAttribute(stream, Vocabulary.POLARITY, *this);
  return SetMode(1);
}

// Offers a two-way chooser for the polarity. A mode other than 1 is an error, but after that check
// each missing piece returns S_OK with out unchanged, meaning there is nothing to manipulate.
HRESULT LumoCSGenUXDivisionSemanticsObject::BuildSpecificManipulators(
    LumoCSGenUXSemanticsProcessorManager& manager, const std::vector<QORUnicodeString>&,
    std::vector<LumoCSGenUXBaseManipulator*>& out) {
  int mode = 0;
  if (FAILED(GetMode(mode)) || mode != 1) return E_FAIL;

  std::vector<QORUnicodeString> related, manipulated;
  for (const QORUnicodeString* key : {&Operation::Vocabulary.GEOMETRY, &Vocabulary.PROFILE}) {
    LumoCSGenUXBaseSemanticsObject* child = nullptr;
    if (SUCCEEDED(GetSingleAttribute(*key, child)) && child) child->GetRelatedInputs(related);
  }
  LumoCSGenUXBaseSemanticsObject* child = nullptr;
  if (FAILED(GetSingleAttribute(Vocabulary.POLARITY, child))) return S_OK;
  auto* polarity = dynamic_cast<LumoCSGenUXBooleanSemanticsObject*>(child);
  if (!polarity) return S_OK;
  LumoCSGenUXLiteralSemanticsObject::CollectInputNames(*polarity, manipulated, related);

  LumoCSGenUXComputableSemanticsProcessor* found = nullptr;
  // The current value and the own processor are obtained before the chooser is allocated, so the
  // early returns have nothing to free.
  bool value = true;
  if (FAILED(manager.GetProcessor(polarity, found))) return S_OK;
  auto* booleanProcessor = dynamic_cast<LumoCSGenUXBooleanSemanticsProcessor*>(found);
  if (!booleanProcessor || FAILED(booleanProcessor->GetBoolean(value, manager))) return S_OK;
  found = nullptr;
  if (FAILED(manager.GetProcessor(this, found))) return S_OK;
  auto* own = dynamic_cast<LumoCSGenUXDivisionSemanticsProcessor*>(found);
  if (!own) return S_OK;

  auto* chooser = new (std::nothrow) LumoCSGenUXAlternativeChooser();
  if (!chooser) return S_OK;
  chooser->SetDataType("Boolean");
  chooser->SetManipulatedInputNames(manipulated);
  chooser->SetRelatedInputNames(related);
  bool any = false;
  // False comes first so that, with both positions added, index 0 is the false side and index 1
  // the true side, matching the 0 or 1 set as value below.
  for (const bool side : {false, true}) {
    QORBody_var body;
    QORMathPoint centre;
    if (SUCCEEDED(own->GetBodyForPolarity(body, manager, side)) &&
        SUCCEEDED(LumoCSGenUXGeometryServices::ComputeDimensionalCenterFromBody(body, centre))) {
      chooser->AddPosition({centre.GetX(), centre.GetY(), centre.GetZ()});
    }
    // Tested apart from the centre: a side whose body exists but whose centre fails adds no
    // position, yet keeps the chooser visible. It is hidden when neither side has a body.
    if (body) any = true;
  }
  chooser->SetIsHidden(any ? 0 : 1);
  chooser->SetDataValue(value ? 1 : 0);
  chooser->SetValue(value ? 1 : 0);
  out.push_back(chooser);
  return S_OK;
}

LumoCSGenUXDivisionSemanticsProcessor::LumoCSGenUXDivisionSemanticsProcessor() = default;
LumoCSGenUXDivisionSemanticsProcessor::~LumoCSGenUXDivisionSemanticsProcessor() = default;

HRESULT LumoCSGenUXDivisionSemanticsProcessor::ComputeBody(QORBody_var& body,
                                                           LumoCSGenUXSemanticsProcessorManager& manager) {
  int mode = 0;
  if (!Object() || FAILED(Object()->GetMode(mode)) || mode != 1) return E_FAIL;
  LumoCSGenUXBooleanSemanticsProcessor* polarity = nullptr;
  bool value = true;
  if (FAILED(GetChildProcessor(manager, LumoCSGenUXDivisionSemanticsObject::Vocabulary.POLARITY, polarity)) ||
      FAILED(polarity->GetBoolean(value, manager)))
    return E_FAIL;
  return ComputeDivisionBody(body, manager, value);
}

// Computes a side on first demand and keeps it, one body per polarity. A failure stores nothing,
// so the next request tries again. ComputeBody does not read or fill these two bodies.
HRESULT LumoCSGenUXDivisionSemanticsProcessor::GetBodyForPolarity(
    QORBody_var& body, LumoCSGenUXSemanticsProcessorManager& manager, bool polarity) {
  QORBody_var& side = polarity ? bodyTrue_ : bodyFalse_;
  if (!side) {
    QORBody_var computed;
    if (SUCCEEDED(ComputeDivisionBody(computed, manager, polarity))) side = computed;
  }
  if (!side) return E_FAIL;
  body = side;
  return S_OK;
}

// Picks the split operator from the dimensions of the two bodies, runs it and writes body on
// success alone.
HRESULT LumoCSGenUXDivisionSemanticsProcessor::ComputeDivisionBody(
    QORBody_var& body, LumoCSGenUXSemanticsProcessorManager& manager, bool polarity) {
  LumoCSGenUXGeometrySemanticsProcessor *geometry = nullptr, *profile = nullptr;
  QORBody_var g, p;
  if (FAILED(GetChildProcessor(manager, Operation::Vocabulary.GEOMETRY, geometry)) ||
      FAILED(geometry->GetBody(g, manager)) || !g ||
      FAILED(GetChildProcessor(manager, LumoCSGenUXDivisionSemanticsObject::Vocabulary.PROFILE, profile)) ||
      FAILED(profile->GetBody(p, manager)) || !p)
    return E_FAIL;
  // Starting at -1 means a geometry whose dimension is not filled in matches no branch below and
  // fails.
  int dG = -1, dP = -1, homogeneous = 0;
  g->GetDimension(dG, homogeneous);
  p->GetDimension(dP, homogeneous);
  if (dP >= 3) return E_FAIL;
  const QORGeoFactory_var factory = g->GetFactory();
  if (!factory) return E_FAIL;
  QORSoftwareConfiguration_var configuration;
  configuration.attach(new QORSoftwareConfiguration());
  QORTopData data(configuration.get());

  // The wire and shell operators take 1 or 4 for the side, whereas the solid one further down
  // takes 1 or 2; the two pairs are not interchangeable.
  const int selection = polarity ? 1 : 4;
  QORTopSplit* split = nullptr;
  // A wire can be split by a profile of dimension 0 to 2, a shell by 1 or 2, a solid by 2 alone. A
  // solid with a wire profile, dG 3 and dP 1, leaves split null and fails.
  if (dG == 1)
    split = QORPGMCreateTopNewSplitWire(factory.get(), &data, g.get(), p.get(), selection);
  else if (dG == 2 && dP > 0)
    split = QORPGMCreateTopSplitShell(factory.get(), &data, g.get(), p.get(), selection, 1);
  else if (dG == 3 && dP == 2) {
    split = QORPGMDynCreateSplit(factory.get(), g.get(), polarity ? 1 : 2, nullptr);
    // This creation call is not given the profile, so it must be set before Run.
    if (split) split->SetSplittingBody(p.get());
  }
  if (!split) return E_FAIL;
  QORBody_var result;
  // The result is fetched in the same call as the run, while the operator still exists. Release
  // follows before the result is tested, so a failed split frees the operator too.
  DvrTkCompatCtx::Run([&] {
    split->Run();
    result = split->GetResult();
  });
  split->Release();
  if (!result) return E_FAIL;
  body = std::move(result);
  return S_OK;
}
