// The visualization environment of the process.
#pragma once

#include "QORVisualizationExport.h"

class QOR_VIS_API QORVisBaseEnv {
 public:
  // True when the automated test harness runs this process: the environment
  // variable "QOR_VIS_TEST_HARNESS" is set to anything but "" or "0".
  static bool IsAutomatedTestHarness();

 private:
  QORVisBaseEnv() = delete;
};
