// Back-face culling control of the styled preference panels: two check
// boxes of its style sheet (culling on faces, culling on solids) edit the
// four-valued back-face culling mode, written at once through the settings
// controller's automation interface.
//
//   mode  faces  solids
//   0     off    on
//   1     on     on
//   2     on     off
//   3     off    off
#pragma once

#include "QORVidCtl.h"
#include "VelmoVisualizationSettingAtt.h"

class QORMePreferencesBackFaceCullingFrame : public QORVidCtlTweakerint {
 public:
  // Obtains the settings controller; applies the style sheet only with one.
  QORMePreferencesBackFaceCullingFrame();

  QORString GetResourceFilename(int depth) const override;
  // Finds the two check boxes and shows the stored mode.
  void TemplateDataUpdated() override;
  // Handler "CheckStateCB": writes the mode the two boxes give.
  void CheckStateCB(QORSYPEventArgs& args);

  // The mode shown by the boxes' states.
  static int ModeOf(bool faces, bool solids);

 protected:
  ~QORMePreferencesBackFaceCullingFrame() override;

 private:
  QORVidCtlCheckBox* _onFaces = nullptr;  // widgets of the style sheet
  QORVidCtlCheckBox* _onSolids = nullptr;
  VelmoVisualizationSettingAtt_var _settings;
};
