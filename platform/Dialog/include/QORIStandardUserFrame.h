// The editor frame of a standard value as its standards editor drives it:
// the frame writes what the user did into the standard. Frames answering it
// are components as well as widgets (dynamic_cast to QORBaseUnknown).
#pragma once

#include "QORBaseUnknown.h"
#include "QORDialog.h"

QOR_DIALOG_API extern const IID IID_QORIStandardUserFrame;

class QOR_DIALOG_API QORIStandardUserFrame : public QORBaseUnknown {
 public:
  // Writes the frame's values into its standard; a failure code when the
  // frame has no standard to write or the write fails.
  virtual HRESULT ApplyToStandard() = 0;

 protected:
  ~QORIStandardUserFrame() override;
};
QOR_DECLARE_VAR(QORIStandardUserFrame);
