/*
 * Reads a volume's reference and origin from JSON and lists the operations offered for a volume.
 * The reference is itself a volume object, parsed from the nested member and then attached as an
 * attribute.
 */
#include "LumoCSGenUXVolumeSemanticsObject.h"

#include <new>

#include "JSONStreams.h"
#include "LumoCSGenUXPointSemanticsObject.h"
#include "LumoCSGenUXSemanticsObjectsTypes.h"
#include "LumoCSGenUXSemanticsParser.h"

using Types = LumoCSGenUXSemanticsObjectsTypes;
using Geometry = LumoCSGenUXGeometrySemanticsObject;

LumoCSGenUXVolumeSemanticsObject::LumoCSGenUXVolumeSemanticsObject()
    : LumoCSGenUXGeometrySemanticsObject(Types::VOLUME, 0) {}

LumoCSGenUXVolumeSemanticsObject::~LumoCSGenUXVolumeSemanticsObject() = default;

HRESULT LumoCSGenUXVolumeSemanticsObject::ParseOwnParameters(const JSON::JIStream& stream,
                                                             LumoCSGenUXSemanticsParser& parser) {
  const QORUnicodeString& key = Geometry::Vocabulary.REFERENCE;
  // A reference that is already attached is kept, and the stream then need not contain the key.
  if (!AttributeExists(key)) {
    if (!stream.Exist(key)) return E_FAIL;
    auto* reference = new (std::nothrow) LumoCSGenUXVolumeSemanticsObject();
    if (!reference) return E_FAIL;
    if (FAILED(parser.ParseFreshMember(stream, key, reference)) ||
        FAILED(AddSingleAttribute(key, reference))) {
      // Until it is attached the new object belongs to this method, so a failure of either step
      // has to release it.
      reference->Release();
      return E_FAIL;
    }
  }
  // A volume has no orientation of its own: only its origin moves it.
  return LumoCSGenUXPointSemanticsObject::ParsePointAttribute(parser, stream, Geometry::Vocabulary.ORIGIN,
                                                              *this);
}

// Appends without clearing, so calling it twice on one list leaves the five types in it twice.
HRESULT LumoCSGenUXVolumeSemanticsObject::GetOperationTypes(std::vector<QORUnicodeString>& types) const {
  for (const QORUnicodeString* type :
       {&Types::TRANSLATION, &Types::ROTATION, &Types::TRANSFORMATION, &Types::DIVISION, &Types::OFFSET})
    types.push_back(*type);
  return S_OK;
}
