// The process's default quality of dynamic drawing.
#include "QORVisRenderingQualityManager.h"

namespace {
QORVisDynamicRenderingQualityData defaultDynamicQuality;
}  // namespace

QORVisDynamicRenderingQualityData QORVisRenderingQualityManager::GetDefaultDynamicQuality(int) {
  return defaultDynamicQuality;
}

void QORVisRenderingQualityManager::SetDefaultDynamicQuality(const QORVisDynamicRenderingQualityData& data) {
  defaultDynamicQuality = data;
}
