// Small tessellated faces and representations for the unwrapper's tests.
#pragma once

#include <array>
#include <cmath>
#include <vector>

#include "QOR3DRep.h"
#include "QORGraphicPrimitive.h"

namespace qorunwraptest {

// Owns one reference on a component.
template <class T>
class Ref {
 public:
  explicit Ref(T* p = nullptr) : p_(p) {}
  ~Ref() {
    if (p_) p_->Release();
  }
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  T* get() const { return p_; }
  T* operator->() const { return p_; }

 private:
  T* p_;
};

using V3 = std::array<float, 3>;

// A planar rectangle from corner along a and b: four vertices, two triangles.
inline QOR3DPlanarFaceGP* MakeQuad(const V3& corner, const V3& a, const V3& b, const V3& normal) {
  std::vector<float> v;
  for (const V3& p : {corner, V3{corner[0] + a[0], corner[1] + a[1], corner[2] + a[2]},
                      V3{corner[0] + a[0] + b[0], corner[1] + a[1] + b[1], corner[2] + a[2] + b[2]},
                      V3{corner[0] + b[0], corner[1] + b[1], corner[2] + b[2]}})
    v.insert(v.end(), p.begin(), p.end());
  return new QOR3DPlanarFaceGP(v, {0, 1, 2, 0, 2, 3}, normal);
}

// The six faces of a cube of side s, each with vertices of its own.
inline std::vector<QOR3DPlanarFaceGP*> MakeCubeFaces(float s) {
  return {MakeQuad({0, 0, 0}, {0, s, 0}, {s, 0, 0}, {0, 0, -1}),
          MakeQuad({0, 0, s}, {s, 0, 0}, {0, s, 0}, {0, 0, 1}),
          MakeQuad({0, 0, 0}, {s, 0, 0}, {0, 0, s}, {0, -1, 0}),
          MakeQuad({0, s, 0}, {0, 0, s}, {s, 0, 0}, {0, 1, 0}),
          MakeQuad({0, 0, 0}, {0, 0, s}, {0, s, 0}, {-1, 0, 0}),
          MakeQuad({s, 0, 0}, {0, s, 0}, {0, 0, s}, {1, 0, 0})};
}

// The six faces of a box of sides a, b and c, each with vertices of its own.
inline std::vector<QOR3DPlanarFaceGP*> MakeBoxFaces(float a, float b, float c) {
  return {MakeQuad({0, 0, 0}, {0, b, 0}, {a, 0, 0}, {0, 0, -1}),
          MakeQuad({0, 0, c}, {a, 0, 0}, {0, b, 0}, {0, 0, 1}),
          MakeQuad({0, 0, 0}, {a, 0, 0}, {0, 0, c}, {0, -1, 0}),
          MakeQuad({0, b, 0}, {0, 0, c}, {a, 0, 0}, {0, 1, 0}),
          MakeQuad({0, 0, 0}, {0, 0, c}, {0, b, 0}, {-1, 0, 0}),
          MakeQuad({a, 0, 0}, {0, b, 0}, {0, 0, c}, {1, 0, 0})};
}

// A surfacic representation of the given faces (the caller's references are
// handed over).
template <class Face>
inline QORSurfacicRep* MakeSurfacicRep(const std::vector<Face*>& faces, int editMode = 0) {
  auto* rep = new QORSurfacicRep;
  for (Face* face : faces) {
    rep->AddGP(face);
    if (face) face->Release();
  }
  rep->SetEditMode(editMode);
  return rep;
}

// A quarter of a cylinder of radius r and height h around z, in segments by
// rows quads, with outward vertex normals.
inline QOR3DFaceGP* MakeCylinderPatch(float r, float h, int segments, int rows) {
  std::vector<float> v, n;
  std::vector<int> t;
  const double quarter = std::acos(-1.0) / 2;
  for (int j = 0; j <= rows; ++j)
    for (int i = 0; i <= segments; ++i) {
      const double a = quarter * i / segments;
      v.insert(v.end(),
               {static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a)), h * j / rows});
      n.insert(n.end(), {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)), 0.0f});
    }
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < segments; ++i) {
      const int k = j * (segments + 1) + i;
      t.insert(t.end(), {k, k + 1, k + segments + 2, k, k + segments + 2, k + segments + 1});
    }
  return new QOR3DFaceGP(v, n, t);
}

