#include "OrrinSessionLocalSaveStream.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "JSONStreams.h"
#include "OrrinEngOpenSaveServices.h"

HRESULT OrrinSessionLocalSaveStream::StreamBlock(char** buffer, uint32_t& length) {
  std::vector<QORUnicodeString> ids;
  const HRESULT hr = OrrinEngOpenSaveServices::GetRootPhysicalIds(ids);
  if (FAILED(hr) || ids.empty()) return hr;
  JSON::JOStream block;
  block.Add("version", 1);
  block.Add("rootPhysicalIdList", ids);
  const std::string text = block.Stringify().str();
  if (text.size() > std::numeric_limits<uint32_t>::max()) return E_FAIL;
  length = static_cast<uint32_t>(text.size());
  if (length >= 1 && buffer) {
    // The local save frees it with the C allocator.
    char* bytes = static_cast<char*>(std::malloc(length));
    if (!bytes) return E_OUTOFMEMORY;
    std::memcpy(bytes, text.data(), length);
    *buffer = bytes;
  }
  return S_OK;
}

QORString OrrinSessionLocalSaveStream::GetUnstreamerClassName() { return QORString(kUnstreamClassName); }
