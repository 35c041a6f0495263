// Level-of-detail option frame: static and dynamic levels (without the new
// quality management) and, when "QOR_GENERATE_LODS_ON_SAVE" is set, their
// generation when a document is saved.
#pragma once

#include "frames/QORVisOptionFrame.h"

class QORLODFrame : public QORVisOptionFrame {
 public:
  QORLODFrame(QORDlgObject* parent, const char* name, int style);
  std::string GetResourceName(int depth) const override;

  void SetStaticLOD(double value);
  void SetDynamicLOD(double value);
  // Notifying; nothing without the environment variable.
  void SetGenerateLODsOnSave(int flag);
  double GetStaticLOD() const { return staticLOD; }
  double GetDynamicLOD() const { return dynamicLOD; }
  int GetGenerateLODsOnSave() const { return generateLODs; }

 private:
  QORDlgSlider* _staticSlider = nullptr;
  QORDlgSlider* _dynamicSlider = nullptr;
  QORDlgCheckButton* _generate = nullptr;
  double staticLOD = 0;
  double dynamicLOD = 0;
  int generateLODs = 0;
};
