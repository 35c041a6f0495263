// Turns a feature's semantics JSON into a tree of semantics objects under a
// root, and keeps the variables declared so far so that a value can refer
// only to a variable declared before it. One parser per document.
//
// The attribute readers are what the semantics objects' own Parse calls to
// read their keys; each creates the children and stores them in the object.
// Results: S_OK, S_FALSE (ParseObjects: no candidate key, or no class for
// it) and E_FAIL.
#pragma once

#include <cstdint>
#include <vector>

#include "LumoCSGenUXManipulatorsExport.h"
#include "QORString.h"
#include "QORTypes.h"

namespace JSON {
class JIStream;
}
class LumoCSGenUXBaseSemanticsObject;
class LumoCSGenUXCurveSemanticsObject;
class LumoCSGenUXSurfaceSemanticsObject;
class LumoCSGenUXGeometrySemanticsObject;
class LumoCSGenUXOperationSemanticsObject;
class LumoCSGenUXRootSemanticsObject;
class LumoCSGenUXStructureSemanticsObject;

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXSemanticsParser {
 public:
  LumoCSGenUXSemanticsParser();
  virtual ~LumoCSGenUXSemanticsParser();

  // A root holding operatorName, parsed from stream. On success root gets it
  // with one reference for the caller; on failure root is untouched.
  HRESULT Parse(const QORUnicodeString& operatorName, const JSON::JIStream& stream,
                LumoCSGenUXRootSemanticsObject*& root);

  // E_FAIL when name is declared already.
  HRESULT AddExistingVariableKey(const QORUnicodeString& name);
  // S_OK when names are the declared names, in order.
  HRESULT CheckExistingVariablesAreParsed(const std::vector<QORUnicodeString>& names);
  bool IsVariableParsed(const QORUnicodeString& name) const;

  // An operation of one of types, chosen by which type key the stream
  // holds; out gets the object (one reference) only on S_OK.
  HRESULT ParseSpecificOperation(const JSON::JIStream& stream, std::vector<QORUnicodeString> types,
                                 LumoCSGenUXOperationSemanticsObject*& out);

  // A curve of the kind whose key the stream holds ("polyline", "spline",
  // "isoCurve", "line", "circle", "polygon", "spiral", "conic", "parabola",
  // "ellipse", "hyperbola", in this order). out gets the object (one
  // reference) only on S_OK; S_FALSE when no key is there or its kind has
  // no class.
  HRESULT ParseSpecificCurve(const JSON::JIStream& stream, LumoCSGenUXCurveSemanticsObject*& out);
  // A surface of the kind whose key the stream holds ("sweep", "offset"),
  // as ParseSpecificCurve.
  HRESULT ParseSpecificSurface(const JSON::JIStream& stream, LumoCSGenUXSurfaceSemanticsObject*& out);

  // A geometry of the kind whose key the stream holds: the general kinds,
  // then the curve kinds, then the surface kinds. out gets the object (one
  // reference) only on S_OK; otherwise the surface kinds' result.
  HRESULT ParseSpecificGeometry(const JSON::JIStream& stream, LumoCSGenUXGeometrySemanticsObject*& out);

  // Readers used by the semantics objects. out must be null on entry and
  // gets one reference on success.
  HRESULT InstanciateAndParseSpecificStructure(const JSON::JIStream& stream, const QORUnicodeString& type,
                                               LumoCSGenUXStructureSemanticsObject*& out);
  HRESULT ParseObjects(const JSON::JIStream& stream, std::vector<QORUnicodeString> keys,
                       LumoCSGenUXBaseSemanticsObject*& out);

  // Single readers: S_OK without reading when object has key already;
  // E_FAIL when the stream lacks it or neither form parses.
  HRESULT ParseSingleBooleanAttribute(const JSON::JIStream& stream, const QORUnicodeString& key,
                                      LumoCSGenUXBaseSemanticsObject& object);
  HRESULT ParseSingleNumberAttribute(const JSON::JIStream& stream, const QORUnicodeString& key,
                                     LumoCSGenUXBaseSemanticsObject& object);
  HRESULT ParseSingleVectorAttribute(const JSON::JIStream& stream, const QORUnicodeString& key,
                                     LumoCSGenUXBaseSemanticsObject& object);
  HRESULT ParseSingleMatrixAttribute(const JSON::JIStream& stream, const QORUnicodeString& key,
                                     LumoCSGenUXBaseSemanticsObject& object);
  // A structure value of type; a value that does not parse is stored as a
  // null child with S_OK.
  HRESULT ParseSingleGeometryAttribute(const JSON::JIStream& stream, const QORUnicodeString& key,
                                       LumoCSGenUXBaseSemanticsObject& object, QORUnicodeString type);

  // Array readers: count gets the number of elements read.
  HRESULT ParseArrayBooleanAttribute(const JSON::JIStream& stream, const QORUnicodeString& key,
                                     LumoCSGenUXBaseSemanticsObject& object, uint64_t& count);
  HRESULT ParseArrayNumberAttribute(const JSON::JIStream& stream, const QORUnicodeString& key,
                                    LumoCSGenUXBaseSemanticsObject& object, uint64_t& count);
  HRESULT ParseArrayVectorAttribute(const JSON::JIStream& stream, const QORUnicodeString& key,
                                    LumoCSGenUXBaseSemanticsObject& object, uint64_t& count);
  HRESULT ParseArrayMatrixAttribute(const JSON::JIStream& stream, const QORUnicodeString& key,
                                    LumoCSGenUXBaseSemanticsObject& object, uint64_t& count);
  HRESULT ParseArrayGeometryAttribute(const JSON::JIStream& stream, const QORUnicodeString& key,
                                      LumoCSGenUXBaseSemanticsObject& object, QORUnicodeString type,
                                      uint64_t& count);

 private:
  template <class T>
  HRESULT ParseSingleLiteral(const JSON::JIStream& stream, const QORUnicodeString& key,
                             LumoCSGenUXBaseSemanticsObject& object, const QORUnicodeString& type);
  HRESULT ParseArrayOfObjects(const JSON::JIStream& stream, const QORUnicodeString& key,
                              LumoCSGenUXBaseSemanticsObject& object, const QORUnicodeString& type,
                              bool literalKind, bool literalFallback, uint64_t& count);

  bool variablesConfirmed_ = false;
  std::vector<QORUnicodeString> declaredVariableKeys_;
};
