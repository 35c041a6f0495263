/*
 * Defines the configuration's virtual destructor out of line, in one translation unit.
 */
#include "VisImageShooterEnvMapGenConfig.h"

VisImageShooterEnvMapGenConfig::~VisImageShooterEnvMapGenConfig() = default;
