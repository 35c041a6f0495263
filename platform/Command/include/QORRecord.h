// Capture and replay of user sessions: while either runs, nothing may stop
// the session with a blocking window.
#pragma once

#include "QORCommandExport.h"

class QOR_COMMAND_API QORRecord {
 public:
  // The session's recorder (never null).
  static QORRecord* GetMain();
  bool IsCapture() const { return capture_; }
  bool IsReplay() const { return replay_; }
  void SetCapture(bool on) { capture_ = on; }
  void SetReplay(bool on) { replay_ = on; }

 private:
  bool capture_ = false;
  bool replay_ = false;
};
