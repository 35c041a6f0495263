/*
 * Generates the QORSet functions that store visualization settings. Each one passes its own
 * setting name and value to a typed helper, which fetches the repository again and hands back the
 * result of the write, or E_FAIL when there is no repository. Nothing is cached between calls.
 */
#include "QORVisualizationSettingWriters.h"

#include "QORSettingRepository.h"
#include "QORVizVisualizationSettingCtrl.h"

namespace {

QORSettingRepository* Repository() {
  return QORSettingRepository::GetRepository(QORVizVisualizationSettingCtrl::RepositoryName(), 0, 1, nullptr);
}

// Every non-zero int is stored as true, so 2 and -1 read back the same as 1.
HRESULT WriteBool(const char* name, int value) {
  QORSettingRepository* r = Repository();
  return r ? r->WriteSetting(name, value != 0, 0) : E_FAIL;
}
HRESULT WriteInt(const char* name, int value) {
  QORSettingRepository* r = Repository();
  const int32_t stored = value;
  return r ? r->WriteSetting(name, &stored, 1, 0) : E_FAIL;
}
HRESULT WriteReal(const char* name, float value) {
  QORSettingRepository* r = Repository();
  return r ? r->WriteSetting(name, &value, 1, 0) : E_FAIL;
}
// A color is one setting of three numbers in red, green, blue order, the order in which the
// readers unpack it. No range is applied here: 300 is handed on as 300, and the matching QORGet
// function clamps it to 255.
HRESULT WriteColor(const char* name, unsigned int red, unsigned int green, unsigned int blue) {
  QORSettingRepository* r = Repository();
  const int32_t rgb[3] = {static_cast<int32_t>(red), static_cast<int32_t>(green), static_cast<int32_t>(blue)};
  return r ? r->WriteSetting(name, rgb, 3, 0) : E_FAIL;
}

}  // namespace

#define QOR_VIS_WRITER_IMPL_BOOL(N) \
  HRESULT QORSet##N(int value) { return WriteBool(#N, value); }
#define QOR_VIS_WRITER_IMPL_INT(N) \
  HRESULT QORSet##N(int value) { return WriteInt(#N, value); }
#define QOR_VIS_WRITER_IMPL_REAL(N) \
  HRESULT QORSet##N(float value) { return WriteReal(#N, value); }
#define QOR_VIS_WRITER_IMPL_COLOR(N)                                           \
  HRESULT QORSet##N(unsigned int red, unsigned int green, unsigned int blue) { \
    return WriteColor(#N, red, green, blue);                                   \
  }
#define QOR_VIS_WRITER_IMPL_Bool(N) QOR_VIS_WRITER_IMPL_BOOL(N)
#define QOR_VIS_WRITER_IMPL_BoolW(N) QOR_VIS_WRITER_IMPL_BOOL(N)
#define QOR_VIS_WRITER_IMPL_Occlusion(N) QOR_VIS_WRITER_IMPL_BOOL(N)
#define QOR_VIS_WRITER_IMPL_Int(N) QOR_VIS_WRITER_IMPL_INT(N)
#define QOR_VIS_WRITER_IMPL_FsaaCode(N) QOR_VIS_WRITER_IMPL_INT(N)
#define QOR_VIS_WRITER_IMPL_SliCode(N) QOR_VIS_WRITER_IMPL_INT(N)
#define QOR_VIS_WRITER_IMPL_TransparencyCode(N) QOR_VIS_WRITER_IMPL_INT(N)
#define QOR_VIS_WRITER_IMPL_GraphicsApiCode(N) QOR_VIS_WRITER_IMPL_INT(N)
#define QOR_VIS_WRITER_IMPL_BackFaceCode(N) QOR_VIS_WRITER_IMPL_INT(N)
#define QOR_VIS_WRITER_IMPL_Retired(N) QOR_VIS_WRITER_IMPL_INT(N)
#define QOR_VIS_WRITER_IMPL_Real(N) QOR_VIS_WRITER_IMPL_REAL(N)
#define QOR_VIS_WRITER_IMPL_Color(N) QOR_VIS_WRITER_IMPL_COLOR(N)
#define QOR_VIS_WRITER_IMPL_ColorRW(N) QOR_VIS_WRITER_IMPL_COLOR(N)
// The kind is pasted onto the macro name to pick the stored form, so a kind without a mapping
// above does not compile. The defaults d0 to d2 matter to readers only.
#define QOR_VIS_WRITER_IMPL(kind, N, d0, d1, d2) QOR_VIS_WRITER_IMPL_##kind(N)

QOR_VIS_SETTING_ATTRIBUTES(QOR_VIS_WRITER_IMPL)
QOR_VIS_KERNEL_SETTINGS(QOR_VIS_WRITER_IMPL)
