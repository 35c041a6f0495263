// Accuracy viewers of the styled preference panels: a small 2D preview of a
// circle of radius 10 faceted at the display accuracy (sag) being edited,
// beside the circle faceted at the finest accuracy allowed. The control's
// integer value is the sag in hundredths. The 2D and 3D variants only choose
// another style sheet and resource name.
#pragma once

#include "QORVidCtl.h"
#include "QORVidCtl2DViewer.h"

class QORMePreferencesAccuracyViewer : public QORVidCtlTweakerint {
 public:
  QORMePreferencesAccuracyViewer();

  void TemplateDataUpdated() override;
  // No data binding: E_FAIL.
  HRESULT SetData(QORBaseUnknown* data) override;
  // Shows the sag of the new value (value / 100).
  void OnValueChanged() override;

  // Prepares the hidden viewer (background, reference and current
  // representations) and shows the sag 5.0.
  virtual void SetupViewer();
  // Replaces the current polygon by the one of sag; 0 (or a negative sag)
  // shows none.
  virtual void DrawAccuracy(float sag);

  // Sides of the polygon whose largest distance to the circle of radius 10
  // is sag (at least 3); 0 for a sag of 0 or below.
  static int SideCount(float sag);

 protected:
  ~QORMePreferencesAccuracyViewer() override;

 private:
  QOR2DLineGP* _currentPolygon = nullptr;       // held by _currentRep
  QORVidCtl2DViewer* _ctl2dViewer = nullptr;    // a widget of the style sheet
  QOR2DViewer* _hiddenViewer = nullptr;         // owned by _ctl2dViewer
  QOR2DCustomRep* _currentRep = nullptr;        // one reference each
  QOR2DCustomRep* _referenceRep = nullptr;
};

class QORMePreferencesAccuracyViewer2D : public QORMePreferencesAccuracyViewer {
 public:
  QORMePreferencesAccuracyViewer2D();
  QORString GetResourceFilename(int depth) const override;

 protected:
  ~QORMePreferencesAccuracyViewer2D() override;
};

class QORMePreferencesAccuracyViewer3D : public QORMePreferencesAccuracyViewer {
 public:
  QORMePreferencesAccuracyViewer3D();
  QORString GetResourceFilename(int depth) const override;

 protected:
  ~QORMePreferencesAccuracyViewer3D() override;
};
