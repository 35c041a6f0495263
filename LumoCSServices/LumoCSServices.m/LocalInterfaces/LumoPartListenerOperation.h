// The command that the client sends when the user enters or leaves the
// application and when a part's activation starts. Entering sets the
// session's 3D scene settings; nothing else changes the session.
#pragma once

#include "OvnCommandInterface.h"

class LumoPartListenerOperation : public Ovn::CommandInterface {
 public:
  static constexpr const char* kName = "LumoPartListenerOperation";

  LumoPartListenerOperation();
  ~LumoPartListenerOperation() override;

  // Nothing to do: code 0, nothing written.
  BrelResult OnBegin(const Ovn::Parameters& input, Ovn::Channel& channel) override;
  // Routes the notification on "AppSwitchCase"; code 0, nothing written.
  BrelResult OnCommand(const Ovn::Parameters& input, Ovn::Channel& channel) override;
  // Nothing to do: code 0, nothing written.
  BrelResult OnEnd(const Ovn::Parameters& input, Ovn::Channel& channel) override;
  void OnDisconnect() override;

  virtual int OnEnterApp(const Ovn::Parameters& input, Ovn::Channel& channel);
  virtual int OnLeaveApp(const Ovn::Parameters& input, Ovn::Channel& channel);
  virtual int OnPartActivation(const Ovn::Parameters& input, bool activationStarted);
  // Accuracy, axis-system length and the scene's sag; without a session or
  // scene only the first two.
  virtual void SetOvnSceneSettings();
};
