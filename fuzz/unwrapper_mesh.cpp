// Fuzz target of the mesh unwrapper: the bytes are decoded into up to four
// faces (vertices as raw floats, NaN and infinities included; triangles,
// strips and fans as indices, some out of range) in one representation,
// which is unwrapped with a spacing and precision taken from the bytes
// (spacings that are no number, infinite or huge, and precisions finer than
// a float holds, among them). The unwrap must end; a spacing that is not
// finite must be refused; when it succeeds (a layout that never fitted
// included), every texture coordinate is finite.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "QOR3DRep.h"
#include "QORGraphicPrimitive.h"
#include "QORVisRepUnwrapper.h"

namespace {

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint16_t U16() { return uint16_t(Byte() | Byte() << 8); }
  float Float() {
    uint8_t raw[4] = {Byte(), Byte(), Byte(), Byte()};
    float value;
    std::memcpy(&value, raw, sizeof value);
    return value;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

constexpr int kMaxVertices = 256;
constexpr int kMaxIndices = 3 * 512;

// Reads an index: mostly within the vertices, sometimes just past them.
int Index(Reader& in, int vertices) { return int(in.Byte()) % (vertices + 2); }

QOR3DFaceGP* ReadFace(Reader& in) {
  const uint8_t kind = in.Byte();
  const int vertices = 1 + in.Byte() % kMaxVertices;
  std::vector<float> v, n;
  for (int i = 0; i < 3 * vertices && !in.empty(); ++i) v.push_back(in.Float());
  while (v.size() % 3) v.push_back(0);
  const int count = int(v.size() / 3);
  if (kind & 1)
    for (int i = 0; i < count; ++i) n.insert(n.end(), {0, 0, 1});
  std::vector<int> triangles;
  const int indices = 3 * (in.U16() % (kMaxIndices / 3));
  for (int i = 0; i < indices && !in.empty(); ++i) triangles.push_back(Index(in, count));
  triangles.resize(triangles.size() - triangles.size() % 3);
  QOR3DFaceGP* face = (kind & 2) ? new QOR3DPlanarFaceGP(v, triangles, {in.Float(), in.Float(), in.Float()})
                                 : new QOR3DFaceGP(v, n, triangles);
  if (kind & 4) {
    std::vector<int> strip;
    for (int i = in.Byte() % 16; i > 0; --i) strip.push_back(Index(in, count));
    face->AddStrip(strip);
  }
  if (kind & 8) {
    std::vector<int> fan;
    for (int i = in.Byte() % 16; i > 0; --i) fan.push_back(Index(in, count));
    face->AddFan(fan);
  }
  return face;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in(data, size);
  static const float kSpacings[] = {0, 0.5f, 1, 1.5f, 2, 2.5f, 3, 3.5f, NAN, INFINITY, 1e30f, 1e9f};
  const float spacing = kSpacings[in.Byte() % (sizeof kSpacings / sizeof kSpacings[0])];
  const uint8_t precisionByte = in.Byte();
  const float precision = precisionByte & 2 ? 1e-30f : precisionByte & 1 ? 0.01f : 0.5f;
  const int faces = 1 + in.Byte() % 4;
  auto* rep = new QOR3DCustomRep;
  std::vector<QOR3DFaceGP*> held;
  for (int f = 0; f < faces && !in.empty(); ++f) {
    QOR3DFaceGP* face = ReadFace(in);
    rep->AddGP(face);
    held.push_back(face);
  }
  QORVisRepUnwrapper unwrapper;
  const HRESULT hr = unwrapper.Unwrap({rep}, spacing, precision);
  if (!std::isfinite(spacing) && hr != E_INVALIDARG) __builtin_trap();
  if (SUCCEEDED(hr)) {
    for (QOR3DFaceGP* face : held)
      for (float c : face->GetTextureCoordinates())
        if (!std::isfinite(c)) __builtin_trap();
  }
  for (QOR3DFaceGP* face : held) face->Release();
  rep->Release();
  return 0;
}
