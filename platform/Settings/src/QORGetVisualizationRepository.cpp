#include "QORGetVisualizationRepository.h"

#include "QORVizVisualizationSettingCtrl.h"

QORSettingRepository* QORGetVisualizationRepository() {
  return QORSettingRepository::GetRepository(QORVizVisualizationSettingCtrl::RepositoryName(), 0, 1, nullptr);
}
