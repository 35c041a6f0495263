// The repository of the visualization settings ("VisualizationRepository"),
// as locks and frames that read it directly reach it.
#pragma once

#include "QORSettingRepository.h"
#include "QORSettingsExport.h"

// The process's repository (not released by the caller); null when
// unavailable.
QOR_SETTINGS_API QORSettingRepository* QORGetVisualizationRepository();
