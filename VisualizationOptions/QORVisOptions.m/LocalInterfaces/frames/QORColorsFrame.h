// Colours option frame of the Visualization page: the colours of the 3D
// display (background, no-show background, selection, pre-selection colour
// and line type, under-intensified, update needed, handles), the graduated
// background, the border edges, and a preview that redraws with every
// change.
#pragma once

#include <memory>

#include "QOR2DViewer.h"
#include "frames/QORVisOptionFrame.h"

class QORColorsFrame : public QORVisOptionFrame {
 public:
  QORColorsFrame(QORDlgObject* parent, const char* name, int style);
  ~QORColorsFrame() override;
  std::string GetResourceName(int depth) const override;

  void SetBackgroundRGB(int red, int green, int blue);
  void SetNoShowBackgroundRGB(int red, int green, int blue);
  void SetSelectedElementRGB(int red, int green, int blue);
  void SetSelectedEdgeRGB(int red, int green, int blue);
  void SetPreselectedElementRGB(int red, int green, int blue);
  void SetPreselectedElementLinetype(int index);
  void SetUnderIntensifiedRGB(int red, int green, int blue);
  void SetUpdateNeededRGB(int red, int green, int blue);
  void SetHandlesRGB(int red, int green, int blue);
  // Only when the graduated background box exists.
  void SetColorBackgroundMode(int flag);
  // Only when the box and both border combos exist: the box, and the combos
  // sensitive while it is on.
  void SetBorderEdgesMode(int flag);
  void SetBorderEdgesRGB(int red, int green, int blue);
  void SetBorderEdgesThickness(int index);
  // Re-reads the colours and redraws the preview.
  void RefreshPreview();

  // The row numbers of the colour rows, in their order.
  enum Row {
    Background,
    NoShowBackground,
    SelectedElement,
    SelectedEdge,
    PreselectedColor,
    PreselectedLinetype,
    UnderIntensified,
    UpdateNeeded,
    Handles,
    RowCount
  };
  QOR2DViewer* GetPreview() const { return _preview; }
  QORVisComboColor* GetColorCombo(Row row) const {
    return row == PreselectedLinetype ? nullptr : _colors[row];
  }
  QORVisComboDashed* GetLinetypeCombo() const { return _linetype; }
  const QOR2DRep* GetBoxC() const { return _boxC.get(); }
  const QOR2DRep* GetHandles() const { return _handles.get(); }
  const QOR2DRep* GetPreselectionOutline() const { return _outline.get(); }

 private:
  void BuildRows(QORDlgFrame* comboFrame);
  void BuildPreview(QORDlgFrame* viewerFrame);
  void OnChange(QORDlgObject* sender);
  void ApplyNoShowRule(int red, int green, int blue);
  static void SetMapColor(QOR2DViewer* viewer, int index, int red, int green, int blue);
  static void SetCombo(QORVisComboColor* combo, int red, int green, int blue) {
    if (combo) combo->SetSelectedColor(red, green, blue);
  }

  int dialogLook = 0;
  QORVisComboColor* _colors[RowCount] = {};
  QORVisComboDashed* _linetype = nullptr;
  QORDlgCheckButton* _borderMode = nullptr;
  QORVisComboColor* _borderColor = nullptr;
  QORVisComboWeight* _borderThickness = nullptr;
  QORDlgCheckButton* _graduated = nullptr;
  QORDlgRadioButton* _smoothButtons[3] = {};
  QOR2DViewer* _preview = nullptr;
  std::unique_ptr<QOR2DRep> _boxA, _outline, _boxB, _boxC, _handles;
};
