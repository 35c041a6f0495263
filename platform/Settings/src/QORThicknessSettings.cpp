#include "QORThicknessSettings.h"

#include <array>

namespace {

constexpr const char* kPixel = "Pixel";
constexpr const char* kMM = "MM";

// The first eight thicknesses grow; the others start as the thinnest.
int DefaultPixel(int number) { return number <= 8 ? number : 1; }
float DefaultMM(int number) {
  constexpr float sizes[] = {0.13f, 0.25f, 0.35f, 0.5f, 0.7f, 1.0f, 1.4f, 2.0f};
  return number <= 8 ? sizes[number - 1] : 0.13f;
}

bool InRange(int number) { return number >= 1 && number <= kQORThicknessCount; }

template <class T>
std::array<T, kQORThicknessCount> ReadTable(QORSettingRepository* r, const char* key, T (*fallback)(int)) {
  std::array<T, kQORThicknessCount> table;
  if (!r || r->ReadSetting(key, table.data(), kQORThicknessCount) != kQORThicknessCount)
    for (int n = 1; n <= kQORThicknessCount; ++n) table[static_cast<size_t>(n - 1)] = fallback(n);
  return table;
}

template <class T>
HRESULT WriteOne(const char* key, T (*fallback)(int), int number, T value) {
  QORSettingRepository* r = QORGetThicknessRepository();
  if (!r) return E_FAIL;
  std::array<T, kQORThicknessCount> table = ReadTable(r, key, fallback);
  table[static_cast<size_t>(number - 1)] = value;
  return r->WriteSetting(key, table.data(), kQORThicknessCount);
}

}  // namespace

QORSettingRepository* QORGetThicknessRepository() {
  return QORSettingRepository::GetRepository("ThicknessRepository", 0, 1, nullptr);
}

int QORGetPixelThickness(int number, int) {
  if (!InRange(number)) return 0;
  return ReadTable<int32_t>(QORGetThicknessRepository(), kPixel,
                            DefaultPixel)[static_cast<size_t>(number - 1)];
}

float QORGetMMThickness(int number, int) {
  if (!InRange(number)) return 0;
  return ReadTable<float>(QORGetThicknessRepository(), kMM, DefaultMM)[static_cast<size_t>(number - 1)];
}

HRESULT QORSetPixelThickness(int number, int value) {
  if (!InRange(number) || value < 1 || value > 16) return E_INVALIDARG;
  return WriteOne<int32_t>(kPixel, DefaultPixel, number, value);
}

HRESULT QORSetMMThickness(int number, float value) {
  if (!InRange(number) || !(value >= 0.0f && value <= 999.99f)) return E_INVALIDARG;
  return WriteOne<float>(kMM, DefaultMM, number, value);
}

HRESULT QORSetLockThickness(int locked) {
  QORSettingRepository* r = QORGetThicknessRepository();
  return r ? r->SetLock(kPixel, locked != 0) : E_FAIL;
}
