#include "styled/QORMePreferencesBackFaceCullingFrame.h"

#include "QORIVizVisualizationSettingAtt.h"
#include "QORSYP.h"
#include "QORVisRayTracer.h"  // QORInstantiateComponent
#include "QORVisualizationSettingAccessors.h"

QORMePreferencesBackFaceCullingFrame::QORMePreferencesBackFaceCullingFrame() {
  const HRESULT hr = QORInstantiateComponent("QORVizVisualizationSettingCtrl",
                                             IID_VelmoVisualizationSettingAtt, _settings.put_void());
  if (hr == E_FAIL || !_settings) {
    _settings = nullptr;
    return;
  }
  void* internal = nullptr;
  if (SUCCEEDED(_settings->QueryInterface(IID_QORIVizVisualizationSettingAtt, &internal)) && internal)
    static_cast<QORIVizVisualizationSettingAtt*>(internal)->Release();
  SetCustomStyle("QORMePreferencesBackFaceCullingFrame.sypstyle", "Std", "");
}

QORMePreferencesBackFaceCullingFrame::~QORMePreferencesBackFaceCullingFrame() {
  _settings = nullptr;
  _onFaces = _onSolids = nullptr;
}

QORString QORMePreferencesBackFaceCullingFrame::GetResourceFilename(int depth) const {
  return depth == 0 ? QORString("QORMePreferencesBackFaceCullingFrame")
                    : QORVidCtlTweakerint::GetResourceFilename(depth - 1);
}

void QORMePreferencesBackFaceCullingFrame::TemplateDataUpdated() {
  _onFaces = TryRetrieveSypNamedObject<QORVidCtlCheckBox>("BackFaceCullingOnFaces");
  _onSolids = TryRetrieveSypNamedObject<QORVidCtlCheckBox>("BackFaceCullingOnSolids");
  QORSYP::LoadResources(this);
  if (!_onFaces || !_onSolids) return;
  const int mode = QORGetBackFaceCullingMode();
  if (mode < 0 || mode > 3) return;
  _onFaces->SetCheckState(mode == 1 || mode == 2);
  _onSolids->SetCheckState(mode == 0 || mode == 1);
}

int QORMePreferencesBackFaceCullingFrame::ModeOf(bool faces, bool solids) {
  if (faces && solids) return 1;
  if (solids) return 0;
  if (faces) return 2;
  return 3;
}

void QORMePreferencesBackFaceCullingFrame::CheckStateCB(QORSYPEventArgs&) {
  if (!_onFaces || !_onSolids) return;
  const int mode = ModeOf(_onFaces->GetCheckState(), _onSolids->GetCheckState());
  if (_settings) _settings->put_BackFaceCullingMode(mode);
}
