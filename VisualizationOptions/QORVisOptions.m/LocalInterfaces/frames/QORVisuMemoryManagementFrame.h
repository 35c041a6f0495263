// GPU memory option frame: unloading from the GPU and normal compression of
// meshes; any change writes both settings.
#pragma once

#include "frames/QORVisOptionFrame.h"

class QORVisuMemoryManagementFrame : public QORVisOptionFrame {
 public:
  QORVisuMemoryManagementFrame(QORDlgObject* parent, const char* name, int style);
  std::string GetResourceName(int depth) const override;
  void SetUnloadMemoryFromGPU(int flag);
  void SetMeshCompressionNormalEnable(int flag);

 private:
  QORDlgCheckButton* _unload = nullptr;
  QORDlgCheckButton* _compression = nullptr;
};
