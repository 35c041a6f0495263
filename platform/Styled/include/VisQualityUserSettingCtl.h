// The visualization kernel's quality user settings control: shows the user
// presets of the current render mode (1 rasterizer) and saves the quality
// repository. The override editors it opens belong to the kernel; this
// stand-in records which one was asked for.
#pragma once

#include "QORStyledExport.h"
#include "QORVidCtl.h"

class QOR_STYLED_API VisQualityUserSettingCtl : public QORVidCtlTweakerint {
 public:
  VisQualityUserSettingCtl();
  // 1 while a user preset slot (8 to 17) of the mode is free, else 0.
  int GetCanAddNewUserPreset() const;
  // Opens the override editor of the static (1) or dynamic (2) render mode.
  void EditStaticOverride(QORSYPEventArgs& args);
  void EditDynamicOverride(QORSYPEventArgs& args);
  // Makes the first free slot an active preset named "User preset <slot>".
  void AddUserPreset(QORSYPEventArgs& args);
  // Saves the quality repository.
  void SaveInRepository();
  void TemplateDataUpdated() override;

  int GetLastEditedOverrideMode() const { return editedMode_; }
  int GetSaveCount() const { return saves_; }

 protected:
  ~VisQualityUserSettingCtl() override;

 private:
  int editedMode_ = 0;
  int saves_ = 0;
};
