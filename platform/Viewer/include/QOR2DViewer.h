// The small 2D viewer that dialogs embed as a preview, with the
// representations it shows: bags of line primitives with their graphic
// attributes and display modes. The frame that makes a representation
// destroys it; the viewer only shows what it is given.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "QORDialog.h"
#include "QORViewer.h"
#include "QORViewerExport.h"

// A polyline of count points (x, y pairs). kind 1 is a line; closure 2
// closes the outline, 0 draws separate segments of two points, 1 an open
// polyline.
class QOR_VIEWER_API QOR2DLine {
 public:
  QOR2DLine(const float* xy, int count, int kind, int closure);
  const std::vector<float>& GetPoints() const { return xy_; }
  int GetCount() const { return static_cast<int>(xy_.size() / 2); }
  int GetKind() const { return kind_; }
  int GetClosure() const { return closure_; }

 private:
  std::vector<float> xy_;
  int kind_, closure_;
};

class QOR_VIEWER_API QOR2DBagRep {
 public:
  struct Entry {
    std::unique_ptr<QOR2DLine> line;
    uint32_t attribute[2];
  };
  // Takes the primitive; null is ignored.
  void AddPrimitive(std::unique_ptr<QOR2DLine> line, uint32_t first, uint32_t second);
  // Gives the primitive back to the caller; null when it is not in the bag.
  std::unique_ptr<QOR2DLine> RemovePrimitive(const QOR2DLine* line);
  const std::vector<Entry>& GetPrimitives() const { return entries_; }
  bool IsEmpty() const { return entries_.empty(); }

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
  std::vector<Entry> entries_;
  bool selected_ = false, lowIntensity_ = false;
  int rgba_[4] = {255, 255, 255, 255};
  int lineType_ = 1;
  int inheritance_ = 0;
};

class QOR_VIEWER_API QOR2DViewer : public QORDlgObject {
 public:
  QOR2DViewer(QORDlgObject* parent, const char* name, int style, int width, int height);
  ~QOR2DViewer() override;
  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  // Representations shown (not owned); furtive ones are drawn over the others.
  void AddRep(QOR2DBagRep* rep);
  void AddFurtiveRep(QOR2DBagRep* rep);
  void RemoveRep(QOR2DBagRep* rep);
  const std::vector<QOR2DBagRep*>& GetReps() const { return reps_; }
  const std::vector<QOR2DBagRep*>& GetFurtiveReps() const { return furtive_; }
  void Reframe(float xmin, float xmax, float ymin, float ymax);
  void GetFrame(float& xmin, float& xmax, float& ymin, float& ymax) const;
  // Components 0 to 1.
  void SetBackgroundColor(float red, float green, float blue);
  void GetBackgroundColor(float& red, float& green, float& blue) const;
  void SetGraduatedBackground(bool on) { graduated_ = on; }
  bool IsGraduatedBackground() const { return graduated_; }
  QORColorMap* GetColorMap() { return &colorMap_; }
  void Draw() { ++draws_; }
  int GetDrawCount() const { return draws_; }

 private:
  int width_, height_;
  std::vector<QOR2DBagRep*> reps_, furtive_;
  float frame_[4] = {0, 1, 0, 1};
  float background_[3] = {0, 0, 0};
  bool graduated_ = true;
  QORColorMap colorMap_;
  int draws_ = 0;
};
