#include "QORDefaultProjectionType.h"

#include <cstdint>

#include "QORSettingRepository.h"
#include "QORString.h"

namespace {

QORSettingRepository* FrameGeneral() {
  return QORSettingRepository::GetRepository("FrameGeneral", 0, 1, nullptr);
}

QORString Key() { return QORString("ProjectionType.") + QORString("Default"); }

}  // namespace

int QORGetDefaultProjectionType() {
  int32_t result = 0;
  const QORString key = Key();
  if (QORSettingRepository* repository = FrameGeneral())
    repository->ReadSetting(key.CastToCharPtr(), &result, 1);
  return result;
}

void QORSetDefaultProjectionType(int value) {
  const QORString key = Key();
  const int32_t stored = value;
  if (QORSettingRepository* repository = FrameGeneral())
    repository->WriteSetting(key.CastToCharPtr(), &stored, 1, 0);
}

int QORResetDefaultProjectionType() {
  QORSettingRepository* repository = FrameGeneral();
  if (!repository) return 0;
  const char* names[] = {"ProjectionType.Default"};
  return repository->ResetToAdminValues(names, 1);
}

int QORRollbackFrameGeneralRepository() {
  QORSettingRepository* repository = FrameGeneral();
  if (!repository) return 0;
  repository->Rollback();
  return repository->Commit(0);
}

HRESULT QORSaveFrameGeneralRepository() {
  QORSettingRepository* repository = FrameGeneral();
  return repository ? repository->SaveRepository(nullptr) : E_FAIL;
}
