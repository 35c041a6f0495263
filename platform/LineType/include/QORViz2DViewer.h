// A 2D viewer widget of the visualization kernel with the representations it
// shows (lists of graphic primitives) and manipulators on them. Mouse
// actions (MoveMouse, Click, DoubleClick, RightClick, ManipulateViewpoint)
// and manipulator picks (Activate, Edit) call the callbacks as the kernel's
// notifications would; the program's own setters do not.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QORDialog.h"
#include "QORLineTypeExport.h"

class QORVizDisplayContext;

struct QORPoint2D {
  float x = 0, y = 0;
  bool operator==(const QORPoint2D& other) const { return x == other.x && y == other.y; }
};

// One drawable item: a text, a line or polyline, point markers, a polygon.
struct QORGraphicPrimitive {
  enum class Kind { Text, Line, Markers, Polygon };
  Kind kind = Kind::Line;
  std::vector<QORPoint2D> points;
  std::string text;      // Text: the characters drawn
  std::string font;      // Text: empty for the default font
  float stretch = 1.0f;  // Text: horizontal scaling
  int colorIndex = 0;
  int lineType = 1;
  // The kernel's graphic attribute record.
  std::array<uint32_t, 2> attribute{0xFD040400u, 255u};
};

// A representation: primitives in drawing order and optional bounds.
class QOR_LINETYPE_API QORCustomRep {
 public:
  std::vector<QORGraphicPrimitive>& Primitives() { return primitives_; }
  const std::vector<QORGraphicPrimitive>& Primitives() const { return primitives_; }
  void SetBounds(float xMin, float xMax, float yMin, float yMax) { bounds_ = {xMin, xMax, yMin, yMax}; }
  const std::array<float, 4>& GetBounds() const { return bounds_; }
  // The representation's own graphic attribute record (drawn over its
  // primitives' records).
  std::array<uint32_t, 2>& Attribute() { return attribute_; }
  const std::array<uint32_t, 2>& Attribute() const { return attribute_; }

 private:
  std::array<uint32_t, 2> attribute_{0, 0};
  std::vector<QORGraphicPrimitive> primitives_;
  std::array<float, 4> bounds_{0, 0, 0, 0};
};

class QOR_LINETYPE_API QORViz2DViewer : public QORDlgObject {
 public:
  QORViz2DViewer(QORDlgObject* parent, const char* name, int width, int height);
  ~QORViz2DViewer() override;
  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }

  // Representations shown (not owned; the caller removes them before
  // deleting them).
  void AddRep(QORCustomRep* rep);
  void RemoveRep(QORCustomRep* rep);
  const std::vector<QORCustomRep*>& GetReps() const { return reps_; }

  // The visible area.
  void SetViewBox(float xMin, float xMax, float yMin, float yMax) { view_ = {xMin, xMax, yMin, yMax}; }
  const std::array<float, 4>& GetViewBox() const { return view_; }
  void Draw() { ++draws_; }
  int GetDrawCount() const { return draws_; }
  void SetCursor(int code) { cursor_ = code; }
  int GetCursor() const { return cursor_; }
  // Display context the viewer draws line types with (not owned; may be null).
  void SetDisplayContext(QORVizDisplayContext* context) { context_ = context; }
  QORVizDisplayContext* GetDisplayContext() const { return context_; }
  // Makes the viewer draw with a display context of its own, made at the
  // first call and kept until the viewer goes; returns it.
  QORVizDisplayContext* CreateOwnDisplayContext();
  // Screen size of a model unit: the product of the viewpoint's scaling,
  // the support factor and the millimetres per support unit.
  double GetScaleProduct() const { return scale_; }

  void SetMoveCallback(std::function<void(float x, float y)> callback) { move_ = std::move(callback); }
  void SetActivateCallback(std::function<void()> callback) { activate_ = std::move(callback); }
  void SetEditCallback(std::function<void()> callback) { edit_ = std::move(callback); }
  void SetContextCallback(std::function<void()> callback) { context_cb_ = std::move(callback); }
  void SetEndManipulationCallback(std::function<void()> callback) { endManip_ = std::move(callback); }

  // User actions.
  void MoveMouse(float x, float y) {
    if (move_) move_(x, y);
  }
  void Click() {
    if (activate_) activate_();
  }
  void DoubleClick() {
    if (edit_) edit_();
  }
  void RightClick() {
    if (context_cb_) context_cb_();
  }
  // The user zooms so that a model unit becomes scaleProduct on screen.
  void ManipulateViewpoint(double scaleProduct) {
    scale_ = scaleProduct;
    if (endManip_) endManip_();
  }

 private:
  int width_, height_;
  std::vector<QORCustomRep*> reps_;
  std::array<float, 4> view_{0, 0, 0, 0};
  int draws_ = 0;
  int cursor_ = 1;
  double scale_ = 1.0;
  QORVizDisplayContext* context_ = nullptr;
  std::unique_ptr<QORVizDisplayContext> ownContext_;
  std::function<void(float, float)> move_;
  std::function<void()> activate_, edit_, context_cb_, endManip_;
};

// A manipulator on a representation (of this viewer or of another 2D
// drawing, not owned): reports the picked primitive's index (its
// sub-element) in the representation.
class QOR_LINETYPE_API QORManipulator {
 public:
  QORManipulator(const char* name, const void* rep) : name_(name ? name : ""), rep_(rep) {}
  const std::string& GetName() const { return name_; }
  const void* GetRep() const { return rep_; }
  void SetActivateCallback(std::function<void(int)> callback) { activate_ = std::move(callback); }
  void SetEditCallback(std::function<void(int)> callback) { edit_ = std::move(callback); }
  void RemoveCallbacks() {
    activate_ = nullptr;
    edit_ = nullptr;
  }
  // The user picks or double-clicks the primitive of that index.
  void Activate(int subElement) {
    if (activate_) activate_(subElement);
  }
  void Edit(int subElement) {
    if (edit_) edit_(subElement);
  }

 private:
  std::string name_;
  const void* rep_;
  std::function<void(int)> activate_, edit_;
};
