#include "QORVisBaseEnv.h"

#include <cstring>

#include "QOREnvironment.h"

bool QORVisBaseEnv::IsAutomatedTestHarness() {
  const char* value = QORGetEnv("QOR_VIS_TEST_HARNESS");
  return value && *value && std::strcmp(value, "0") != 0;
}
