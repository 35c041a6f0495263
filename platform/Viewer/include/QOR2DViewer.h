// The small 2D viewer of the visualization kernel that dialogs, option
// frames and styled controls embed as a preview, with what it shows:
// representations (lists of 2D graphic primitives with their graphic
// attributes and display modes) and manipulators on them. Mouse actions
// (MoveMouse, Click, DoubleClick, RightClick, ManipulateViewpoint) and
// manipulator picks (Activate, Edit) call the callbacks as the kernel's
// notifications would; the program's own setters do not.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QORBaseUnknown.h"
#include "QORDialog.h"
#include "QORViewer.h"
#include "QORViewerExport.h"

class QORVizDisplayContext;

struct QORPoint2D {
  float x = 0, y = 0;
  bool operator==(const QORPoint2D& other) const { return x == other.x && y == other.y; }
};

// The kernel's graphic attribute record: two 32-bit words; the highest byte
// of the first is the colour index, its lowest bit the kernel's highlight
// flag, bits 8 to 13 the line type.
struct QORGraphicAttributes {
  uint32_t word0 = 0;
  uint32_t word1 = 0;
  int GetColorIndex() const { return static_cast<int>(word0 >> 24); }
  void SetColorIndex(int index) {
    word0 = (word0 & 0x00FFFFFFu) | (static_cast<uint32_t>(index & 0xFF) << 24);
  }
  uint32_t& operator[](size_t i) { return i == 0 ? word0 : word1; }
  uint32_t operator[](size_t i) const { return i == 0 ? word0 : word1; }
  bool operator==(const QORGraphicAttributes&) const = default;
};

// One drawable item: a text, a line or polyline, point markers, a polygon.
// Lines made from the kernel's point arrays keep the kernel's two drawing
// arguments: kind (1 a line, 4 a line drawn in its line type) and closure
// (2 closes the outline, 0 draws separate segments of two points, 1 an open
// polyline).
class QOR_VIEWER_API QOR2DLineGP {
 public:
  enum class Kind { Text, Line, Markers, Polygon };

  QOR2DLineGP() = default;
  // points holds 2 * count floats (x, y pairs); count below 1 or null
  // points give none.
  QOR2DLineGP(const float* points, int count, int kind, int closure);

  int GetPointCount() const { return static_cast<int>(points.size()); }
  int GetCount() const { return GetPointCount(); }
  std::array<float, 2> GetPoint(int index) const {
    const QORPoint2D& p = points.at(static_cast<size_t>(index));
    return {p.x, p.y};
  }
  // The points as the kernel's array: x, y pairs.
  std::vector<float> GetPoints() const;
  int GetKind() const { return drawKind; }
  int GetClosure() const { return closure; }
  const std::string& GetText() const { return text; }

  Kind kind = Kind::Line;
  std::vector<QORPoint2D> points;
  std::string text;      // Text: the characters drawn
  std::string font;      // Text: empty for the default font
  float stretch = 1.0f;  // Text: horizontal scaling
  int colorIndex = 0;
  int lineType = 1;
  int drawKind = 1;
  int closure = 0;
  QORGraphicAttributes attribute{0xFD040400u, 255u};
};

// A representation: primitives in drawing order, the box it declares and
// its display modes. Pointers to its primitives stay valid until its list
// next changes.
class QOR_VIEWER_API QOR2DRep {
 public:
  QOR2DRep() = default;
  virtual ~QOR2DRep();

  std::vector<QOR2DLineGP>& Primitives() { return primitives_; }
  const std::vector<QOR2DLineGP>& Primitives() const { return primitives_; }
  // Adds the primitive drawn with attributes; the stored primitive.
  QOR2DLineGP* AddGP(QOR2DLineGP primitive, const QORGraphicAttributes& attributes);
  // False when the representation does not hold that primitive.
  bool RemoveGP(const QOR2DLineGP* primitive);
  int GetGPCount() const { return static_cast<int>(primitives_.size()); }
  bool IsEmpty() const { return primitives_.empty(); }
  QOR2DLineGP* GetGP(int index) { return &primitives_.at(static_cast<size_t>(index)); }
  const QOR2DLineGP* GetGP(int index) const { return &primitives_.at(static_cast<size_t>(index)); }
  QORGraphicAttributes& GetAttributes(int index) { return GetGP(index)->attribute; }
  const QORGraphicAttributes& GetAttributes(int index) const { return GetGP(index)->attribute; }

  // The box the representation declares (xmin, xmax, ymin, ymax); all 0
  // until set.
  void SetBoundingBox(float xMin, float xMax, float yMin, float yMax) { box_ = {xMin, xMax, yMin, yMax}; }
  const std::array<float, 4>& GetBoundingBox() const { return box_; }
  // The representation's own graphic attribute record (drawn over its
  // primitives' records).
  QORGraphicAttributes& Attribute() { return attribute_; }
  const QORGraphicAttributes& Attribute() const { return attribute_; }

