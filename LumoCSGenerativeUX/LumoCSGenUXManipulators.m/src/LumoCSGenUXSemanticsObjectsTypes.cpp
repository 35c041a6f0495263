/*
 * Defines the type names of the semantics objects and derives class names from them. The same
 * strings serve as JSON keys, as in the parser's lists of curve and surface types, and as input to
 * ClassName, whose result is used to create the object. Changing the spelling of one therefore
 * changes both which JSON is accepted and which class is looked up.
 */
#include "LumoCSGenUXSemanticsObjectsTypes.h"

#include <cctype>

const QORUnicodeString LumoCSGenUXSemanticsObjectsTypes::ROOT("root");
const QORUnicodeString LumoCSGenUXSemanticsObjectsTypes::LABELED("labeled");
const QORUnicodeString LumoCSGenUXSemanticsObjectsTypes::STRUCTURE("structure");
const QORUnicodeString LumoCSGenUXSemanticsObjectsTypes::GEOMETRY("geometry");
const QORUnicodeString LumoCSGenUXSemanticsObjectsTypes::SURFACE("surface");
const QORUnicodeString LumoCSGenUXSemanticsObjectsTypes::ROTATION("rotation");
const QORUnicodeString LumoCSGenUXSemanticsObjectsTypes::POINT("point");
const QORUnicodeString LumoCSGenUXSemanticsObjectsTypes::ANGLE("angle");
const QORUnicodeString LumoCSGenUXSemanticsObjectsTypes::LINE("line");
const QORUnicodeString LumoCSGenUXSemanticsObjectsTypes::AXIS("axis");
const QORUnicodeString LumoCSGenUXSemanticsObjectsTypes::PROJECTION("projection");
const QORUnicodeString LumoCSGenUXSemanticsObjectsTypes::BOOLEAN("boolean");
const QORUnicodeString LumoCSGenUXSemanticsObjectsTypes::NUMBER("number");
const QORUnicodeString LumoCSGenUXSemanticsObjectsTypes::EXTRACTION("extraction");
const QORUnicodeString LumoCSGenUXSemanticsObjectsTypes::TRANSLATION("translation");
// Names of several words must keep their inner capitals, since ClassName raises the first letter
// and copies the rest: "normalTo" gives "NormalTo", while "normalto" would name another class.
const QORUnicodeString LumoCSGenUXSemanticsObjectsTypes::NORMAL_TO("normalTo");
const QORUnicodeString LumoCSGenUXSemanticsObjectsTypes::TANGENT_TO("tangentTo");
const QORUnicodeString LumoCSGenUXSemanticsObjectsTypes::DIRECTION_OF("directionOf");
const QORUnicodeString LumoCSGenUXSemanticsObjectsTypes::CURVE("curve");
const QORUnicodeString LumoCSGenUXSemanticsObjectsTypes::CIRCLE("circle");
const QORUnicodeString LumoCSGenUXSemanticsObjectsTypes::CONIC("conic");
const QORUnicodeString LumoCSGenUXSemanticsObjectsTypes::VECTOR("vector");
const QORUnicodeString LumoCSGenUXSemanticsObjectsTypes::PLANE("plane");
const QORUnicodeString LumoCSGenUXSemanticsObjectsTypes::CROSS_PRODUCT("crossProduct");
const QORUnicodeString LumoCSGenUXSemanticsObjectsTypes::POLYGON("polygon");
const QORUnicodeString LumoCSGenUXSemanticsObjectsTypes::TRANSFORMATION("transformation");
const QORUnicodeString LumoCSGenUXSemanticsObjectsTypes::SWEEP("sweep");
const QORUnicodeString LumoCSGenUXSemanticsObjectsTypes::OFFSET("offset");
const QORUnicodeString LumoCSGenUXSemanticsObjectsTypes::MATRIX("matrix");
const QORUnicodeString LumoCSGenUXSemanticsObjectsTypes::DIVISION("division");
const QORUnicodeString LumoCSGenUXSemanticsObjectsTypes::SPIRAL("spiral");
const QORUnicodeString LumoCSGenUXSemanticsObjectsTypes::VOLUME("volume");
const QORUnicodeString LumoCSGenUXSemanticsObjectsTypes::SPLINE("spline");
const QORUnicodeString LumoCSGenUXSemanticsObjectsTypes::POLYLINE("polyline");
const QORUnicodeString LumoCSGenUXSemanticsObjectsTypes::ISO_CURVE("isoCurve");
const QORUnicodeString LumoCSGenUXSemanticsObjectsTypes::ELLIPSE("ellipse");
const QORUnicodeString LumoCSGenUXSemanticsObjectsTypes::PARABOLA("parabola");
const QORUnicodeString LumoCSGenUXSemanticsObjectsTypes::HYPERBOLA("hyperbola");

// Puts the type between a fixed prefix and suffix: "crossProduct" with "SemanticsObject" gives
// "LumoCSGenUXCrossProductSemanticsObject". An empty type gives an empty name, which the parser's
// CreateByType takes as no class.
QORUnicodeString LumoCSGenUXSemanticsObjectsTypes::ClassName(const QORUnicodeString& type,
                                                             const char* suffix) {
  if (type.IsEmpty()) return {};
  std::string name = "LumoCSGenUX";
  name += type.str();
  // The prefix has 11 characters, so index 11 is the first letter of the type; a prefix of another
  // length needs another index. The cast to unsigned char is needed because toupper is undefined
  // for negative char values.
  name[11] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[11])));
  name += suffix;
  return QORUnicodeString(std::move(name));
}
