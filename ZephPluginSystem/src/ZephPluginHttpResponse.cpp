/*
 * Traces each of the four response calls to the shared HTTP trace channel and answers E_NOTIMPL,
 * so neither the headers, the body, the end nor an error is processed or stored here. The methods
 * share no state and need no order of calls.
 */
#include "ZephPluginHttpResponse.h"

#include "ZephPluginHttpInternet.h"
#include "ZephPluginLogTrace.h"

namespace {
constexpr int kDumpBytesPerLine = 16;
}

ZephPluginHttpResponse::ZephPluginHttpResponse() = default;

ZephPluginHttpResponse::~ZephPluginHttpResponse() = default;

HRESULT ZephPluginHttpResponse::SetResponseHeaders(const ZephPluginString& headers) {
  ZephPluginLogTrace::TraceEx(zephhttp::kTraceChannel, "-> SetResponseHeaders\r\n");
  ZephPluginLogTrace::TraceEx(zephhttp::kTraceChannel, "%s\r\n", headers.GetCharPtr());
  return E_NOTIMPL;
}

HRESULT ZephPluginHttpResponse::SetBodyBlock(unsigned char* data, unsigned size) {
  ZephPluginLogTrace::TraceEx(zephhttp::kTraceChannel, "-> SetBodyBlock (%i)\r\n", static_cast<int>(size));
  // A null block still leaves its size in the trace above; only the dump, 16 bytes to a line, is
  // skipped.
  if (data) ZephPluginLogTrace::DumpEx(zephhttp::kTraceChannel, data, size, kDumpBytesPerLine);
  return E_NOTIMPL;
}

HRESULT ZephPluginHttpResponse::EndResponse() {
  ZephPluginLogTrace::TraceEx(zephhttp::kTraceChannel, "-> EndResponse\r\n");
  return E_NOTIMPL;
}

HRESULT ZephPluginHttpResponse::SetError(const ZephPluginString& text, unsigned code) {
  ZephPluginLogTrace::TraceEx(zephhttp::kTraceChannel, "-> SetError '%s' %d\r\n", text.GetCharPtr(),
                              static_cast<int>(code));
  return E_NOTIMPL;
}
