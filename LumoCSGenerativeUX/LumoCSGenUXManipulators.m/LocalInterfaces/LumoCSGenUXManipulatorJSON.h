// The value forms of the manipulators: point objects, flags, the number,
// vector and matrix texts of their JSON, and the 8-bit texts of their
// results. Internal to the library.
#pragma once

#include <string>
#include <vector>

#include "JSONStreams.h"
#include "QORMathPoint.h"
#include "QORMathVector.h"
#include "QORString.h"

namespace LumoCSGenUXManipulatorJSON {

// {"x": .., "y": .., "z": ..}; directions are written the same way.
JSON::JOStream PointObject(const QORMathPoint& point);
JSON::JOStream PointObject(const QORMathVector& vector);
// A flag byte as a JSON boolean: true for any non-zero byte.
void AddFlag(JSON::JOStream& output, const char* key, unsigned char flag);

// The double as "%g" formats it, with a point as decimal separator whatever
// the process locale.
std::string NumberText(double value);
// "[" number texts joined by "," "]"; "[]" when empty.
std::string VectorText(const std::vector<double>& values);
// "[" vector texts of the rows joined by "," "]"; "[]" when empty.
std::string MatrixText(const std::vector<std::vector<double>>& rows);

// The names as 8-bit texts, in order.
std::vector<std::string> ToText(const std::vector<QORUnicodeString>& names);

}  // namespace LumoCSGenUXManipulatorJSON
