// Shared set-up of the option frame tests: a settings folder of the test's
// own (and an administrator folder for locks), the library loaded by name so
// that the frames create their settings component as the options dialog
// does, a page frame that holds the frames under test, and readers of the
// stored settings.
#pragma once

#include <memory>
#include <string>

#include "../QORVisOptionsTestFixture.h"
#include "QORDialog.h"
#include "QORDlgOptionWidgets.h"
#include "QORGetVisualizationRepository.h"
#include "QORViewer.h"  // QORVisBaseEnv
#include "QORVisualizationSettingAccessors.h"
#include "QORVizVisualizationSettingCtrl.h"

class OptionFrameTest : public VisOptionsTest {
 protected:
  void TearDown() override {
    page_.reset();
    QORVizVisualizationSettingCtrl::FailCreationForTest(false);
    QORVizVisualizationSettingCtrl::FailInternalQueryForTest(false);
    QORVisBaseEnv::SetNewQualityMgtActive(false);
  }

  // Administrator locks (and values) of a repository, read into the
  // repositories as a new session would find them.
  void LockByAdministrator(const char* repository, const nlohmann::json& locks,
                           const nlohmann::json& values = nlohmann::json::object()) {
    std::ofstream out(admin_.path() / (std::string(repository) + ".QORSetting"));
    out << nlohmann::json{{"values", values}, {"locks", locks}}.dump();
    out.close();
    ASSERT_EQ(QORSetEnv("QOR_ADMIN_SETTINGS_PATH", admin_.str().c_str()), S_OK);
    ASSERT_EQ(QORSettingRepository::ReloadAllForTest(), S_OK);
  }

  // True when the user's value of a visualization setting is stored (the
  // frame wrote it).
  static bool Written(const char* setting) {
    QORSettingInfo info;
    QORSettingRepository* repository = QORGetVisualizationRepository();
    return repository && SUCCEEDED(repository->GetInfo(setting, info)) && info.modified;
  }

  template <class W>
  W* Find(QORDlgObject* root, const char* name) {
    return dynamic_cast<W*>(root->FindChild(name));
  }

  // Sensitive when the widget and every container above it are.
  static bool Effective(const QORDlgObject* widget) {
    for (const QORDlgObject* w = widget; w; w = w->GetParent())
      if (!w->IsSensitive()) return false;
    return true;
  }

  QORDlgFrame* Page() { return page_.get(); }

  std::unique_ptr<QORDlgFrame> page_ = std::make_unique<QORDlgFrame>(nullptr, "Page", 0);
  qortest::TempFolder admin_{"qorvisoptions-admin"};
};
