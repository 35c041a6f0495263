#include "QORLinetypeTable.h"

#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include "QORError.h"
#include "QORSettingRepository.h"

namespace {

QORSettingRepository* Repository() {
  return QORSettingRepository::GetRepository("LinetypeRepository", 0, 1, nullptr);
}

bool ValidIndex(uint16_t index) { return index >= 1 && index <= QORLinetypeMaxIndex; }

std::string Key(const char* what, uint16_t index) { return std::string(what) + "." + std::to_string(index); }

// An invalid stored entry reads as no segments; the error says why.
HRESULT Refuse(uint16_t index, const std::string& why) {
  QORError_var error;
  error.attach(new (std::nothrow)
                   QORError(2, QORString("QORLinetypeTable"), QORString("InvalidSegments"),
                            QORUnicodeString("The segments of line type " + std::to_string(index) +
                                             " in LinetypeRepository are ignored: " + why + ".")));
  if (error) QORError::PushError(QORLinetypeE_InvalidSegments, error.get());
  return S_FALSE;
}

bool lineFontModified = false;
char lockCharacter = 'L';

}  // namespace

HRESULT QORGetLinetype(uint16_t index, uint16_t& mask, uint16_t& factor, uint16_t& kind) {
  if (!ValidIndex(index)) return E_INVALIDARG;
  int32_t values[3] = {0xFFFF, 1, 1};
  if (QORSettingRepository* r = Repository())
    if (r->ReadSetting(Key("Linetype", index).c_str(), values, 3) != 3) {
      values[0] = 0xFFFF;
      values[1] = 1;
      values[2] = 1;
    }
  mask = static_cast<uint16_t>(values[0]);
  factor = static_cast<uint16_t>(values[1]);
  kind = static_cast<uint16_t>(values[2]);
  return S_OK;
}

HRESULT QORSetLinetype(uint16_t index, uint16_t mask, uint16_t factor, uint16_t kind) {
  if (!ValidIndex(index)) return E_INVALIDARG;
  QORSettingRepository* r = Repository();
  if (!r) return E_FAIL;
  const int32_t values[3] = {mask, factor, kind};
  return r->WriteSetting(Key("Linetype", index).c_str(), values, 3);
}

HRESULT QORGetLinetypeSegments(uint16_t index, uint16_t& count, float*& segments) {
  if (!ValidIndex(index)) return E_INVALIDARG;
  count = 0;
  segments = nullptr;
  QORSettingRepository* r = Repository();
  if (!r) return S_OK;
  const std::string countKey = Key("LinetypeSegmentCount", index);
  int32_t stored = 0;
  if (r->ReadSetting(countKey.c_str(), &stored, 1) != 1) {
    // No count is no segments; a count of another type is a broken entry.
    QORSettingInfo info;
    if (SUCCEEDED(r->GetInfo(countKey.c_str(), info)) && info.level != QORSettingLevel::Default)
      return Refuse(index, "its count is not a 32-bit whole number");
    return S_OK;
  }
  if (stored == 0) return S_OK;
  // The count comes from the user's file: it must fit the count's type
  // before it sizes anything, and the segments must hold exactly that many.
  if (stored < 0 || stored > UINT16_MAX)
    return Refuse(index, "its count " + std::to_string(stored) + " is out of range");
  std::unique_ptr<float[]> values(new float[static_cast<size_t>(stored)]);
  if (r->ReadSetting(Key("LinetypeSegments", index).c_str(), values.get(), stored) != stored)
    return Refuse(index, "it does not hold " + std::to_string(stored) + " lengths");
  count = static_cast<uint16_t>(stored);
  segments = values.release();
  return S_OK;
}

HRESULT QORSetLinetypeSegments(uint16_t index, uint16_t count, const float* segments) {
  if (!ValidIndex(index) || (count > 0 && !segments)) return E_INVALIDARG;
  QORSettingRepository* r = Repository();
  if (!r) return E_FAIL;
  if (count > 0) {
    const HRESULT hr = r->WriteSetting(Key("LinetypeSegments", index).c_str(), segments, count);
    if (FAILED(hr)) return hr;
  }
  const int32_t stored = count;
  return r->WriteSetting(Key("LinetypeSegmentCount", index).c_str(), &stored, 1);
}

void QORSetModifyLineFont() { lineFontModified = true; }
bool QORIsLineFontModified() { return lineFontModified; }

char QORGetLockLinetype() { return lockCharacter; }
void QORSetLockLinetype(int locked) { lockCharacter = locked ? 'L' : 'V'; }
