// The visualization setting component: created by name
// ("QORVizVisualizationSettingCtrl", which is also its late type, so the
// automation controller extends it), it implements the internal interface
// QORIVizVisualizationSettingAtt over the repository "VisualizationRepository".
#pragma once

#include "QORIVizVisualizationSettingAtt.h"
#include "QORSettingsExport.h"

class QOR_SETTINGS_API QORVizVisualizationSettingCtrl {
 public:
  static const char* ClassName() { return "QORVizVisualizationSettingCtrl"; }
  static const char* RepositoryName() { return "VisualizationRepository"; }

  // Test hooks, all off unless a test turns them on:
  // creation by name gives no component;
  static void FailCreationForTest(bool fail);
  // the component does not answer the internal interface;
  static void FailInternalQueryForTest(bool fail);
  // every internal operation of that setting returns E_FAIL (null clears all);
  static void FailSettingForTest(const char* name, bool fail);
  // components created so far in the process.
  static int GetCreationCountForTest();

 private:
  QORVizVisualizationSettingCtrl() = delete;
};
