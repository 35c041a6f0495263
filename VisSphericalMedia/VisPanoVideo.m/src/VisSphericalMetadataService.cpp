#include "VisSphericalMetadataService.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "QORFile.h"
#include "QORFileUpdate.h"
#include "VisMP4File.h"
#include "VisMP4Stream.h"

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

// Closes a descriptor when the call ends.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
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

// The length of an open file; false when it cannot be taken or is 0.
bool LengthOf(uint32_t file, uint32_t& length) {
  return QORFSeek(file, 0, QORFOriginEnd) == QORLibSuccess && QORFTell(file, &length) == QORLibSuccess &&
         length != 0;
}

// The boxes of a tree as they lie in the file it was read from.
VisMP4Relocation Layout(const VisMP4File& tree) {
  VisMP4Relocation layout;
  tree.Relocate(0, layout);
  layout.Finish();
  return layout;
}

// True when the bytes at a in input and at b in output (descriptors of the
// two files) agree: as many as the boxes that hold them have from there, up
// to a window that tells one chunk from its neighbours. An offset that
// addresses no byte of a box in one file must address none in the other.
// Read by position, one call a side: a movie has thousands of chunks, and a
// seek and a buffer refill for each cost more than the copy.
bool SameBytesAt(int input, const VisMP4Relocation& inputLayout, uint64_t a, int output,
                 const VisMP4Relocation& outputLayout, uint64_t b) {
  constexpr uint64_t kWindow = 64;
  const uint64_t n = std::min(kWindow, inputLayout.Extent(a));
  const uint64_t m = std::min(kWindow, outputLayout.Extent(b));
  if ((n == 0) != (m == 0)) return false;
  const auto k = static_cast<size_t>(std::min(n, m));
  if (k == 0) return true;
  uint8_t x[kWindow], y[kWindow];
  return ::pread(input, x, k, off_t(a)) == ssize_t(k) && ::pread(output, y, k, off_t(b)) == ssize_t(k) &&
         std::memcmp(x, y, k) == 0;
}

// True when each offset of was and the one of is at its index address the
// same bytes, and there are as many of each.
bool SameBytesAtAll(int input, const VisMP4Relocation& inputLayout, const std::vector<uint64_t>& was,
                    int output, const VisMP4Relocation& outputLayout, const std::vector<uint64_t>& is) {
  if (was.size() != is.size()) return false;
  for (size_t i = 0; i < was.size(); ++i)
    if (!SameBytesAt(input, inputLayout, was[i], output, outputLayout, is[i])) return false;
  return true;
}

// True when the movie at path loads as a box tree whose absolute offsets,
// table by table and entry by entry, and whose offsets relative to a box
// (track runs, segment index references) address the bytes that those of
// the input tree (still open as input, and as the descriptor inputFd)
// addressed.
bool ReadsBack(const VisMP4File& inputTree, uint32_t input, int inputFd, const QORString& path) {
  FileHandle file;
  uint32_t length = 0;
  if (!file.Open(path, "rb") || !LengthOf(file.get(), length)) return false;
  const Descriptor output(::open(path.CastToCharPtr(), O_RDONLY | O_CLOEXEC));
  if (output.get() < 0) return false;
  VisMP4File tree;
  if (FAILED(tree.Load(file.get(), 0, length))) return false;
  const auto before = inputTree.OffsetTables(), after = tree.OffsetTables();
  if (before.size() != after.size()) return false;
  // The input tree holds only the boxes the output kept: bytes of a box
  // taken out are addressed by nothing in the output.
  const VisMP4Relocation inputLayout = Layout(inputTree), outputLayout = Layout(tree);
  std::vector<uint64_t> was, is;
  for (size_t t = 0; t < before.size(); ++t) {
    if (FAILED(before[t]->ReadOffsets(input, was)) || FAILED(after[t]->ReadOffsets(file.get(), is)) ||
        !SameBytesAtAll(inputFd, inputLayout, was, output.get(), outputLayout, is))
      return false;
  }
  return SUCCEEDED(inputTree.RelativeReferences(input, was)) &&
         SUCCEEDED(tree.RelativeReferences(file.get(), is)) &&
         SameBytesAtAll(inputFd, inputLayout, was, output.get(), outputLayout, is);
}

// Opens the input when it is a plain file, and only then: a pipe would wait
// for a writer, a device would never end. The file checked is the one read:
// it is opened again through the descriptor that was checked, which stays
// open as fd (the caller's to close) for reads by position.
bool OpenPlainInput(const QORString& path, FileHandle& file, int& fd) {
  struct stat status {};
  fd = -1;
  if (::stat(path.CastToCharPtr(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  const int opened = ::open(path.CastToCharPtr(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (opened < 0) return false;
  if (::fstat(opened, &status) != 0 || !S_ISREG(status.st_mode) ||
      !file.Open(QORString("/proc/self/fd/" + std::to_string(opened)), "rb")) {
    ::close(opened);
    return false;
  }
  fd = opened;
  return true;
}

// True when path names nothing yet or, through links, a plain file: a pipe
// would wait for a reader, and a device or a folder cannot take a movie.
bool MayBecomeAMovie(const QORString& path) {
  struct stat status {};
  if (::stat(path.CastToCharPtr(), &status) == 0) return S_ISREG(status.st_mode);
  return errno == ENOENT;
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

    // Neither file is touched unless both are plain files (or the output is
    // still to be made).
    if (!MayBecomeAMovie(params_.outputPath)) return E_FAIL;
    VisMP4File tree;
    FileHandle input;
    int inputFd = -1;
    const bool opened = OpenPlainInput(params_.inputPath, input, inputFd);
    const Descriptor inputDescriptor(inputFd);
    if (!opened) return E_FAIL;
    uint32_t length = 0;
    if (!LengthOf(input.get(), length)) return E_FAIL;
    // Whatever the reason a movie cannot be read (a box that does not fit,
    // containers nested too deep), the service answers E_FAIL.
    if (FAILED(tree.Load(input.get(), 0, length))) return E_FAIL;
    // Offsets the copy would leave addressing other bytes: no movie.
    if (tree.HoldsOffsetsItCannotMove(input.get())) return E_FAIL;

    const VisMP4LeafBox box("uuid", 8, 0, payload.size(), payload.data());
    if (!tree.InjectSphericalBox(input.get(), box)) return E_FAIL;

    if (SameFile(params_.inputPath, params_.outputPath)) return E_FAIL;
    // The copy is written beside the output and replaces it only once it
    // reads back as a movie whose every offset addresses the bytes it
    // addressed in the input: a movie written in part is no result, and a
    // failure leaves whatever the output path held as it was.
    const HRESULT written =
        QORReplaceFile(params_.outputPath.str(), [&](const std::string& temporary) -> HRESULT {
          const QORString copy(temporary);
          FileHandle output;
          if (!output.Open(copy, "wb")) return E_FAIL;
          const HRESULT saved = tree.Save(input.get(), output.get());
          const bool closed = output.reset();
          return SUCCEEDED(saved) && closed && ReadsBack(tree, input.get(), inputFd, copy) ? S_OK : E_FAIL;
        });
    if (FAILED(written)) return E_FAIL;
    return S_OK;
  } catch (...) {
    return E_FAIL;  // out of memory: nothing crosses the exported entry
  }
}
