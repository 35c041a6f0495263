#include "ZephPluginCmdLine.h"

#include <shellapi.h>

#include "ZephPluginUnique.h"

HRESULT ZephPluginCmdLine::Split(const ZephPluginString& line, ZephPluginStringList& out) {
  // The system answers an empty line with the path of the running program.
  if (line.IsEmpty()) return E_FAIL;
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(line.GetWideCharPtr(), &count);
  ZephPluginUniqueLocal owner(reinterpret_cast<HLOCAL>(arguments));
  if (!arguments || count <= 0) return E_FAIL;
  for (int i = 0; i < count; ++i) out.AddTail(arguments[i]);
  return S_OK;
}
