// Viewpoints of a rendering support. A 3D viewpoint looks at the scene from
// a placement (origin, sight and up directions); the main one is what the
// support shows. A 2D viewpoint holds flat rectangles drawn over the 3D view
// in pixel coordinates.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "QORBaseUnknown.h"
#include "QORVisualizationExport.h"

QOR_VIS_API extern const IID IID_QORViewpoint;

using QORVisVector = std::array<float, 3>;
using QORVisColor = std::array<uint8_t, 3>;

class QOR_VIS_API QORViewpoint : public QORBaseUnknown {
 protected:
  ~QORViewpoint() override;
  void* QueryOwnInterface(const IID& iid) override;
};

class QOR_VIS_API QOR3DViewpoint : public QORViewpoint {
 public:
  explicit QOR3DViewpoint(bool main = true);

  bool IsMain3DViewpoint() const { return main_; }

  // Placement changes are bracketed: StartModification, the setters, then
  // EndModification (notify non-zero tells the views to redraw).
  void StartModification();
  void EndModification(int notify);
  bool IsBeingModified() const { return modifying_; }
  int GetModificationCount() const { return modifications_; }

  const QORVisVector& GetOrigin() const { return origin_; }
  const QORVisVector& GetSightDirection() const { return sight_; }
  const QORVisVector& GetUpDirection() const { return up_; }
  void SetOrigin(const QORVisVector& v) { origin_ = v; }
  void SetSightDirection(const QORVisVector& v) { sight_ = v; }
  void SetUpDirection(const QORVisVector& v) { up_ = v; }

  // Distance at which the ray tracer focuses.
  float GetFocusDistance() const { return focus_; }
  void SetFocusDistance(float d) { focus_ = d; }

  const QORVisColor& GetBackground() const { return background_; }
  void SetBackground(const QORVisColor& c) { background_ = c; }

  // Gravity of navigation (0 off, 2 on) and the direction it pulls along.
  int GetGravity() const { return gravity_; }
  void SetGravity(int gravity) { gravity_ = gravity; }
  const QORVisVector& GetGravityDirection() const { return gravityDirection_; }
  void SetGravityDirection(const QORVisVector& v) { gravityDirection_ = v; }

 protected:
  ~QOR3DViewpoint() override;

 private:
  bool main_;
  bool modifying_ = false;
  int modifications_ = 0;
  QORVisVector origin_{0, 0, 0};
  QORVisVector sight_{1, 0, 0};
  QORVisVector up_{0, 0, 1};
  float focus_ = 1000.0f;
  QORVisColor background_{40, 80, 120};
  int gravity_ = 0;
  QORVisVector gravityDirection_{0, 0, 1};
};

class QOR_VIS_API QOR2DViewpoint : public QORViewpoint {
 public:
  struct Rectangle {
    int x, y, width, height;
    QORVisColor color;
  };
  QOR2DViewpoint() = default;
  void AddRectangle(const Rectangle& r) { rectangles_.push_back(r); }
  const std::vector<Rectangle>& GetRectangles() const { return rectangles_; }

 protected:
  ~QOR2DViewpoint() override;

 private:
  std::vector<Rectangle> rectangles_;
};
