#include "LumoCSGenUXManipulatorJSON.h"

#include <algorithm>
#include <cstdio>

namespace LumoCSGenUXManipulatorJSON {

JSON::JOStream PointObject(const QORMathPoint& point) {
  JSON::JOStream object;
  object.Add("x", point.GetX());
  object.Add("y", point.GetY());
  object.Add("z", point.GetZ());
  return object;
}

JSON::JOStream PointObject(const QORMathVector& vector) {
  return PointObject(QORMathPoint(vector.GetX(), vector.GetY(), vector.GetZ()));
}

void AddFlag(JSON::JOStream& output, const char* key, unsigned char flag) { output.Add(key, flag != 0); }

std::string NumberText(double value) {
  char buffer[64];
  const int length = std::snprintf(buffer, sizeof buffer, "%g", value);
  std::string text(buffer, length > 0 ? std::min<size_t>(length, sizeof buffer - 1) : 0);
  // A locale with a decimal comma would otherwise leak into the client's text.
  std::replace(text.begin(), text.end(), ',', '.');
  return text;
}

std::string VectorText(const std::vector<double>& values) {
  std::string text = "[";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) text += ',';
    text += NumberText(values[i]);
  }
  return text + "]";
}

std::string MatrixText(const std::vector<std::vector<double>>& rows) {
  std::string text = "[";
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i) text += ',';
    text += VectorText(rows[i]);
  }
  return text + "]";
}

std::vector<std::string> ToText(const std::vector<QORUnicodeString>& names) {
  std::vector<std::string> texts;
  texts.reserve(names.size());
  for (const QORUnicodeString& name : names) texts.push_back(name.str());
  return texts;
}

}  // namespace LumoCSGenUXManipulatorJSON
