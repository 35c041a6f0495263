// How an options page tells that its settings did not reach the disk: the
// user confirmed them, so a refused save is an error the dialog must see,
// and the values stay in memory for another try.
#pragma once

#include "QORTypes.h"

// Gives saved unchanged when it succeeded. Otherwise pushes an error for it
// on the error stack (catalog: the editor's class name, key "SaveFailed",
// the repository's name in the text) and gives it back.
HRESULT QORReportPageSave(HRESULT saved, const char* editorClass, const char* repository);
