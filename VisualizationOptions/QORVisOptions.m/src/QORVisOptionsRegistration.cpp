// What QORVisOptions enters in the platform's dictionary when it loads, and
// takes out again when it unloads; and the renderer setting it leaves behind.
#include "QORDictionary.h"
#include "QORVisualizationRepositories.h"
#include "QORVizVisualizationAutoSettingCtrl.h"
#include "TIEVelmoVisualizationSettingAttQORVizVisualizationAutoSettingCtrl.h"

namespace {

constexpr const char* kFramework = "VisualizationOptions";

struct Registration {
  Registration() {
    // Every visualization setting component answers the automation
    // interface through its tie, which makes the component's controller.
    QORRegisterExtension<QORVizVisualizationAutoSettingCtrl>(
        "QORVizVisualizationAutoSettingCtrl", QORExtensionKind::Data, "QORVizVisualizationSettingCtrl",
        QORVizVisualizationAutoSettingCtrl::ClassId(), kFramework);
    // The same tie is the component's dispatch part, so a script host that
    // starts from the component reaches the settings by name.
    for (const IID* iid : {&IID_VelmoVisualizationSettingAtt, &IID_IDispatch})
      QORDictionary::RegisterExtension("TIEVelmoVisualizationSettingAttQORVizVisualizationAutoSettingCtrl",
                                       QORExtensionKind::Data, "QORVizVisualizationSettingCtrl", *iid,
                                       &QORNewVelmoVisualizationSettingAttTie, kFramework);
    QORDictionary::RegisterLateType("QORMePrefSyncVindralRepoUpdate", "QORCommand", kFramework);
    QORDictionary::RegisterLateType("QORVisuRepositorySubscriber", "QOREventSubscriber", kFramework);
  }
  ~Registration() { QORDictionary::RemoveFramework(kFramework); }
} registration;

// Distributed rendering does not outlive the library: it is switched off and
// saved as off for later runs when the library unloads.
struct QORDistributedRenderingGuard {
  ~QORDistributedRenderingGuard() {
    QORManageVindralRepository::QORSetDistributedRendering(0);
    QORSaveVindralRepository();
    QORCommitVindralRepository();
  }
} distributedRenderingGuard;

}  // namespace
