// The type names of the semantics kinds, as the semantics JSON writes them
// and as class names are made from them ("crossProduct" gives
// LumoCSGenUXCrossProductSemanticsObject).
#pragma once

#include "LumoCSGenUXManipulatorsExport.h"
#include "QORString.h"

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXSemanticsObjectsTypes {
 public:
  static const QORUnicodeString ROOT;
  static const QORUnicodeString LABELED;
  static const QORUnicodeString STRUCTURE;
  static const QORUnicodeString GEOMETRY;
  static const QORUnicodeString SURFACE;
  static const QORUnicodeString ROTATION;
  static const QORUnicodeString POINT;
  static const QORUnicodeString ANGLE;
  static const QORUnicodeString LINE;
  static const QORUnicodeString AXIS;
  static const QORUnicodeString PROJECTION;
  static const QORUnicodeString BOOLEAN;
  static const QORUnicodeString NUMBER;
  static const QORUnicodeString EXTRACTION;
  static const QORUnicodeString TRANSLATION;
  static const QORUnicodeString NORMAL_TO;
  static const QORUnicodeString TANGENT_TO;
  static const QORUnicodeString DIRECTION_OF;
  static const QORUnicodeString CURVE;
  static const QORUnicodeString CIRCLE;
  static const QORUnicodeString CONIC;
  static const QORUnicodeString VECTOR;
  static const QORUnicodeString PLANE;
  static const QORUnicodeString CROSS_PRODUCT;
  static const QORUnicodeString POLYGON;
  static const QORUnicodeString TRANSFORMATION;
  static const QORUnicodeString SWEEP;
  static const QORUnicodeString OFFSET;
  static const QORUnicodeString MATRIX;
  static const QORUnicodeString DIVISION;
  static const QORUnicodeString SPIRAL;
  static const QORUnicodeString VOLUME;
  static const QORUnicodeString SPLINE;
  static const QORUnicodeString POLYLINE;
  static const QORUnicodeString ISO_CURVE;
  static const QORUnicodeString ELLIPSE;
  static const QORUnicodeString PARABOLA;
  static const QORUnicodeString HYPERBOLA;

  // "LumoCSGenUX" + type with its first letter in upper case + suffix
  // ("SemanticsObject" or "SemanticsProcessor"); empty for an empty type.
  static QORUnicodeString ClassName(const QORUnicodeString& type, const char* suffix);

 private:
  LumoCSGenUXSemanticsObjectsTypes() = delete;
};
