#include "VisSphericalMetadataService.h"

#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "QORFile.h"
#include "VisMP4File.h"

namespace {

constexpr std::string_view kXmlHead =
    "<?xml version=\"1.0\"?><rdf:SphericalVideo\n"
    "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"\n"
    "xmlns:GSpherical=\"http://ns.google.com/videos/1.0/spherical/\">";
static_assert(kXmlHead.size() == 159);

constexpr std::string_view kXmlTail = "</rdf:SphericalVideo>";

// Spherical Video V1: ffcc8263-f855-4a93-8814-587a02521fdd.
constexpr uint8_t kSphericalBoxType[16] = {0xff, 0xcc, 0x82, 0x63, 0xf8, 0x55, 0x4a, 0x93,
                                           0x88, 0x14, 0x58, 0x7a, 0x02, 0x52, 0x1f, 0xdd};

// Closes a file handle when the call ends, whatever path it takes.
class FileHandle {
 public:
  FileHandle() = default;
  ~FileHandle() { reset(); }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  bool Open(const QORString& path, const char* mode) {
    reset();
    uint32_t handle = 0;
    if (QORFOpen(path.CastToCharPtr(), mode, &handle) != QORLibSuccess) return false;
    handle_ = handle;
    open_ = true;
    return true;
  }
  uint32_t get() const { return handle_; }
  // Closes now; false when buffered data could not be written.
  bool reset() {
    if (!open_) return true;
    open_ = false;
    return QORFClose(handle_) == QORLibSuccess;
  }

 private:
  uint32_t handle_ = 0;
  bool open_ = false;
};

// The part of path from its last "." on; empty when there is none.
std::string_view Extension(const QORString& path) {
  const std::string& text = path.str();
  const size_t dot = text.rfind('.');
  return dot == std::string::npos ? std::string_view() : std::string_view(text).substr(dot);
}

// Two spellings of one existing file would make the output truncate the
// input before it is read.
bool SameFile(const QORString& a, const QORString& b) {
  std::error_code ec;
  return std::filesystem::equivalent(a.str(), b.str(), ec) && !ec;
}

// True when the movie at path loads as a box tree.
bool ReadsBack(const QORString& path) {
  FileHandle file;
  if (!file.Open(path, "rb")) return false;
  uint32_t length = 0;
  if (QORFSeek(file.get(), 0, QORFOriginEnd) != QORLibSuccess ||
      QORFTell(file.get(), &length) != QORLibSuccess || length == 0)
    return false;
  VisMP4File tree;
  return SUCCEEDED(tree.Load(file.get(), 0, length));
}

// Removes what the service wrote at path, unless it is no plain file (a
// device named as the output stays).
void RemoveRegularFile(const QORString& path) {
  std::error_code ec;
  if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path.str(), ec)))
    std::filesystem::remove(path.str(), ec);
}

}  // namespace

VisSphericalMetadataService::InputParams::InputParams() = default;
VisSphericalMetadataService::InputParams::InputParams(const InputParams&) = default;
VisSphericalMetadataService::InputParams::InputParams(InputParams&&) noexcept = default;
VisSphericalMetadataService::InputParams& VisSphericalMetadataService::InputParams::operator=(
    const InputParams&) = default;
VisSphericalMetadataService::InputParams& VisSphericalMetadataService::InputParams::operator=(
    InputParams&&) noexcept = default;
VisSphericalMetadataService::InputParams::~InputParams() = default;

VisSphericalMetadataService::VisSphericalMetadataService(const InputParams& params)
    : xmlHead_(std::string(kXmlHead)), xmlTail_(std::string(kXmlTail)), params_(params) {
  std::memcpy(boxType_, kSphericalBoxType, sizeof boxType_);
}

VisSphericalMetadataService::VisSphericalMetadataService(const VisSphericalMetadataService&) = default;
VisSphericalMetadataService& VisSphericalMetadataService::operator=(const VisSphericalMetadataService&) =
    default;
VisSphericalMetadataService::~VisSphericalMetadataService() = default;

bool VisSphericalMetadataService::CheckParams() const {
  if (params_.inputPath.IsEmpty() || params_.outputPath.IsEmpty()) return false;
  if (params_.inputPath == params_.outputPath) return false;
  const std::string_view extension = Extension(params_.inputPath);
  return extension == ".mp4" || extension == ".mov";
}

void VisSphericalMetadataService::GenerateMetadata() {
  std::string text = xmlHead_.str();
  text += "<GSpherical:Spherical>true</GSpherical:Spherical>";
  text += "<GSpherical:Stitched>true</GSpherical:Stitched>";
  if (!params_.stitchingSoftware.IsEmpty()) {
    text += "<GSpherical:StitchingSoftware>";
    text += params_.stitchingSoftware.str();
    text += "</GSpherical:StitchingSoftware>";
  }
  text += "<GSpherical:ProjectionType>equirectangular</GSpherical:ProjectionType>";
  text += "<GSpherical:InitialViewHeadingDegrees>0</GSpherical:InitialViewHeadingDegrees>";
  text += "<GSpherical:InitialViewPitchDegrees>0</GSpherical:InitialViewPitchDegrees>";
  text += "<GSpherical:InitialViewRollDegrees>0</GSpherical:InitialViewRollDegrees>";
  text += xmlTail_.str();
  metadata_ = QORString(std::move(text));
}

HRESULT VisSphericalMetadataService::InjectMetadata() {
  try {
    if (!CheckParams()) return E_FAIL;
    GenerateMetadata();
    std::vector<uint8_t> payload(boxType_, boxType_ + sizeof boxType_);
    payload.insert(payload.end(), metadata_.str().begin(), metadata_.str().end());

    VisMP4File tree;
    FileHandle input;
    if (!input.Open(params_.inputPath, "rb")) return E_FAIL;
    uint32_t length = 0;
    if (QORFSeek(input.get(), 0, QORFOriginEnd) != QORLibSuccess ||
        QORFTell(input.get(), &length) != QORLibSuccess || length == 0)
      return E_FAIL;
    // Whatever the reason a movie cannot be read (a box that does not fit,
    // containers nested too deep), the service answers E_FAIL.
    if (FAILED(tree.Load(input.get(), 0, length))) return E_FAIL;

    const VisMP4LeafBox box("uuid", 8, 0, payload.size(), payload.data());
    if (!tree.InjectSphericalBox(input.get(), box)) return E_FAIL;

    if (SameFile(params_.inputPath, params_.outputPath)) return E_FAIL;
    FileHandle output;
    if (!output.Open(params_.outputPath, "wb")) return E_FAIL;
    const HRESULT saved = tree.Save(input.get(), output.get());
    const bool closed = output.reset();
    if (FAILED(saved) || !closed) return E_FAIL;
    // A movie that cannot be read again is no result: it is not left behind
    // as one.
    if (!ReadsBack(params_.outputPath)) {
      RemoveRegularFile(params_.outputPath);
      return E_FAIL;
    }
    return S_OK;
  } catch (...) {
    return E_FAIL;  // out of memory: nothing crosses the exported entry
  }
}
