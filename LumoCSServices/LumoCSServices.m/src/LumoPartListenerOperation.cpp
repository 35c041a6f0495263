/*
 * Routes a client notification by two levels of flags: AppSwitchCase chooses between application
 * switch and part activation, and EnteringApp or UIActivationStarted then supplies the detail.
 * Only entering writes anything, namely the 3D settings of the session's scene. Two environment
 * values steer the work: one cuts part activation short, the other picks the sag mode. The
 * handlers' return values are dropped, so the reply is code 0 on every path.
 */
#include "LumoPartListenerOperation.h"

#include <optional>
#include <string>

#include "LumoCSPLMDataServices.h"
#include "OvnISceneFactory.h"
#include "OvnSceneSettings.h"
#include "QOREnvironment.h"
#include "QORSession.h"

namespace {

// Environment values are read once per process; empty when absent.
std::optional<std::string> EnvOnce(const char* name) {
  const char* value = QORGetEnv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

// The static is filled on the first call, so a later change to the environment has no effect until
// the process restarts.
const std::optional<std::string>& NoVisuAsync() {
  static const std::optional<std::string> value = EnvOnce("LumoNoVisuAsync");
  return value;
}

const std::optional<std::string>& AutoAdaptiveSag() {
  static const std::optional<std::string> value = EnvOnce("ActivateOvnAutoAdaptiveSAG");
  return value;
}

BrelResult Done() {
  BrelResult result;
  result.hr = 0;
  return result;
}

}  // namespace

LumoPartListenerOperation::LumoPartListenerOperation() : Ovn::CommandInterface(QORUnicodeString(kName)) {}

LumoPartListenerOperation::~LumoPartListenerOperation() = default;

BrelResult LumoPartListenerOperation::OnBegin(const Ovn::Parameters&, Ovn::Channel&) { return Done(); }

BrelResult LumoPartListenerOperation::OnEnd(const Ovn::Parameters&, Ovn::Channel&) { return Done(); }

void LumoPartListenerOperation::OnDisconnect() {}

int LumoPartListenerOperation::OnEnterApp(const Ovn::Parameters&, Ovn::Channel&) { return 0; }

int LumoPartListenerOperation::OnLeaveApp(const Ovn::Parameters&, Ovn::Channel&) { return 0; }

BrelResult LumoPartListenerOperation::OnCommand(const Ovn::Parameters& input, Ovn::Channel& channel) {
  bool appSwitch = false;
  if (FAILED(input.ReadBool("AppSwitchCase", appSwitch))) return Done();
  if (appSwitch) {
    bool entering = false;
    if (SUCCEEDED(input.ReadBool("EnteringApp", entering))) {
      if (entering) {
        // Runs before the virtual OnEnterApp, so an override already finds the scene settings
        // applied.
        SetOvnSceneSettings();
        OnEnterApp(input, channel);
      } else {
        OnLeaveApp(input, channel);
      }
    }
  } else {
    bool started = false;
    if (SUCCEEDED(input.ReadBool("UIActivationStarted", started))) OnPartActivation(input, started);
  }
  return Done();
}

int LumoPartListenerOperation::OnPartActivation(const Ovn::Parameters& input, bool) {
  // Presence alone counts: the variable switches this off whatever its value, even an empty one.
  if (NoVisuAsync()) return 0;
  // This library has no document access: the lookup fails and the
  // activation changes nothing.
  QORIContainer_var container;
  LumoCSPLMDataServices::GetActiveContainer(input, QORUnicodeString("CurrentContextNode"), container);
  return 0;
}

void LumoPartListenerOperation::SetOvnSceneSettings() {
  // These two come before the session check because they apply without a session or scene.
  QORSet3DAccuracyMode(1);
  QORSetAxisSystemLength(35);

  QORSession* session = QORSession::GetPtrSession();
  if (!session) return;
  OvnISceneFactory_var factory(session);
  if (!factory) return;
  OvnScene* raw = nullptr;
  if (FAILED(factory->GetScene(raw)) || !raw) return;
  OvnScene_var scene;
  scene.attach(raw);

  OvnSceneSettings settings;
  // The current settings are read first so that writing them back changes only the sag.
  scene->GetSceneSettings(settings);

  // The variable's text picks mode and last value: "SAG" gives (2, 0.2, 1.0) and "CoarseSAG" (3,
  // 0.2, 1.0). An absent variable or any other text keeps (0, 0.2, 0.1).
  int mode = 0;
  float lastValue = 0.1f;
  if (const std::optional<std::string>& sag = AutoAdaptiveSag()) {
    if (*sag == "CoarseSAG") {
      mode = 3;
      lastValue = 1.0f;
    } else if (*sag == "SAG") {
      mode = 2;
      lastValue = 1.0f;
    }
  }
  settings.Set3DSagInformations(mode, 0.2f, lastValue);
  scene->SetSceneSettings(settings);
}
