// ZephPluginInstanceHttpResponseFile: writes a response body to a file (the
// installer downloads), showing the percentage received on the loading display
// when the response announced its length.
#pragma once

#include <windows.h>

#include "ZephPluginInstanceHttp.h"
#include "ZephPluginString.h"

class ZephPluginInfraDisplay;

class ZephPluginInstanceHttpResponseFile : public ZephPluginInstanceHttp {
 public:
  // Creates (or replaces) `path` for writing, unshared. When that fails every
  // body block answers E_FAIL. `display` (not owned, may be null) must outlive
  // the sink.
  ZephPluginInstanceHttpResponseFile(const ZephPluginString& path, ZephPluginInfraDisplay* display);
  ~ZephPluginInstanceHttpResponseFile() override;

  // Takes the expected length from the first "Content-length" line; S_OK.
  HRESULT SetResponseHeaders(const wchar_t* headers) override;
  // E_FAIL without a file or when the block could not be written whole.
  HRESULT SetBodyBlock(const unsigned char* bytes, unsigned length) override;
  // Closes the file; S_OK.
  HRESULT EndResponse() override;

  // -1 until a length header was seen.
  int GetExpectedLength() const { return m_expected; }
  unsigned GetReceivedLength() const { return m_received; }

 private:
  HANDLE m_file;
  ZephPluginInfraDisplay* m_display;
  int m_expected;
  unsigned m_received;
};
