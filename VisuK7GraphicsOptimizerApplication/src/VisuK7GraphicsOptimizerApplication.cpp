// The process's one application object, made at static initialisation before
// the framework's process entry runs; its destruction runs at exit.
#include "QORGDIPlusResourceManager.h"
#include "QORVisuK7GraphicsOptimizerApplication.h"

namespace {

QORVisuK7GraphicsOptimizerApplication theApplication;

// After the application, in this file's order of initialisation.
const bool gdiPlusResourceManagerOn = (QORGDIPlus_RM_SetActivation(1), true);

}  // namespace