  void SetSelected(bool on) { selected_ = on; }
  bool IsSelected() const { return selected_; }
  void SetLowIntensity(bool on) { lowIntensity_ = on; }
  bool IsLowIntensity() const { return lowIntensity_; }
  void SetColor(int red, int green, int blue, int alpha);
  void GetColor(int& red, int& green, int& blue, int& alpha) const;
  void SetLineType(int type) { lineType_ = type; }
  int GetLineType() const { return lineType_; }
  void SetInheritanceMode(int mode) { inheritance_ = mode; }
  int GetInheritanceMode() const { return inheritance_; }

 private:
  std::vector<QOR2DLineGP> primitives_;
  std::array<float, 4> box_{0, 0, 0, 0};
  QORGraphicAttributes attribute_{0, 0};
  bool selected_ = false, lowIntensity_ = false;
  int rgba_[4] = {255, 255, 255, 255};
  int lineType_ = 1;
  int inheritance_ = 0;
};

// A representation shared by reference count, as the styled controls hold
// theirs.
class QOR_VIEWER_API QOR2DCustomRep : public QORBaseUnknown, public QOR2DRep {
 public:
  // A new empty representation with one reference for the caller.
  static QOR2DCustomRep* CreateRep();

 protected:
  ~QOR2DCustomRep() override;

 private:
  QOR2DCustomRep() = default;
};

class QOR_VIEWER_API QOR2DViewer : public QORDlgObject {
 public:
  // parent null makes a viewer that its creator deletes (as a styled
  // control does with its hidden viewer).
  QOR2DViewer(QORDlgObject* parent, const char* name, int style, int width, int height);
  ~QOR2DViewer() override;

  void SetSize(int width, int height) {
    width_ = width;
    height_ = height;
  }
  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  std::array<int, 2> GetSize() const { return {width_, height_}; }

  // Representations shown (not owned; the owner removes them before
  // deleting them); furtive ones are drawn over the others. A null
  // representation or one already shown is ignored.
  void AddRep(QOR2DRep* rep);
  void AddFurtiveRep(QOR2DRep* rep);
  // False when the viewer does not show it.
  bool RemoveRep(QOR2DRep* rep);
  const std::vector<QOR2DRep*>& GetReps() const { return reps_; }
  const std::vector<QOR2DRep*>& GetFurtiveReps() const { return furtive_; }

  // The visible area (xmin, xmax, ymin, ymax).
  void SetViewBox(float xMin, float xMax, float yMin, float yMax) { view_ = {xMin, xMax, yMin, yMax}; }
  const std::array<float, 4>& GetViewBox() const { return view_; }
  // Fits the visible area to the points of the representations shown; all
  // 0 when they hold none.
  void Reframe();
  int GetReframeCount() const { return reframes_; }

  // Components 0 to 1.
  void SetBackgroundColor(float red, float green, float blue) { background_ = {red, green, blue}; }
  const std::array<float, 3>& GetBackgroundColor() const { return background_; }
  void SetGraduatedBackground(bool on) { graduated_ = on; }
  bool IsGraduatedBackground() const { return graduated_; }
  QORColorMap* GetColorMap() { return &colorMap_; }
  void Draw() { ++draws_; }
  int GetDrawCount() const { return draws_; }
  void SetCursor(int code) { cursor_ = code; }
  int GetCursor() const { return cursor_; }

  // Display context the viewer draws line types with (not owned; may be null).
  void SetDisplayContext(QORVizDisplayContext* context) { context_ = context; }
  QORVizDisplayContext* GetDisplayContext() const { return context_; }
  // A display context the viewer keeps until it goes, and draws with.
  void AdoptDisplayContext(std::shared_ptr<QORVizDisplayContext> context);
  QORVizDisplayContext* GetOwnDisplayContext() const { return ownContext_.get(); }
  // Screen size of a model unit: the product of the viewpoint's scaling,
  // the support factor and the millimetres per support unit.
  double GetScaleProduct() const { return scale_; }

  void SetMoveCallback(std::function<void(float x, float y)> callback) { move_ = std::move(callback); }
  void SetActivateCallback(std::function<void()> callback) { activate_ = std::move(callback); }
  void SetEditCallback(std::function<void()> callback) { edit_ = std::move(callback); }
  void SetContextCallback(std::function<void()> callback) { contextCb_ = std::move(callback); }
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
    if (contextCb_) contextCb_();
  }
  // The user zooms so that a model unit becomes scaleProduct on screen.
  void ManipulateViewpoint(double scaleProduct) {
    scale_ = scaleProduct;
    if (endManip_) endManip_();
  }

 private:
  int width_, height_;
  std::vector<QOR2DRep*> reps_, furtive_;
  std::array<float, 4> view_{0, 0, 0, 0};
  int reframes_ = 0;
  std::array<float, 3> background_{0, 0, 0};
  bool graduated_ = true;
  QORColorMap colorMap_;
  int draws_ = 0;
  int cursor_ = 1;
  double scale_ = 1.0;
  QORVizDisplayContext* context_ = nullptr;
  std::shared_ptr<QORVizDisplayContext> ownContext_;
  std::function<void(float, float)> move_;
  std::function<void()> activate_, edit_, contextCb_, endManip_;
};

// A manipulator on a representation (of a viewer or of another 2D drawing,
// not owned): reports the picked primitive's index (its sub-element) in the
// representation.
class QOR_VIEWER_API QORManipulator {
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
