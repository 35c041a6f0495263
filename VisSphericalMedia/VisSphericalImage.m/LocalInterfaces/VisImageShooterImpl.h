// The implementation interface behind the image shooter's facade.
#pragma once

class VisImageShooterImpl {
 public:
  virtual void Shoot() = 0;
  virtual ~VisImageShooterImpl();
};
