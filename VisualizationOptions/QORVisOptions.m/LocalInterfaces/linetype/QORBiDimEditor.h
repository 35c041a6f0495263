// The 2D pattern editor: the user draws the figure of a line-font glyph as
// strokes of straight segments on the integer grid x 0..1000, y -500..500.
// Segments are cut into steps of at most 63 units so that the glyph's
// encoding needs no splitting.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QOR2DViewer.h"
#include "QORDialog.h"

class QORBiDimEditor : public QORDlgFrame {
 public:
  using Stroke = std::vector<QORPoint2D>;

  // The cursor primitive of the viewer.
  struct Cursor {
    QORPoint2D point;
    float size = 1;
    std::string xText, yText;
    bool onPoint = false;
    bool outOfArea = false;
  };

  QORBiDimEditor(QORDlgObject* parent, const char* name, int style = 0);
  ~QORBiDimEditor() override;

  // The glyph's encoding: pairs (dx, dy), two values each. False (pairs
  // untouched) when there is no drawing or the glyph exceeds 2047 pairs;
  // true with no pairs when every stroke was deleted.
  bool GetGlyph(std::vector<int32_t>& pairs) const;
  // Encoding of strokes of whole-number points; every value written,
  // including the closing marker that the file leaves out.
  static std::vector<int32_t> EncodeStrokes(const std::vector<Stroke>& strokes);
  // min x, max x, min y, max y over the finished strokes (all 0 without).
  void GetBounds(int& xMin, int& xMax, int& yMin, int& yMax) const;

  // Finished strokes (empty without a drawing) and the stroke being drawn.
  std::vector<Stroke> GetStrokes() const;
  bool HasDrawing() const { return strokes_ != nullptr; }
  const Stroke& GetCurrentStroke() const { return current_; }
  bool IsStarted() const { return started_; }

  QOR2DViewer* GetViewer() const { return viewer_; }
  const Cursor& GetCursor() const { return cursor_; }
  const QOR2DRep& GetGrid() const { return grid_; }
  const QOR2DRep& GetGuides() const { return guides_; }
  const QOR2DRep& GetMarkers() const { return markers_; }
  const QOR2DRep& GetRubberBand() const { return rubber_; }

 private:
  void OnMove(float x, float y);
  void OnClick();
  void Finish();
  void Delete();
  void Reset();
  void Reframe();
  void BuildGrid();
  void AddSegmentPoints(const QORPoint2D& from, const QORPoint2D& to);
  void ShowCurrent();

  QOR2DViewer* viewer_ = nullptr;
  std::unique_ptr<QOR2DRep> strokes_;
  QOR2DRep grid_, axes_, markers_, rubber_, guides_, currentLine_;
  Stroke current_;
  bool started_ = false;
  QORPoint2D lastClicked_, cursorPoint_;
  Cursor cursor_;
};

// The dialog hosting the 2D editor for one glyph index; OK writes the glyph
// into the line font.
class QORBiDimEditorPanel : public QORDlgDialog {
 public:
  using Listener = std::function<void(QORBiDimEditorPanel*, QORDlgDialog::Action)>;
  QORBiDimEditorPanel(QORDlgObject* parent, const char* name, int style, uint16_t glyph);
  ~QORBiDimEditorPanel() override;
  // Before it is shown; not owned, may be null.
  void SetDisplayContext(QORVizDisplayContext* context) { context_ = context; }
  // The parent's answer to the panel's OK, Cancel and close.
  void SetListener(Listener listener) { listener_ = std::move(listener); }
  QORBiDimEditor* GetEditor() const { return editor_; }
  uint16_t GetGlyphIndex() const { return glyph_; }
  // Result of the last write on OK (S_FALSE before any).
  HRESULT GetLastWriteResult() const { return lastWrite_; }

 private:
  void OnOk();
  void PassOn(QORDlgDialog::Action action) {
    if (listener_) listener_(this, action);
  }
  uint16_t glyph_;
  QORVizDisplayContext* context_ = nullptr;
  QORBiDimEditor* editor_ = nullptr;
  Listener listener_;
  HRESULT lastWrite_ = S_FALSE;
};
