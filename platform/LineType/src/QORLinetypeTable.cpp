#include "QORLinetypeTable.h"

#include <string>

#include "QORSettingRepository.h"

namespace {

QORSettingRepository* Repository() {
  return QORSettingRepository::GetRepository("LinetypeRepository", 0, 1, nullptr);
}

bool ValidIndex(uint16_t index) { return index >= 1 && index <= QORLinetypeMaxIndex; }

std::string Key(const char* what, uint16_t index) { return std::string(what) + "." + std::to_string(index); }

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
  int32_t stored = 0;
  QORSettingRepository* r = Repository();
  if (r && r->ReadSetting(Key("LinetypeSegmentCount", index).c_str(), &stored, 1) != 1) stored = 0;
  float* values = nullptr;
  if (r && stored > 0) {
    values = new float[stored];
    if (r->ReadSetting(Key("LinetypeSegments", index).c_str(), values, stored) != stored) {
      delete[] values;
      values = nullptr;
      stored = 0;
    }
  }
  count = static_cast<uint16_t>(stored);
  segments = values;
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
