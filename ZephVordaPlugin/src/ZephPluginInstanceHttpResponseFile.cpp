/*
 * Writes a response body to a file while showing the download's progress. The constructor creates
 * the file, SetResponseHeaders looks for the expected length, and SetBodyBlock uses that length
 * for the percentage before it writes. EndResponse closes the file, after which further blocks
 * fail.
 */
#include "ZephPluginInstanceHttpResponseFile.h"

#include <cstdio>
#include <string>

#include "ZephPluginInfraDisplay.h"
#include "ZephPluginNLSString.h"

// An existing file at the path is emptied. A file that cannot be created is not reported here but
// by SetBodyBlock, as E_FAIL.
ZephPluginInstanceHttpResponseFile::ZephPluginInstanceHttpResponseFile(const ZephPluginString& path,
                                                                       ZephPluginInfraDisplay* display)
    : m_file(CreateFileW(path.GetWideCharPtr(), GENERIC_WRITE, 0 /* not shared */, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr)),
      m_display(display),
      m_expected(-1),
      m_received(0) {}

ZephPluginInstanceHttpResponseFile::~ZephPluginInstanceHttpResponseFile() { EndResponse(); }

HRESULT ZephPluginInstanceHttpResponseFile::SetResponseHeaders(const wchar_t* headers) {
  // -1 means that no length is known yet; once one was read, later headers are ignored.
  if (!headers || m_expected != -1) return S_OK;
  const std::wstring text(headers);
  size_t start = 0;
  for (;;) {
    // Splits at either character, so a CR LF pair yields an extra empty line, which has no colon
    // and is skipped.
    const size_t end = text.find_first_of(L"\r\n", start);
    // The text after the last line end is not a complete line.
    if (end == std::wstring::npos) break;
    const std::wstring line = text.substr(start, end - start);
    start = end + 1;
    const size_t colon = line.find(L':');
    if (colon == std::wstring::npos) continue;
    // Compares just the part before the colon, ignoring case, so "Content-Length" matches as well.
    if (CompareStringOrdinal(line.c_str(), static_cast<int>(colon), L"Content-length", -1, TRUE) !=
        CSTR_EQUAL)
      continue;
    int length = 0;
    if (swscanf(line.c_str() + colon + 1, L"%d", &length) == 1) {
      m_expected = length;
      break;
    }
  }
  return S_OK;
}

HRESULT ZephPluginInstanceHttpResponseFile::SetBodyBlock(const unsigned char* bytes, unsigned length) {
  if (!bytes || length == 0) return S_OK;
  // Without a positive length there is no percentage to show, which also rules out a division by
  // zero.
  if (m_expected > 0) {
    m_received += length;
    if (m_display) {
      // With 512 of 2048 bytes received this gives 25; the fraction is cut off, not rounded.
      const auto percent = static_cast<long long>(m_received * 100.0 / m_expected);
      m_display->StartAnimation(
          ZephPluginNLSString::QueryNLS(L"ZephPluginInfra", L"Downloading", L"Downloading ...") + L" " +
          std::to_wstring(percent).c_str() + L"%");
    }
  }
  if (m_file == INVALID_HANDLE_VALUE) return E_FAIL;
  DWORD written = 0;
  // A lost block would leave a truncated installer that looks complete.
  if (!WriteFile(m_file, bytes, length, &written, nullptr) || written != length) return E_FAIL;
  return S_OK;
}

HRESULT ZephPluginInstanceHttpResponseFile::EndResponse() {
  // Resetting the handle lets the destructor call this again after an explicit end without closing
  // twice.
  if (m_file != INVALID_HANDLE_VALUE) {
    CloseHandle(m_file);
    m_file = INVALID_HANDLE_VALUE;
  }
  return S_OK;
}
