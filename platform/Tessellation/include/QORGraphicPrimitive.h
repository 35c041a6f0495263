// Graphic primitives of tessellated representations. A face primitive holds
// its vertices and normals (three floats each), its triangles, strips and
// fans as vertex indices, and texture coordinates once some are written.
// Representations count how many of them aggregate a primitive.
#pragma once

#include <array>
#include <vector>

#include "QORBaseUnknown.h"
#include "QORTessellationExport.h"

class QOR_TESS_API QORGraphicPrimitive : public QORBaseUnknown {
 public:
  // How many representations hold this primitive.
  int GetAggregationCount() const { return aggregations_; }

 protected:
  ~QORGraphicPrimitive() override;

 private:
  friend class QOR3DCustomRep;
  int aggregations_ = 0;
};

class QOR_TESS_API QOR3DFaceGP : public QORGraphicPrimitive {
 public:
  // vertices and normals: three floats per vertex (normals may be empty for a
  // planar face); triangles: three vertex indices each.
  QOR3DFaceGP(std::vector<float> vertices, std::vector<float> normals, std::vector<int> triangles);

  // Strips and fans: vertex indices, at least three each to make triangles.
  void AddStrip(std::vector<int> strip) { strips_.push_back(std::move(strip)); }
  void AddFan(std::vector<int> fan) { fans_.push_back(std::move(fan)); }

  const std::vector<float>& GetVertices() const { return vertices_; }
  const std::vector<float>& GetNormals() const { return normals_; }
  const std::vector<int>& GetTriangles() const { return triangles_; }
  const std::vector<std::vector<int>>& GetStrips() const { return strips_; }
  const std::vector<std::vector<int>>& GetFans() const { return fans_; }

  // Texture coordinates as written: dimension floats per vertex (empty and 0
  // until written).
  const std::vector<float>& GetTextureCoordinates() const { return texture_; }
  int GetTextureDimension() const { return textureDimension_; }

  // A face whose vertex buffer sits in shared, read-only storage cannot take
  // texture coordinates until the buffer is made editable.
  void SetVertexBufferReadOnly(bool readOnly) { readOnly_ = readOnly; }
  bool IsVertexBufferReadOnly() const { return readOnly_; }

  // A new face with the same geometry and an editable buffer, carrying one
  // reference for the caller; null when memory runs out.
  virtual QOR3DFaceGP* Duplicate() const;

 protected:
  ~QOR3DFaceGP() override;
  // Gives copy the strips, fans and texture coordinates of this face.
  void CopyExtrasTo(QOR3DFaceGP& copy) const;

 private:
  friend class QOR3DFaceGPEditHelper;
  std::vector<float> vertices_;
  std::vector<float> normals_;
  std::vector<int> triangles_;
  std::vector<std::vector<int>> strips_;
  std::vector<std::vector<int>> fans_;
  std::vector<float> texture_;
  int textureDimension_ = 0;
  bool readOnly_ = false;
};

// A flat face: one normal for all its vertices.
class QOR_TESS_API QOR3DPlanarFaceGP : public QOR3DFaceGP {
 public:
  QOR3DPlanarFaceGP(std::vector<float> vertices, std::vector<int> triangles,
                    const std::array<float, 3>& normal);
  const std::array<float, 3>& GetNormal() const { return normal_; }
  QOR3DFaceGP* Duplicate() const override;

 protected:
  ~QOR3DPlanarFaceGP() override;

 private:
  std::array<float, 3> normal_;
};
