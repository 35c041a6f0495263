/*
 * Reads the attributes of a curve from JSON and hands them back as child objects. General parsing
 * is left to the structure base class, while a curve given by parameters is accepted when it has a
 * reference and at least one further parameter. A static helper lets an owner of another kind read
 * a surface attribute, creating the surface object and giving it up to the owner once it is
 * attached.
 */
#include "LumoCSGenUXCurveSemanticsObject.h"

#include <new>

#include "JSONStreams.h"
#include "LumoCSGenUXPointSemanticsObject.h"
#include "LumoCSGenUXSemanticsObjectsTypes.h"
#include "LumoCSGenUXSemanticsParser.h"
#include "LumoCSGenUXSurfaceSemanticsObject.h"

using Types = LumoCSGenUXSemanticsObjectsTypes;
using Geometry = LumoCSGenUXGeometrySemanticsObject;

const LumoCSGenUXCurveSemanticsObject::Keys LumoCSGenUXCurveSemanticsObject::Vocabulary = {"support",
                                                                                           "passingPoints"};

LumoCSGenUXCurveSemanticsObject::LumoCSGenUXCurveSemanticsObject()
    : LumoCSGenUXCurveSemanticsObject(Types::CURVE, 0) {}

LumoCSGenUXCurveSemanticsObject::LumoCSGenUXCurveSemanticsObject(QORUnicodeString type, int subType)
    : LumoCSGenUXGeometrySemanticsObject(std::move(type), subType) {}

LumoCSGenUXCurveSemanticsObject::~LumoCSGenUXCurveSemanticsObject() = default;

HRESULT LumoCSGenUXCurveSemanticsObject::Parse(const JSON::JIStream& stream,
                                               LumoCSGenUXSemanticsParser& parser) {
  // No kind gives a curve a subtype before it is parsed, so no curve is read
  // in place: the structure forms are all there is.
  return LumoCSGenUXStructureSemanticsObject::Parse(stream, parser);
}

// Appends to the list without clearing it, so entries the caller already has are kept.
HRESULT LumoCSGenUXCurveSemanticsObject::GetCompatibleTypes(std::vector<QORUnicodeString>& types) const {
  for (const QORUnicodeString* type :
       {&Types::LINE, &Types::CIRCLE, &Types::CONIC, &Types::POLYGON, &Types::SPIRAL, &Types::AXIS})
    types.push_back(*type);
  return S_OK;
}

// The reference is required, and at least one of origin, orientation and infinite must parse with
// it. A reference with just the infinite flag succeeds; a reference alone fails.
HRESULT LumoCSGenUXCurveSemanticsObject::ParseOwnParameters(const JSON::JIStream& stream,
                                                            LumoCSGenUXSemanticsParser& parser) {
  if (FAILED(
          parser.ParseSingleGeometryAttribute(stream, Geometry::Vocabulary.REFERENCE, *this, Types::CURVE)))
    return E_FAIL;
  // Each parse keeps its result in its own variable before the test below. Joined directly with
  // ||, the first success would skip the others and their attributes would be lost.
  const bool origin = SUCCEEDED(LumoCSGenUXPointSemanticsObject::ParsePointAttribute(
      parser, stream, Geometry::Vocabulary.ORIGIN, *this));
  const bool orientation =
      SUCCEEDED(parser.ParseSingleBooleanAttribute(stream, Geometry::Vocabulary.ORIENTATION, *this));
  const bool infinite =
      SUCCEEDED(parser.ParseSingleBooleanAttribute(stream, Geometry::Vocabulary.IS_INFINITE, *this));
  return origin || orientation || infinite ? S_OK : E_FAIL;
}

HRESULT LumoCSGenUXCurveSemanticsObject::GetSupportAttribute(LumoCSGenUXBaseSemanticsObject*& child) const {
  return GetSingleAttribute(Vocabulary.SUPPORT, child);
}

HRESULT LumoCSGenUXCurveSemanticsObject::GetPassingPointsAttribute(
    std::vector<LumoCSGenUXBaseSemanticsObject*>& children) const {
  return GetListAttribute(Vocabulary.PASSING_POINTS, children);
}

HRESULT LumoCSGenUXCurveSemanticsObject::ParseSurfaceAttribute(LumoCSGenUXSemanticsParser& parser,
                                                               const JSON::JIStream& stream,
                                                               const QORUnicodeString& key,
                                                               LumoCSGenUXBaseSemanticsObject& owner) {
  // An attribute the owner already has counts as success and the stream is not read, so calling
  // this again for the same key neither replaces nor duplicates the surface.
  if (owner.AttributeExists(key)) return S_OK;
  if (!stream.Exist(key)) return E_FAIL;
  auto* surface = new (std::nothrow) LumoCSGenUXSurfaceSemanticsObject();
  if (!surface) return E_FAIL;
  // The surface is parsed before it is attached, so the owner does not receive one that failed to
  // parse. On either failure the reference made by new is released here; on success it is not, as
  // the owner then holds the surface.
  if (FAILED(parser.ParseFreshMember(stream, key, surface)) ||
      FAILED(owner.AddSingleAttribute(key, surface))) {
    surface->Release();
    return E_FAIL;
  }
  return S_OK;
}

LumoCSGenUXCurveSemanticsProcessor::LumoCSGenUXCurveSemanticsProcessor() = default;
LumoCSGenUXCurveSemanticsProcessor::~LumoCSGenUXCurveSemanticsProcessor() = default;
