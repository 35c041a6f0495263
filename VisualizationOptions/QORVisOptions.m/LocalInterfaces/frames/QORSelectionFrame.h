// Selection option frame of the Navigation page: pre-selection and its
// time-out, highlight activation, selection without Z-buffer and by bounding
// box, the drill list and drill viewers, and the largest selection move.
#pragma once

#include "frames/QORVisOptionFrame.h"

class QORSelectionFrame : public QORVisOptionFrame {
 public:
  QORSelectionFrame(QORDlgObject* parent, const char* name, int style);
  std::string GetResourceName(int depth) const override;

  void SetPreSelectionMode(int flag);
  void SetOtherSelectionTimeoutActivity(unsigned flag);
  void SetOtherSelectionTimeout(float value);
  void SetPreSelNavigatorStartedByArrowKeys(int flag);
  void SetHighlightActivation(int flag);
  void SetNoZBufferSelectionMode(int flag);
  void SetBoundingBoxSelectionMode(int flag);
  void SetMaxSelectionMove(int value);
  void SetDisplayDrillList(int flag);
  void SetAuxiliaryDrillViewer(int flag);
  void SetFaceHLDrill(int flag);
  void SetDisplayImmersiveDrillViewer(int flag);

 private:
  void OnCheck(QORDlgObject* sender);
  void OnSpinner(QORDlgObject* sender);
  // Z-buffer box after a change of highlight activation.
  void FollowHighlightActivation(bool on);

  QORDlgCheckButton* _preSel = nullptr;
  QORDlgLock* _timeoutLock = nullptr;
  QORDlgCheckButton* _timeout = nullptr;
  QORDlgSpinner* _timeoutSpinner = nullptr;
  QORDlgCheckButton* _arrowKeys = nullptr;
  QORDlgCheckButton* _highlightActivation = nullptr;
  QORDlgLock* _zbLock = nullptr;
  QORDlgCheckButton* _zbSel = nullptr;
  QORDlgCheckButton* _bbSel = nullptr;
  QORDlgCheckButton* _drillList = nullptr;
  QORDlgCheckButton* _auxiliaryDrill = nullptr;
  QORDlgCheckButton* _faceHLDrill = nullptr;
  QORDlgCheckButton* _immersiveDrill = nullptr;
  QORDlgSpinner* _maxSpinner = nullptr;
};
