// The 2D viewer control of the styled user interface and the kernel's 2D
// drawing it shows: a hidden 2D viewer holding custom representations, each
// a list of 2D line primitives with their graphic attributes.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "QORBaseUnknown.h"
#include "QORStyledExport.h"
#include "QORVidCtl.h"
#include "QORViewer.h"

// The kernel's graphic attribute record: two 32-bit words; the highest byte
// of the first is the colour index, its lowest bit the kernel's highlight
// flag.
struct QORGraphicAttributes {
  uint32_t word0 = 0;
  uint32_t word1 = 0;
  int GetColorIndex() const { return static_cast<int>(word0 >> 24); }
  void SetColorIndex(int index) {
    word0 = (word0 & 0x00FFFFFFu) | (static_cast<uint32_t>(index & 0xFF) << 24);
  }
};

// A 2D polyline: n points (x, y) copied from the caller, with the kernel's
// two drawing arguments.
class QOR_STYLED_API QOR2DLineGP {
 public:
  // points holds 2 * count floats; count below 1 or null points give none.
  QOR2DLineGP(const float* points, int count, int kind, int closure);
  virtual ~QOR2DLineGP();
  int GetPointCount() const { return static_cast<int>(points_.size()); }
  std::array<float, 2> GetPoint(int index) const { return points_.at(static_cast<size_t>(index)); }
  int GetKind() const { return kind_; }
  int GetClosure() const { return closure_; }

 private:
  std::vector<std::array<float, 2>> points_;
  int kind_;
  int closure_;
};

// A text at one anchor point (its only point), in the default font.
class QOR_STYLED_API QOR2DTextGP : public QOR2DLineGP {
 public:
  QOR2DTextGP(const char* text, float x, float y);
  const std::string& GetText() const { return text_; }

 private:
  std::string text_;
};

// A custom 2D representation: it owns the primitives added to it.
class QOR_STYLED_API QOR2DCustomRep : public QORBaseUnknown {
 public:
  // A new empty representation with one reference for the caller.
  static QOR2DCustomRep* CreateRep();
  // Takes ownership of primitive (null is ignored).
  void AddGP(QOR2DLineGP* primitive, const QORGraphicAttributes& attributes);
  // Gives the primitive back to the caller (who deletes it); false when the
  // representation does not hold it.
  bool RemoveGP(QOR2DLineGP* primitive);
  int GetGPCount() const { return static_cast<int>(items_.size()); }
  QOR2DLineGP* GetGP(int index) const { return items_.at(static_cast<size_t>(index)).primitive; }
  const QORGraphicAttributes& GetAttributes(int index) const {
    return items_.at(static_cast<size_t>(index)).attributes;
  }
  QORGraphicAttributes& GetAttributes(int index) { return items_.at(static_cast<size_t>(index)).attributes; }
  // The box the representation declares (xmin, xmax, ymin, ymax); all 0
  // until set.
  void SetBoundingBox(float xMin, float xMax, float yMin, float yMax) { box_ = {xMin, xMax, yMin, yMax}; }
  const std::array<float, 4>& GetBoundingBox() const { return box_; }

 protected:
  ~QOR2DCustomRep() override;

 private:
  QOR2DCustomRep() = default;
  struct Item {
    QOR2DLineGP* primitive;
    QORGraphicAttributes attributes;
  };
  std::vector<Item> items_;
  std::array<float, 4> box_{0, 0, 0, 0};
};

// The hidden viewer of a viewer control: what it shows and how.
class QOR_STYLED_API QORVidHiddenViewer {
 public:
  QORVidHiddenViewer() = default;
  ~QORVidHiddenViewer();
  QORVidHiddenViewer(const QORVidHiddenViewer&) = delete;
  QORVidHiddenViewer& operator=(const QORVidHiddenViewer&) = delete;

  void SetGraduatedBackground(bool on) { graduated_ = on; }
  bool IsGraduatedBackground() const { return graduated_; }
  void SetBackgroundColor(float red, float green, float blue) { background_ = {red, green, blue}; }
  std::array<float, 3> GetBackgroundColor() const { return background_; }
  QORColorMap* GetColormap() { return &colorMap_; }

  // Shows the representation (adds a reference); null or one already shown
  // is ignored.
  void AddRep(QOR2DCustomRep* rep);
  // Stops showing it (releases the reference); false when not shown.
  bool RemoveRep(QOR2DCustomRep* rep);
  const std::vector<QOR2DCustomRep*>& GetReps() const { return reps_; }

  // Fits the view to what the representations hold; the fitted box
  // (xmin, xmax, ymin, ymax), all 0 when nothing is shown.
  void Reframe();
  std::array<float, 4> GetFramedBox() const { return framed_; }
  // Shows exactly that box (xmin, xmax, ymin, ymax).
  void SetVisibleArea(float xMin, float xMax, float yMin, float yMax) { framed_ = {xMin, xMax, yMin, yMax}; }
  int GetReframeCount() const { return reframes_; }
  void Draw() { ++draws_; }
  int GetDrawCount() const { return draws_; }

  void SetSize(int width, int height) { size_ = {width, height}; }
  std::array<int, 2> GetSize() const { return size_; }
  void SetGridConstraints(int row, int column, int width, int height, int attachment) {
    grid_ = {row, column, width, height, attachment};
  }
  const QORVidCtl::Grid& GetGridConstraints() const { return grid_; }

 private:
  bool graduated_ = true;
  std::array<float, 3> background_{0, 0, 0};
  QORColorMap colorMap_;
  std::vector<QOR2DCustomRep*> reps_;
  std::array<float, 4> framed_{0, 0, 0, 0};
  int reframes_ = 0;
  int draws_ = 0;
  std::array<int, 2> size_{0, 0};
  QORVidCtl::Grid grid_;
};

class QOR_STYLED_API QORVidCtlViewerBase : public QORVidCtl {
 public:
  QORVidCtlViewerBase();
  // The viewer the control shows (owned by the control); never null.
  QORVidHiddenViewer* GetHiddenViewer() const { return viewer_.get(); }
  // Reframes the hidden viewer.
  void Reframe() { viewer_->Reframe(); }

 protected:
  ~QORVidCtlViewerBase() override;

 private:
  std::unique_ptr<QORVidHiddenViewer> viewer_;
};

class QOR_STYLED_API QORVidCtl2DViewer : public QORVidCtlViewerBase {
 protected:
  ~QORVidCtl2DViewer() override;
};
