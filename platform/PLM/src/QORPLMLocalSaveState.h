// The local-save state of the process: the registered editors, the ids
// given out, whether a local-save session was started, and the test hooks.
#pragma once

#include <vector>

#include "QOROmyEditor.h"

struct QORPLMLocalSaveState {
  // Registered editors, each holding a reference of the registry. They stay
  // until the process ends: the state is never destroyed, so no editor is
  // released after the library that made it is gone.
  std::vector<QOROmyEditor*> editors;
  int lastEditorId = 0;
  bool sessionStarted = false;
  HRESULT failEditorCreation = S_OK;
  HRESULT failEditorRegistration = S_OK;

  static QORPLMLocalSaveState& Get() {
    static QORPLMLocalSaveState* state = new QORPLMLocalSaveState();
    return *state;
  }
};
