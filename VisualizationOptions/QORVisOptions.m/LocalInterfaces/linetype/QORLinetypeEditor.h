// The linetype chooser: every glyph of the line font "LINE.font" as a sample
// row; a pick selects a glyph, a double click opens the 2D pattern editor on
// it, and the push button asks for the 1D pattern editor. Its panel makes a
// line type draw the chosen glyph.
#pragma once

#include <cstdint>
#include <functional>

#include "QOR2DViewer.h"
#include "QORDialog.h"

class QORBiDimEditorPanel;
class QORVizDisplayContext;

class QORLinetypeEditor : public QORDlgFrame {
 public:
  static constexpr int GlyphCount = 254;

  QORLinetypeEditor(QORDlgObject* parent, const char* name, int style = 0);
  ~QORLinetypeEditor() override;

  // 0 before the first pick.
  uint16_t GetSelectedGlyph() const { return selected_; }
  // Not owned, may be null; handed to an open 2D editor panel.
  void SetDisplayContext(QORVizDisplayContext* context);
  // Called when the user presses "MonoDimButton".
  void SetMonoDimRequestListener(std::function<void()> listener) { monoDimRequest_ = std::move(listener); }

  QOR2DViewer* GetViewer() const { return viewer_; }
  QORManipulator& GetManipulator() { return manipulator_; }
  const QOR2DRep& GetRows() const { return rows_; }
  const QOR2DRep& GetSelection() const { return selection_; }
  // The open 2D editor panel; null when none.
  QORBiDimEditorPanel* GetBiDimPanel() const { return biDimPanel_; }

 private:
  void BuildRows();
  void Pick(int subElement);
  void OpenBiDim(int subElement);
  void CloseBiDim();

  QOR2DViewer* viewer_ = nullptr;
  QOR2DRep rows_, selection_;
  QORManipulator manipulator_{"LineManipulator", &rows_};
  QORDlgPushButton* button_ = nullptr;
  QORBiDimEditorPanel* biDimPanel_ = nullptr;
  uint16_t selected_ = 0;
  QORVizDisplayContext* context_ = nullptr;
  std::function<void()> monoDimRequest_;
};

class QORLinetypeEditorPanel : public QORDlgDialog {
 public:
  enum class Notification { Ok, Cancel, Close, MonoDimRequest };
  using Listener = std::function<void(QORLinetypeEditorPanel*, Notification)>;

  QORLinetypeEditorPanel(QORDlgObject* parent, const char* name, int style, uint16_t index);
  ~QORLinetypeEditorPanel() override;
  void SetDisplayContext(QORVizDisplayContext* context);
  void SetListener(Listener listener) { listener_ = std::move(listener); }
  QORLinetypeEditor* GetChooser() const { return chooser_; }
  uint16_t GetIndex() const { return index_; }

 private:
  void PassOn(Notification n) {
    if (listener_) listener_(this, n);
  }
  QORLinetypeEditor* chooser_ = nullptr;
  QORVizDisplayContext* context_ = nullptr;
  uint16_t index_;
  Listener listener_;
};
