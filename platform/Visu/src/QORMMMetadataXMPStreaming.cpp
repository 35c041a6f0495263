#include "QORMMMetadataXMPStreaming.h"

#include <cstdio>
#include <cstring>

#include "QORFileUpdate.h"
#include "QORVisuFile.h"

namespace {

// The name that opens the payload of an APP1 segment holding XMP.
const char kXmpSignature[] = "http://ns.adobe.com/xap/1.0/";  // with its zero byte: 29 bytes
constexpr size_t kXmpSignatureSize = sizeof kXmpSignature;
constexpr size_t kMaxSegmentPayload = 65535 - 2;

bool IsJpeg(const std::string& bytes) {
  return bytes.size() >= 4 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xD8;
}

// The file with its XMP segments among the leading marker segments replaced
// by one holding packet, placed after the leading APP0 segments. False for a
// file whose leading segments run past its end.
bool Rebuild(const std::string& in, const std::string& packet, std::string& out) {
  std::string head, xmp, tail;
  size_t at = 2;
  bool afterApp0 = false;
  while (true) {
    if (at + 4 > in.size()) return false;
    const uint8_t marker = uint8_t(in[at + 1]);
    if (uint8_t(in[at]) != 0xFF) return false;
    const bool app = (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE;
    if (!app) break;
    const size_t length = (size_t(uint8_t(in[at + 2])) << 8) | uint8_t(in[at + 3]);
    if (length < 2 || at + 2 + length > in.size()) return false;
    const std::string segment = in.substr(at, 2 + length);
    const bool isXmp = marker == 0xE1 && length - 2 >= kXmpSignatureSize &&
                       std::memcmp(in.data() + at + 4, kXmpSignature, kXmpSignatureSize) == 0;
    if (!isXmp) {
      if (marker == 0xE0 && !afterApp0)
        head += segment;
      else {
        afterApp0 = true;
        tail += segment;
      }
    }
    at += 2 + length;
  }
  const size_t length = 2 + kXmpSignatureSize + packet.size();
  xmp = "\xFF\xE1";
  xmp += char(length >> 8);
  xmp += char(length & 0xFF);
  xmp.append(kXmpSignature, kXmpSignatureSize);
  xmp += packet;
  out = in.substr(0, 2) + head + xmp + tail + in.substr(at);
  return true;
}

}  // namespace

HRESULT QORMMMetadataXMPStreaming::OpenFile(const char* path, bool forUpdate) {
  path_.clear();
  forUpdate_ = false;
  if (!path || !*path) return E_INVALIDARG;
  std::string bytes;
  if (!qorvisu::ReadWholeFile(path, bytes) || !IsJpeg(bytes)) return E_FAIL;
  path_ = path;
  forUpdate_ = forUpdate;
  return S_OK;
}

HRESULT QORMMMetadataXMPStreaming::WriteXMP(const QORMMMetadataXMP* record) {
  if (path_.empty() || !forUpdate_) return E_UNEXPECTED;
  if (!record) return E_INVALIDARG;
  const std::string packet = record->Serialize();
  if (kXmpSignatureSize + packet.size() > kMaxSegmentPayload) return E_INVALIDARG;
  // Read and rewritten under the folder's lock, so that no other writer's
  // picture is lost in between.
  const auto rebuild = [&](const std::string* in, std::string& out) -> HRESULT {
    return in && IsJpeg(*in) && Rebuild(*in, packet, out) ? S_OK : E_FAIL;
  };
  return SUCCEEDED(QORUpdateFile(path_, rebuild, qorvisu::kMaxWholeFileSize)) ? S_OK : E_FAIL;
}
