// Mathematics points travel in parameter sets under the type name
// "QORMathPoint": a nested set holding the double array "coordinates"
// (x, y, z). The entry is registered when the library loads.
#include <cmath>
#include <cstdio>
#include <new>
#include <typeinfo>
#include <vector>

#include "OvnParameters.h"
#include "QORMathPoint.h"

namespace {

constexpr const char* kPointType = "QORMathPoint";
constexpr const char* kCoordinates = "coordinates";

HRESULT SerializePoint(const void* object, Ovn::Parameters& out) {
  const QORMathPoint& point = *static_cast<const QORMathPoint*>(object);
  return out.WriteDoubleArray(kCoordinates, {point.GetX(), point.GetY(), point.GetZ()});
}

// Null unless "coordinates" holds three finite numbers.
void* UnserializePoint(const Ovn::Parameters& in) {
  std::vector<double> read;
  if (FAILED(in.ReadDoubleArray(kCoordinates, read)) || read.size() != 3) return nullptr;
  for (const double c : read)
    if (!std::isfinite(c)) return nullptr;
  return new (std::nothrow) QORMathPoint(read[0], read[1], read[2]);
}

struct QORMathPointRegistration {
  QORMathPointRegistration() {
    const HRESULT hr = Ovn::Parameters::RegisterSerializer(kPointType, typeid(QORMathPoint), SerializePoint,
                                                           UnserializePoint);
    if (FAILED(hr))
      std::fprintf(stderr, "QORGeometry: registration of %s failed (0x%08X)\n", kPointType,
                   static_cast<unsigned>(hr));
  }
};

const QORMathPointRegistration registration;

}  // namespace
