// Projection type of new windows ("Parallel" or "Perspective"): reads and
// writes "ProjectionType.Default" of the repository "FrameGeneral" directly;
// saving and committing it are the page's.
#pragma once

#include "QORDialog.h"
#include "QORDlgOptionWidgets.h"
#include "QORSettingRepository.h"

class QORVisuProjectionTypeFrame : public QORDlgFrame {
 public:
  QORVisuProjectionTypeFrame(QORDlgObject* parent, const char* name, int style);
  ~QORVisuProjectionTypeFrame() override;
  std::string GetResourceName(int depth) const override;
  // Shows the stored value ("Parallel" when it cannot be read).
  void RefreshProjectionType();
  int GetProjectionType() const { return projectionType; }

 private:
  void Select(int value);
  QORSettingRepository* _repository = nullptr;  // the process's, not released
  QORDlgRadioButton* _parallel = nullptr;
  QORDlgRadioButton* _perspective = nullptr;
  int projectionType = 0;
};