// The 33 faces of a machined part: a block of 80 x 50 x 30 with a stepped
// pocket, two drilled holes (four quarter cylinders each), chamfered top
// edges and a slot in one side.
inline std::vector<QOR3DFaceGP*> MakeMachinedPartFaces() {
  std::vector<QOR3DFaceGP*> faces;
  auto quad = [&](const V3& corner, const V3& a, const V3& b, const V3& normal) {
    faces.push_back(MakeQuad(corner, a, b, normal));
  };
  // The block's bottom and sides.
  quad({0, 0, 0}, {0, 50, 0}, {80, 0, 0}, {0, 0, -1});
  quad({0, 0, 0}, {80, 0, 0}, {0, 0, 30}, {0, -1, 0});
  quad({0, 50, 0}, {0, 0, 30}, {80, 0, 0}, {0, 1, 0});
  quad({0, 0, 0}, {0, 0, 30}, {0, 50, 0}, {-1, 0, 0});
  quad({80, 0, 0}, {0, 50, 0}, {0, 0, 30}, {1, 0, 0});
  // The top around the pocket.
  quad({0, 0, 30}, {80, 0, 0}, {0, 10, 0}, {0, 0, 1});
  quad({0, 40, 30}, {80, 0, 0}, {0, 10, 0}, {0, 0, 1});
  quad({0, 10, 30}, {15, 0, 0}, {0, 30, 0}, {0, 0, 1});
  quad({65, 10, 30}, {15, 0, 0}, {0, 30, 0}, {0, 0, 1});
  // The pocket: walls, floor, and a step on one side with its riser.
  quad({15, 10, 18}, {50, 0, 0}, {0, 0, 12}, {0, 1, 0});
  quad({15, 40, 18}, {0, 0, 12}, {50, 0, 0}, {0, -1, 0});
  quad({15, 10, 18}, {0, 0, 12}, {0, 30, 0}, {1, 0, 0});
  quad({65, 10, 18}, {0, 30, 0}, {0, 0, 12}, {-1, 0, 0});
  quad({15, 10, 18}, {30, 0, 0}, {0, 30, 0}, {0, 0, 1});
  quad({45, 10, 24}, {20, 0, 0}, {0, 30, 0}, {0, 0, 1});
  quad({45, 10, 18}, {0, 30, 0}, {0, 0, 6}, {-1, 0, 0});
  // Two holes through the pocket's floor.
  for (int hole = 0; hole < 2; ++hole)
    for (int quarter = 0; quarter < 4; ++quarter) faces.push_back(MakeCylinderPatch(5, 18, 6, 2));
  // Chamfers along the top edges.
  quad({0, 0, 27}, {80, 0, 0}, {0, 3, 3}, {0, -0.7071f, 0.7071f});
  quad({0, 47, 30}, {80, 0, 0}, {0, 3, -3}, {0, 0.7071f, 0.7071f});
  quad({0, 0, 27}, {0, 50, 0}, {3, 0, 3}, {-0.7071f, 0, 0.7071f});
  quad({77, 0, 30}, {0, 50, 0}, {3, 0, -3}, {0.7071f, 0, 0.7071f});
  // A slot in the front side: two walls, its floor and two ends.
  quad({20, 0, 10}, {40, 0, 0}, {0, 5, 0}, {0, 0, 1});
  quad({20, 0, 18}, {0, 5, 0}, {40, 0, 0}, {0, 0, -1});
  quad({20, 5, 10}, {40, 0, 0}, {0, 0, 8}, {0, -1, 0});
  quad({20, 0, 10}, {0, 5, 0}, {0, 0, 8}, {1, 0, 0});
  quad({60, 0, 10}, {0, 0, 8}, {0, 5, 0}, {-1, 0, 0});
  return faces;
}

// Texture coordinates (s, t) of a face's vertex.
inline std::array<float, 2> TexCoord(const QOR3DFaceGP& face, int vertex) {
  const int d = face.GetTextureDimension();
  return {face.GetTextureCoordinates()[d * vertex], face.GetTextureCoordinates()[d * vertex + 1]};
}

inline double Distance3(const QOR3DFaceGP& face, int a, int b) {
  const auto& v = face.GetVertices();
  double sum = 0;
  for (int k = 0; k < 3; ++k) sum += (v[3 * a + k] - v[3 * b + k]) * (v[3 * a + k] - v[3 * b + k]);
  return std::sqrt(sum);
}

}  // namespace qorunwraptest
