// The 1D pattern editor of one line type: 16 mask cells clicked on and off,
// the repeat factor on a spinner, the segment lengths typed as numbers, and
// a preview line in the edited line type. Every edit is written at once into
// the display context, or the global table without one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "QOR2DViewer.h"
#include "QORDialog.h"
#include "linetype/QORLinetypeDefinition.h"

class QORVizDisplayContext;

class QORMonoDimEditor : public QORDlgFrame {
 public:
  static constexpr int MaxSegments = 100;
  static constexpr int MaxTextLength = 511;

  // context: not owned, may be null.
  QORMonoDimEditor(QORDlgObject* parent, const char* name, int style, uint16_t index,
                   QORVizDisplayContext* context);
  ~QORMonoDimEditor() override;

  uint16_t GetMask() const { return mask_; }
  uint16_t GetFactor() const { return factor_; }
  uint16_t GetKind() const { return kind_; }
  QOR2DViewer* GetCellViewer() const { return cellViewer_; }
  QOR2DViewer* GetPreviewViewer() const { return previewViewer_; }
  QORManipulator& GetManipulator() { return manipulator_; }
  const QOR2DRep& GetCells() const { return cells_; }
  const QOR2DRep& GetPreview() const { return preview_; }

 private:
  void ToggleCell(int cell);
  void OnFactor();
  // False (nothing changes) for a text that is not a list of numbers or
  // holds more than MaxSegments of them.
  bool OnSegmentText(const QORUnicodeString& text);
  void WriteDefinition();

  uint16_t index_;
  QORVizDisplayContext* context_;
  uint16_t mask_ = 0, factor_ = 1, kind_ = 1, segmentCount_ = 0;
  QOR2DViewer* cellViewer_ = nullptr;
  QOR2DViewer* previewViewer_ = nullptr;
  QOR2DRep cells_, preview_;
  QORManipulator manipulator_{"MonoDimManipulator", &cells_};
  QORDlgSpinner* spinner_ = nullptr;
  QORDlgEditor* text_ = nullptr;
};

// The dialog hosting the 1D editor; Cancel puts back the definition the line
// type had when the panel opened.
class QORMonoDimEditorPanel : public QORDlgDialog {
 public:
  using Listener = std::function<void(QORMonoDimEditorPanel*, QORDlgDialog::Action)>;
  QORMonoDimEditorPanel(QORDlgObject* parent, const char* name, int style, uint16_t index,
                        QORVizDisplayContext* context);
  ~QORMonoDimEditorPanel() override;
  void SetListener(Listener listener) { listener_ = std::move(listener); }
  QORMonoDimEditor* GetEditor() const { return editor_; }
  uint16_t GetIndex() const { return index_; }

 private:
  void Restore(QORDlgDialog::Action action);
  QORVizDisplayContext* context_;
  uint16_t index_;
  QORLinetypeDefinition saved_{0xFFFF, 1, 1, {}};
  QORMonoDimEditor* editor_ = nullptr;
  Listener listener_;
};
