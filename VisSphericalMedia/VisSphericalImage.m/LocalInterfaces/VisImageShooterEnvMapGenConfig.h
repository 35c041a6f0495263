// The panorama generator's configuration of the image shooter.
#pragma once

#include "QORVisEnvMapGenerator.h"

class VisImageShooterEnvMapGenConfig : public QORVisEnvMapGenConfig {
 public:
  ~VisImageShooterEnvMapGenConfig() override;
};
