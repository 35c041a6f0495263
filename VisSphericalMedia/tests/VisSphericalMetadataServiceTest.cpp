// The spherical metadata service through the library's exported class, on
// movies built byte by byte and, where Debian's ffmpeg and exiftool are
// installed, on a real encoded movie read back by them.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "QORFileState.h"
#include "QORPipeWatch.h"
#include "QORTestSupport.h"
#include "VisMP4TestMovie.h"
#include "VisSmallDisk.h"
#include "VisSphericalMetadataService.h"

using namespace vistest;
namespace fs = std::filesystem;

namespace {

const char kDefaultSoftware[] = "Halvorn Veridane: Vindral Engine";

const uint8_t kBoxType[16] = {0xff, 0xcc, 0x82, 0x63, 0xf8, 0x55, 0x4a, 0x93,
                              0x88, 0x14, 0x58, 0x7a, 0x02, 0x52, 0x1f, 0xdd};

std::string ExpectedXml(const std::string& software) {
  std::string xml =
      "<?xml version=\"1.0\"?><rdf:SphericalVideo\n"
      "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"\n"
      "xmlns:GSpherical=\"http://ns.google.com/videos/1.0/spherical/\">"
      "<GSpherical:Spherical>true</GSpherical:Spherical>"
      "<GSpherical:Stitched>true</GSpherical:Stitched>";
  if (!software.empty())
    xml += "<GSpherical:StitchingSoftware>" + software + "</GSpherical:StitchingSoftware>";
  xml +=
      "<GSpherical:ProjectionType>equirectangular</GSpherical:ProjectionType>"
      "<GSpherical:InitialViewHeadingDegrees>0</GSpherical:InitialViewHeadingDegrees>"
      "<GSpherical:InitialViewPitchDegrees>0</GSpherical:InitialViewPitchDegrees>"
      "<GSpherical:InitialViewRollDegrees>0</GSpherical:InitialViewRollDegrees>"
      "</rdf:SphericalVideo>";
  return xml;
}

Bytes Chunks() { return Cat({Text("V1V1"), Text("A1A1"), Text("V2V2"), Text("A2A2")}); }

// ftyp, moov (two video tracks around an audio track, after afterMvhd),
// mdat; the chunk offsets point at the chunks of mdat.
Bytes Movie(bool withVideo = true, const Bytes& afterMvhd = Bytes()) {
  const auto moov = [&](uint32_t at) {
    const Bytes avc1 = Box("avc1", Zeros(70));
    const Bytes audio =
        Trak("soun", SoundDescription("mp4a", 0, Box("esds", Zeros(20))), Co64({at + 4, at + 12}));
    if (!withVideo) return Box("moov", Cat({Box("mvhd", Zeros(100)), afterMvhd, audio}));
    return Box("moov", Cat({Box("mvhd", Zeros(100)), afterMvhd, Trak("vide", avc1, Stco({at})), audio,
                            Trak("vide", avc1, Stco({at + 8}))}));
  };
  const size_t at = Ftyp().size() + moov(0).size() + 8;
  return Cat({Ftyp(), moov(uint32_t(at)), Box("mdat", Chunks())});
}

VisSphericalMetadataService::InputParams Params(const fs::path& in, const fs::path& out) {
  VisSphericalMetadataService::InputParams params;
  params.inputPath = in.string();
  params.outputPath = out.string();
  return params;
}

HRESULT Inject(const VisSphericalMetadataService::InputParams& params) {
  VisSphericalMetadataService service(params);
  return service.InjectMetadata();
}

// Runs a shell command; its standard output, and whether it exited with 0.
bool RunShell(const std::string& command, std::string* output = nullptr) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return false;
  std::string text;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  const int status = pclose(pipe);
  if (output) *output = text;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool HasTool(const char* name) { return RunShell(std::string("command -v ") + name + " >/dev/null 2>&1"); }

// ffmpeg decodes the movie at path with no error, frame for frame as frames
// (its frame digests) say, and ffprobe finds its equirectangular projection.
void ExpectDecodesAsSphericalVideo(const std::string& path, const std::string& frames) {
  std::string errors, digests, probe;
  ASSERT_TRUE(RunShell("ffmpeg -v error -i '" + path + "' -f null - 2>&1", &errors));
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 0) << errors.substr(0, 400);
  ASSERT_TRUE(RunShell("ffmpeg -v error -i '" + path + "' -f framemd5 - 2>&1", &digests));
  EXPECT_EQ(digests, frames);
  ASSERT_TRUE(RunShell(
      "ffprobe -v error -show_entries stream_side_data=projection -of csv=p=0 '" + path + "'", &probe));
  EXPECT_NE(probe.find("equirectangular"), std::string::npos) << probe;
}

// Every entry of each random access index of movie (version 0 or 1) names
// a fragment's first byte.
void ExpectIndexNamesFragments(const Bytes& movie) {
  const auto tfras = FindAll(Walk(movie), "mfra/tfra");
  ASSERT_FALSE(tfras.empty());
  for (const Found& f : tfras) {
    const size_t content = f.at + f.header;
    const bool wide = movie[content] == 1;
    const uint32_t lengths = GetU32(movie, content + 8), count = GetU32(movie, content + 12);
    const size_t stride = (wide ? 16 : 8) + ((lengths >> 4) & 3) + ((lengths >> 2) & 3) + (lengths & 3) + 3;
    ASSERT_LE(16 + count * stride, f.size - f.header);
    for (uint32_t i = 0; i < count; ++i) {
      const size_t entry = content + 16 + i * stride;
      const uint64_t moof = wide ? GetU64(movie, entry + 8) : GetU32(movie, entry + 4);
      ASSERT_LT(moof + 8, movie.size());
      EXPECT_EQ(std::string(movie.begin() + moof + 4, movie.begin() + moof + 8), "moof") << moof;
    }
  }
}

// Injects in a child process whose files cannot grow past limit bytes, so
// that writing the copy fails half-way; the child's answer.
HRESULT InjectInFilesOfAtMost(const VisSphericalMetadataService::InputParams& params, rlim_t limit) {
  const pid_t child = fork();
  if (child < 0) return E_UNEXPECTED;
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
    const rlimit files = {limit, limit};
    if (setrlimit(RLIMIT_FSIZE, &files) != 0) _exit(3);
    const HRESULT hr = Inject(params);
    _exit(hr == S_OK ? 0 : hr == E_FAIL ? 1 : 2);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return E_UNEXPECTED;
  const HRESULT answers[] = {S_OK, E_FAIL, E_UNEXPECTED, E_UNEXPECTED};
  return WEXITSTATUS(status) < 4 ? answers[WEXITSTATUS(status)] : E_UNEXPECTED;
}

using qortest::FileState;
using qortest::StateOf;

class VisSphericalMetadataServiceTest : public ::testing::Test {
 protected:
  qortest::TempFolder temp_{"visspherical"};
  fs::path Path(const char* name) const { return temp_.path() / name; }
};

// An output with a second name is written in place (both names see the
// movie). On a disk with room for its copy beside it but not for it to grow
// in place, the injection fails and leaves it as it was under both names,
// with nothing beside it.
TEST_F(VisSphericalMetadataServiceTest, AFailedInjectionIntoAHardLinkedOutputOnAFullDiskLeavesItAsItWas) {
  const std::string older(40960, 'o');
  const fs::path input = Path("in.mp4"), disk = temp_.path() / "disk", report = temp_.path() / "report";
  const Bytes movie = [] {
    const Bytes small = Movie();
    // The same movie with 100 KB more media data after its chunks.
    Bytes grown = small;
    const uint32_t size = GetU32(grown, grown.size() - Chunks().size() - 8) + 100000;
    grown.insert(grown.end(), 100000, 0);
    const size_t at = grown.size() - 100000 - Chunks().size() - 8;
    grown[at] = uint8_t(size >> 24), grown[at + 1] = uint8_t(size >> 16), grown[at + 2] = uint8_t(size >> 8),
    grown[at + 3] = uint8_t(size);
    return grown;
  }();
  WriteFile(input, movie);
  ASSERT_EQ(Inject(Params(input, Path("check.mp4"))), S_OK);  // the movie injects where there is room
  fs::create_directories(disk);
  const int status = OnASmallDisk(disk, 152 * 1024, [&] {
    { std::ofstream(disk / "out.mp4", std::ios::binary) << older; }
    fs::create_hard_link(disk / "out.mp4", disk / "other.mp4");
    const HRESULT hr = Inject(Params(input, disk / "out.mp4"));
    std::ofstream out(report);
    out << (hr == E_FAIL ? "E_FAIL" : hr == S_OK ? "S_OK" : "other") << "\n";
    out << (qortest::StateOf(disk / "out.mp4").content == older)
        << (qortest::StateOf(disk / "other.mp4").content == older) << "\n";
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(disk)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) out << name << " ";
    return 0;
  });
  if (status == 77) GTEST_SKIP() << "no file system of a test's own can be mounted here";
  ASSERT_EQ(status, 0);
  std::ifstream in(report);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "E_FAIL\n11\nother.mp4 out.mp4 ");
}

}  // namespace

TEST_F(VisSphericalMetadataServiceTest, ChecksPathsBeforeReading) {
  struct Case {
    const char* input;
    const char* output;
    HRESULT hr;
  };
  const Case cases[] = {
      {"clip.mp4", "out.mp4", S_OK},   {"clip.mov", "out.mov", S_OK}, {"clip.mov", "out.any", S_OK},
      {"clip.MP4", "out.mp4", E_FAIL}, {"clip", "out.mp4", E_FAIL},   {"clip.mp4.bak", "out.mp4", E_FAIL},
      {"clip.mp4", "", E_FAIL},        {"", "out.mp4", E_FAIL},       {"clip.mp4", "clip.mp4", E_FAIL},
  };
  const Bytes movie = Movie();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.input) + " -> " + c.output);
    fs::remove_all(temp_.path());
    fs::create_directories(temp_.path());
    if (*c.input) WriteFile(Path(c.input), movie);
    auto params = Params(*c.input ? Path(c.input) : fs::path(), *c.output ? Path(c.output) : fs::path());
    EXPECT_EQ(Inject(params), c.hr);
    if (*c.input) {
      EXPECT_EQ(ReadFile(Path(c.input)), movie);
    }
    if (*c.output && std::string(c.output) != c.input) {
      EXPECT_EQ(fs::exists(Path(c.output)), c.hr == S_OK);
    }
  }
}

TEST_F(VisSphericalMetadataServiceTest, WritesTheMetadataBoxIntoEachVideoTrack) {
  struct Case {
    const char* what;
    bool setSoftware;
    std::string software;
  };
  const Case cases[] = {
      {"default software", false, kDefaultSoftware},
      {"no software", true, ""},
      {"software with markup, unescaped", true, "Rig <A&B>"},
  };
  const Bytes movie = Movie();
  WriteFile(Path("in.mp4"), movie);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto params = Params(Path("in.mp4"), Path("out.mp4"));
    if (c.setSoftware) params.stitchingSoftware = c.software.c_str();
    ASSERT_EQ(Inject(params), S_OK);
    const Bytes out = ReadFile(Path("out.mp4"));
    const std::string xml = ExpectedXml(c.software);
    const Bytes box =
        Cat({U32(uint32_t(24 + xml.size())), Text("uuid"), Bytes(kBoxType, kBoxType + 16), Text(xml)});

    const auto after = Walk(out);
    const auto tracks = FindAll(after, "moov/trak");
    const auto boxes = FindAll(after, "moov/trak/uuid");
    ASSERT_EQ(tracks.size(), 3u);
    ASSERT_EQ(boxes.size(), 2u);
    // The box closes each video track; the audio track between them has none.
    EXPECT_EQ(boxes[0].at + boxes[0].size, tracks[0].at + tracks[0].size);
    EXPECT_EQ(boxes[1].at + boxes[1].size, tracks[2].at + tracks[2].size);
    for (const Found& f : boxes) EXPECT_EQ(Bytes(out.begin() + f.at, out.begin() + f.at + f.size), box);

    // Everything else is the input's, with the chunk offsets moved along.
    EXPECT_EQ(out.size(), movie.size() + 2 * box.size());
    EXPECT_EQ(Bytes(out.end() - 4 * 4, out.end()), Chunks());
    const auto before = Walk(movie);
    for (const char* table : {"moov/trak/mdia/minf/stbl/stco", "moov/trak/mdia/minf/stbl/co64"}) {
      const auto oldTables = FindAll(before, table), newTables = FindAll(after, table);
      ASSERT_EQ(newTables.size(), oldTables.size());
      for (size_t t = 0; t < oldTables.size(); ++t) {
        const auto oldOffsets = ChunkOffsets(movie, oldTables[t]),
                   newOffsets = ChunkOffsets(out, newTables[t]);
        ASSERT_EQ(newOffsets.size(), oldOffsets.size());
        for (size_t i = 0; i < oldOffsets.size(); ++i)
          EXPECT_EQ(newOffsets[i], oldOffsets[i] + 2 * box.size());
      }
    }
  }
}

// Media data of several copy blocks, the last one partial, lands byte for
// byte where the shifted chunk offsets say, in both layouts.
TEST_F(VisSphericalMetadataServiceTest, LargeMediaDataIsCopiedByteForByte) {
  Bytes media((3u << 20) + 5);
  uint32_t seed = 12345;
  for (uint8_t& b : media) b = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
  const std::string xml = ExpectedXml(kDefaultSoftware);
  const Bytes uuid = Box("uuid", Cat({Bytes(kBoxType, kBoxType + 16), Text(xml)}));
  // The movie, with the metadata box closing each video track when given.
  const auto movie = [&](bool moovFirst, const Bytes& extra) {
    const auto moov = [&](uint32_t at) {
      return Box("moov",
                 Cat({Box("mvhd", Zeros(100)), Trak("vide", Box("avc1", Zeros(70)), Stco({at}), extra),
                      Trak("soun", SoundDescription("mp4a", 0, Box("esds", Zeros(20))),
                           Co64({at + 1000, uint64_t{at} + (2u << 20)}))}));
    };
    if (!moovFirst) return Cat({Ftyp(), Box("mdat", media), moov(uint32_t(Ftyp().size() + 8))});
    const size_t at = Ftyp().size() + moov(0).size() + 8;
    return Cat({Ftyp(), moov(uint32_t(at)), Box("mdat", media)});
  };
  for (bool moovFirst : {true, false}) {
    SCOPED_TRACE(moovFirst ? "moov first" : "moov last");
    const Bytes input = movie(moovFirst, Bytes());
    WriteFile(Path("in.mp4"), input);
    ASSERT_EQ(Inject(Params(Path("in.mp4"), Path("out.mp4"))), S_OK);
    const Bytes out = ReadFile(Path("out.mp4"));
    const Bytes expected = movie(moovFirst, uuid);
    ASSERT_EQ(out.size(), expected.size());
    EXPECT_TRUE(out == expected);  // not printed: megabytes
    EXPECT_EQ(ReadFile(Path("in.mp4")), input);
  }
}

// Hostile box trees: refused before anything is written, or copied with
// every type as it stands; the input and an earlier output stay as they were.
TEST_F(VisSphericalMetadataServiceTest, HostileBoxTreesAreRefusedOrCopiedExactly) {
  const Bytes earlier = Text("an earlier output");
  const std::string zeroType("ab\0d", 4);
  const Bytes odd = Cat({U32(12), Bytes(zeroType.begin(), zeroType.end()), Text("data")});
  // 60,000 nested "moov" boxes: 480 KB that once overflowed the stack.
  const Bytes deep = Cat({Ftyp(), NestedMoov(60000), Box("mdat", Chunks())});
  {
    SCOPED_TRACE("deep nesting");
    WriteFile(Path("in.mp4"), deep);
    WriteFile(Path("out.mp4"), earlier);
    EXPECT_EQ(Inject(Params(Path("in.mp4"), Path("out.mp4"))), E_FAIL);
    EXPECT_EQ(ReadFile(Path("in.mp4")), deep);
    EXPECT_EQ(ReadFile(Path("out.mp4")), earlier);
  }
  {
    SCOPED_TRACE("zero byte in a type");
    // The odd box follows mvhd and ends the file.
    const Bytes input = Cat({Movie(true, odd), odd});
    WriteFile(Path("in.mp4"), input);
    ASSERT_EQ(Inject(Params(Path("in.mp4"), Path("out.mp4"))), S_OK);
    const Bytes out = ReadFile(Path("out.mp4"));
    const auto boxes = Walk(out);
    ASSERT_EQ(FindAll(boxes, "moov/" + zeroType).size(), 1u);
    ASSERT_EQ(FindAll(boxes, zeroType).size(), 1u);
    for (const Found& f : {FindAll(boxes, "moov/" + zeroType)[0], FindAll(boxes, zeroType)[0]})
      EXPECT_EQ(Bytes(out.begin() + f.at, out.begin() + f.at + f.size), odd);
    EXPECT_EQ(FindAll(boxes, "moov/trak/uuid").size(), 2u);
    EXPECT_EQ(ReadFile(Path("in.mp4")), input);
  }
}

// A sound description of a version whose fixed fields are unknown holds an
// old "uuid" box from its first byte on, its version field inside it: the
// copy keeps it as it was read, so that the copy reads back as the input
// did. The first case is the whole movie: 40 bytes.
TEST_F(VisSphericalMetadataServiceTest, OddSoundDescriptionKeepsItsOldBoxAndReadsBack) {
  const auto odd = [](const char* name, uint16_t version) {
    return Box(name, Box("uuid", Cat({U16(version), Zeros(6)})));
  };
  struct Case {
    const char* what;
    Bytes movie;
    size_t boxes;  // "uuid" boxes the copy adds to its video tracks
  };
  const Case cases[] = {
      {"40 bytes: moov, trak, mp4a of version 3", Box("moov", Box("trak", odd("mp4a", 3))), 0},
      {"sowt of version 0x8001 in a video track",
       Cat({Ftyp(), Box("moov", Trak("vide", odd("sowt", 0x8001), Stco({0}))), Box("mdat", Chunks())}), 1},
      {"twos of version 3 in a sound track",
       Cat({Ftyp(), Box("moov", Trak("soun", odd("twos", 3), Stco({0}))), Box("mdat", Chunks())}), 0},
  };
  ASSERT_EQ(cases[0].movie.size(), 40u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(temp_.path());
    fs::create_directories(temp_.path());
    WriteFile(Path("in.mp4"), c.movie);
    ASSERT_EQ(Inject(Params(Path("in.mp4"), Path("out.mp4"))), S_OK);
    EXPECT_EQ(ReadFile(Path("in.mp4")), c.movie);
    const Bytes out = ReadFile(Path("out.mp4"));
    const auto boxes = Walk(out);
    EXPECT_EQ(FindAll(boxes, "moov/trak/uuid").size(), c.boxes);
    // The odd description is the input's, byte for byte.
    const auto before = Walk(c.movie);
    for (const char* name : {"mp4a", "sowt", "twos"})
      for (const std::string& path :
           {std::string("moov/trak/") + name, std::string("moov/trak/mdia/minf/stbl/stsd/") + name}) {
        const auto was = FindAll(before, path), is = FindAll(boxes, path);
        ASSERT_EQ(is.size(), was.size()) << path;
        for (size_t i = 0; i < was.size(); ++i)
          EXPECT_EQ(Bytes(out.begin() + is[i].at, out.begin() + is[i].at + is[i].size),
                    Bytes(c.movie.begin() + was[i].at, c.movie.begin() + was[i].at + was[i].size));
      }
    // The service reads its own output again: injecting into it gives the
    // same movie.
    ASSERT_EQ(Inject(Params(Path("out.mp4"), Path("again.mp4"))), S_OK);
    EXPECT_EQ(ReadFile(Path("again.mp4")), out);
  }
}

// A written output that does not read back as a movie is no success.
TEST_F(VisSphericalMetadataServiceTest, OutputThatDoesNotReadBackIsAFailure) {
  if (!fs::exists("/dev/null")) GTEST_SKIP() << "no /dev/null";
  const Bytes movie = Movie();
  WriteFile(Path("in.mp4"), movie);
  auto params = Params(Path("in.mp4"), "/dev/null");
  EXPECT_EQ(Inject(params), E_FAIL);
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_EQ(ReadFile(Path("in.mp4")), movie);
}

TEST_F(VisSphericalMetadataServiceTest, InjectingAgainReplacesTheBox) {
  WriteFile(Path("in.mp4"), Movie());
  ASSERT_EQ(Inject(Params(Path("in.mp4"), Path("once.mp4"))), S_OK);
  ASSERT_EQ(Inject(Params(Path("once.mp4"), Path("twice.mp4"))), S_OK);
  EXPECT_EQ(ReadFile(Path("twice.mp4")), ReadFile(Path("once.mp4")));
}

TEST_F(VisSphericalMetadataServiceTest, MovieWithoutVideoIsCopiedUnchanged) {
  const Bytes movie = Movie(false);
  WriteFile(Path("in.mp4"), movie);
  ASSERT_EQ(Inject(Params(Path("in.mp4"), Path("out.mp4"))), S_OK);
  EXPECT_EQ(ReadFile(Path("out.mp4")), movie);
}

TEST_F(VisSphericalMetadataServiceTest, InputThatIsNoMovieWritesNothing) {
  const Bytes movie = Movie();
  const auto moov = FindAll(Walk(movie), "moov").at(0);
  struct Case {
    const char* what;
    Bytes bytes;
    bool exists;
  };
  const Case cases[] = {
      {"no moov", Cat({Ftyp(), Box("mdat", Chunks())}), true},
      {"text", Text("#EXTM3U\nclip.ts\n"), true},
      {"empty", Bytes(), true},
      {"missing", Bytes(), false},
      {"cut inside moov", Bytes(movie.begin(), movie.begin() + moov.at + moov.size / 2), true},
      {"box of size 0 at the end",
       Cat({Ftyp(), Bytes(movie.begin() + moov.at, movie.begin() + moov.at + moov.size), U32(0), Text("mdat"),
            Chunks()}),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(Path("in.mp4"));
    if (c.exists) WriteFile(Path("in.mp4"), c.bytes);
    EXPECT_EQ(Inject(Params(Path("in.mp4"), Path("out.mp4"))), E_FAIL);
    EXPECT_FALSE(fs::exists(Path("out.mp4")));
  }
}

TEST_F(VisSphericalMetadataServiceTest, NeverWritesOverItsInput) {
  const Bytes movie = Movie();
  fs::create_directories(Path("dir"));
  WriteFile(Path("dir/clip.mp4"), movie);
  fs::create_symlink(Path("dir/clip.mp4"), Path("link.mp4"));
  for (const fs::path& out : {Path("dir/./clip.mp4"), Path("dir/../dir/clip.mp4"), Path("link.mp4")}) {
    SCOPED_TRACE(out.string());
    EXPECT_EQ(Inject(Params(Path("dir/clip.mp4"), out)), E_FAIL);
    EXPECT_EQ(ReadFile(Path("dir/clip.mp4")), movie);
  }
}

TEST_F(VisSphericalMetadataServiceTest, OutputThatCannotBeWrittenIsAFailure) {
  WriteFile(Path("in.mp4"), Movie());
  if (fs::exists("/dev/full")) {
    EXPECT_EQ(Inject(Params(Path("in.mp4"), "/dev/full")), E_FAIL);
  }
  EXPECT_EQ(Inject(Params(Path("in.mp4"), Path("no such folder/out.mp4"))), E_FAIL);
}

TEST_F(VisSphericalMetadataServiceTest, InputOf4GiBOrMoreIsRefused) {
  // Sparse: the file takes no room on disk.
  WriteFile(Path("huge.mp4"), Movie());
  std::error_code ec;
  fs::resize_file(Path("huge.mp4"), (uint64_t{1} << 32) + 64, ec);
  if (ec) GTEST_SKIP() << "cannot make a 4 GiB file here: " << ec.message();
  EXPECT_EQ(Inject(Params(Path("huge.mp4"), Path("out.mp4"))), E_FAIL);
  EXPECT_FALSE(fs::exists(Path("out.mp4")));
}

// Moves the media data from the chunk in the middle on behind the movie box:
// [ftyp][free][mdat][moov] becomes [ftyp][free][mdat][moov][mdat], a valid
// layout, with every chunk offset following its chunk. Empty when the movie
// is not laid out as ffmpeg writes it.
Bytes SplitMediaData(const Bytes& movie) {
  const auto boxes = Walk(movie);
  const auto mdats = FindAll(boxes, "mdat"), moovs = FindAll(boxes, "moov");
  if (mdats.size() != 1 || moovs.size() != 1) return Bytes();
  const Found mdat = mdats[0], moov = moovs[0];
  if (mdat.at > moov.at || moov.at + moov.size != movie.size()) return Bytes();
  std::vector<uint64_t> offsets;
  for (const char* table : {"moov/trak/mdia/minf/stbl/stco", "moov/trak/mdia/minf/stbl/co64"})
    for (const Found& f : FindAll(boxes, table))
      for (uint64_t o : ChunkOffsets(movie, f)) offsets.push_back(o);
  std::sort(offsets.begin(), offsets.end());
  if (offsets.size() < 4) return Bytes();
  const size_t dataStart = mdat.at + mdat.header, split = size_t(offsets[offsets.size() / 2]);
  const Bytes first(movie.begin() + dataStart, movie.begin() + split),
      second(movie.begin() + split, movie.begin() + mdat.at + mdat.size);
  // Where a byte of the media data lands in the new layout.
  const auto moved = [&](uint64_t o) {
    const uint64_t firstStart = mdat.at + 8;
    if (o < split) return o - dataStart + firstStart;
    return firstStart + first.size() + moov.size + 8 + (o - split);
  };
  Bytes moovBytes(movie.begin() + moov.at, movie.end());
  for (const char* table : {"moov/trak/mdia/minf/stbl/stco", "moov/trak/mdia/minf/stbl/co64"})
    for (const Found& f : FindAll(boxes, table)) {
      const bool wide = std::string(table).ends_with("co64");
      const auto entries = ChunkOffsets(movie, f);
      for (size_t i = 0; i < entries.size(); ++i) {
        const size_t at = f.at + f.header + 8 + i * (wide ? 8 : 4) - moov.at;
        const Bytes value = wide ? U64(moved(entries[i])) : U32(uint32_t(moved(entries[i])));
        std::copy(value.begin(), value.end(), moovBytes.begin() + at);
      }
    }
  return Cat(
      {Bytes(movie.begin(), movie.begin() + mdat.at), Box("mdat", first), moovBytes, Box("mdat", second)});
}

// A real movie whose media data lie on both sides of the movie box: every
// chunk of the copy is where its offset says, as an independent decoder
// finds it, frame for frame and with no error.
TEST_F(VisSphericalMetadataServiceTest, MediaDataOnBothSidesOfTheMovieBoxStayAddressed) {
  if (!HasTool("ffmpeg") || !HasTool("ffprobe")) GTEST_SKIP() << "ffmpeg is not installed";
  const std::string encoded = Path("encoded.mp4").string(), in = Path("in.mp4").string(),
                    out = Path("out.mp4").string();
  ASSERT_TRUE(
      RunShell("ffmpeg -v error -f lavfi -i testsrc=size=96x64:rate=25 -f lavfi -i sine=frequency=440 -t 4 "
               "-c:v libx264 -c:a aac -y '" +
               encoded + "'"));
  const Bytes laidOut = SplitMediaData(ReadFile(encoded));
  ASSERT_FALSE(laidOut.empty()) << "ffmpeg wrote another layout";
  {
    const auto top = Walk(laidOut);
    std::vector<std::string> names;
    for (const Found& f : top)
      if (f.path.find('/') == std::string::npos) names.push_back(f.path);
    ASSERT_EQ(names, (std::vector<std::string>{"ftyp", "free", "mdat", "moov", "mdat"}));
  }
  WriteFile(in, laidOut);
  // The laid-out movie is valid: it decodes as the encoded one, cleanly.
  std::string encodedFrames, inFrames;
  ASSERT_TRUE(RunShell("ffmpeg -v error -i '" + encoded + "' -f framemd5 -", &encodedFrames));
  ASSERT_TRUE(RunShell("ffmpeg -v error -i '" + in + "' -f framemd5 - 2>&1", &inFrames));
  ASSERT_EQ(inFrames, encodedFrames);

  ASSERT_EQ(Inject(Params(in, out)), S_OK);
  EXPECT_EQ(ReadFile(in), laidOut);
  ExpectDecodesAsSphericalVideo(out, inFrames);
}

// A chunk offset that addresses bytes the injection takes out (an old
// metadata box) can address them no more: the service refuses to write a
// movie that would read other bytes there.
TEST_F(VisSphericalMetadataServiceTest, ChunkOffsetIntoAReplacedBoxIsRefused) {
  const Bytes old = Box("uuid", Text("an old metadata box whose bytes a chunk offset addresses"));
  const auto movie = [&](uint32_t into) {
    return Cat(
        {Ftyp(),
         Box("moov", Cat({Box("mvhd", Zeros(100)), Trak("vide", Box("avc1", Zeros(70)), Stco({into}), old)})),
         Box("mdat", Chunks())});
  };
  const auto boxes = Walk(movie(0));
  const Found uuid = FindAll(boxes, "moov/trak/uuid").at(0);
  const Bytes input = movie(uint32_t(uuid.at + 12));
  WriteFile(Path("in.mp4"), input);
  WriteFile(Path("out.mp4"), Text("an earlier output"));
  EXPECT_EQ(Inject(Params(Path("in.mp4"), Path("out.mp4"))), E_FAIL);
  EXPECT_EQ(ReadFile(Path("out.mp4")), Text("an earlier output"));
  EXPECT_EQ(ReadFile(Path("in.mp4")), input);
  EXPECT_EQ(std::distance(fs::directory_iterator(temp_.path()), fs::directory_iterator()), 2);
}

TEST_F(VisSphericalMetadataServiceTest, FfmpegAndExiftoolReadTheSphericalVideo) {
  if (!HasTool("ffmpeg") || !HasTool("ffprobe")) GTEST_SKIP() << "ffmpeg is not installed";
  // A real movie with its index before the media, so every chunk moves.
  const std::string in = Path("in.mp4").string(), out = Path("out.mp4").string();
  ASSERT_TRUE(
      RunShell("ffmpeg -v error -f lavfi -i testsrc=size=64x32:rate=10 -f lavfi -i sine=frequency=440 -t 1 "
               "-c:v mpeg4 -c:a aac -movflags +faststart -y '" +
               in + "'"));
  ASSERT_EQ(Inject(Params(in, out)), S_OK);

  std::string probe;
  ASSERT_TRUE(
      RunShell("ffprobe -v error -show_entries stream=codec_type:stream_side_data=side_data_type,projection "
               "-of compact '" +
                   out + "'",
               &probe));
  EXPECT_NE(
      probe.find("codec_type=video|side_data|side_data_type=Spherical Mapping|projection=equirectangular"),
      std::string::npos)
      << probe;
  EXPECT_NE(probe.find("codec_type=audio"), std::string::npos) << probe;
  EXPECT_EQ(probe.find("codec_type=audio|side_data"), std::string::npos) << probe;

  // Every decoded frame and audio packet is the input's.
  std::string before, after;
  ASSERT_TRUE(RunShell("ffmpeg -v error -i '" + in + "' -f framemd5 -", &before));
  ASSERT_TRUE(RunShell("ffmpeg -v error -i '" + out + "' -f framemd5 -", &after));
  EXPECT_FALSE(before.empty());
  EXPECT_EQ(after, before);

  if (!HasTool("exiftool")) GTEST_SKIP() << "exiftool is not installed";
  std::string tags;
  ASSERT_TRUE(
      RunShell("exiftool -s -s -s -ProjectionType -StitchingSoftware -Spherical '" + out + "'", &tags));
  EXPECT_EQ(tags, std::string("equirectangular\n") + kDefaultSoftware + "\ntrue\n");
}

// Fragmented movies as ffmpeg writes them: every track fragment header of
// the first names its fragment by absolute offset, and so does the random
// access index at the end; the second addresses its media data from each
// fragment's start; the third puts a segment index before each fragment.
// Each decodes, frame for frame and with no error, after the movie box grew.
TEST_F(VisSphericalMetadataServiceTest, FragmentedMoviesStayAddressed) {
  if (!HasTool("ffmpeg") || !HasTool("ffprobe")) GTEST_SKIP() << "ffmpeg is not installed";
  for (const char* flags :
       {"frag_keyframe+empty_moov", "frag_keyframe+empty_moov+default_base_moof", "dash+frag_keyframe"}) {
    SCOPED_TRACE(flags);
    const std::string in = Path("in.mp4").string(), out = Path("out.mp4").string();
    ASSERT_TRUE(
        RunShell("ffmpeg -v error -f lavfi -i testsrc=size=96x64:rate=25 -f lavfi -i sine=frequency=440 -t 4 "
                 "-c:v libx264 -g 25 -c:a aac -movflags " +
                 std::string(flags) + " -y '" + in + "'"));
    const Bytes input = ReadFile(in);
    ASSERT_GE(FindAll(Walk(input), "moof").size(), 2u);
    std::string errors, inFrames;
    ASSERT_TRUE(RunShell("ffmpeg -v error -i '" + in + "' -f null - 2>&1", &errors));
    ASSERT_EQ(errors, "") << "ffmpeg wrote a movie it cannot read";
    ASSERT_TRUE(RunShell("ffmpeg -v error -i '" + in + "' -f framemd5 - 2>&1", &inFrames));
    ASSERT_FALSE(inFrames.empty());
    ASSERT_EQ(Inject(Params(in, out)), S_OK);
    EXPECT_EQ(ReadFile(in), input);
    ExpectDecodesAsSphericalVideo(out, inFrames);
    ExpectIndexNamesFragments(ReadFile(out));
  }
}

// Fragments and indexes laid out around the movie box, byte by byte: what
// the copy moves along is written, what it cannot move is refused, and so
// is a movie whose offsets from a fragment or an index would address other
// bytes once the movie box grew.
TEST_F(VisSphericalMetadataServiceTest, FragmentOffsetsAreMovedOrRefused) {
  const Bytes avc1 = Box("avc1", Zeros(70));
  const auto moovWith = [&](const Bytes& offsets, const Bytes& extra) {
    return Box("moov", Cat({Box("mvhd", Zeros(100)), Trak("vide", avc1, offsets), extra}));
  };
  const Bytes moov = moovWith(Stco({}), Bytes());
  const Bytes media = Box("mdat", Chunks());
  // A fragment with one run of one 4-byte sample at dataOffset from its
  // base: an explicit one (flag 1), or its own first byte (0x020000).
  const auto moof = [](uint32_t flags, uint64_t base, uint32_t dataOffset, const Bytes& extra = Bytes()) {
    const Bytes tfhd = Box("tfhd", Cat({U32(flags), U32(1), (flags & 1) ? U64(base) : Bytes()}));
    const Bytes trun = Box("trun", Cat({U32(0x000201), U32(1), U32(dataOffset), U32(4)}));
    return Box("moof", Cat({Box("mfhd", Cat({U32(0), U32(1)})), Box("traf", Cat({tfhd, trun, extra}))}));
  };
  const size_t explicitSize = moof(1, 0, 0).size(), fromMoofSize = moof(0x020000, 0, 0).size();
  // A segment index whose one reference starts firstOffset after it.
  const auto sidx = [](uint32_t firstOffset, uint32_t size) {
    return Box("sidx", Cat({U32(0), U32(1), U32(1000), U32(0), U32(firstOffset), U16(0), U16(1), U32(size),
                            U32(1000), U32(0x90000000)}));
  };
  const size_t sidxSize = sidx(0, 0).size();
  // A random access index naming the fragment at moofAt twice: with 32-bit
  // offsets and 1-byte numbers, with 64-bit offsets and 4-byte numbers.
  const auto mfra = [](uint64_t moofAt) {
    const Bytes narrow =
        Box("tfra", Cat({U32(0), U32(1), U32(0), U32(1), U32(0), U32(uint32_t(moofAt)), Bytes{1, 1, 1}}));
    const Bytes wide =
        Box("tfra",
            Cat({U32(0x01000000), U32(1), U32(0x3f), U32(1), U64(0), U64(moofAt), U32(1), U32(1), U32(1)}));
    const size_t size = 8 + narrow.size() + wide.size() + 16;
    return Box("mfra", Cat({narrow, wide, Box("mfro", Cat({U32(0), U32(uint32_t(size))}))}));
  };
  const Bytes saio = Box("saio", Cat({U32(0), U32(1), U32(0)}));
  const Bytes iloc = Box("iloc", Zeros(8));
  const size_t top = Ftyp().size();
  struct Case {
    const char* what;
    Bytes movie;
    HRESULT hr;
  };
  const Case cases[] = {
      {"explicit base after the movie box, with a random access index",
       Cat({Ftyp(), moov, moof(1, top + moov.size(), uint32_t(explicitSize + 8)), media,
            mfra(top + moov.size())}),
       S_OK},
      {"base at the fragment after the movie box",
       Cat({Ftyp(), moov, moof(0x020000, 0, uint32_t(fromMoofSize + 8)), media}), S_OK},
      {"base at the fragment before the movie box",
       Cat({Ftyp(), moof(0x020000, 0, uint32_t(fromMoofSize + moov.size() + 8)), moov, media}), E_FAIL},
      {"segment index after the movie box",
       Cat({Ftyp(), moov, sidx(0, uint32_t(explicitSize + media.size())),
            moof(1, top + moov.size() + sidxSize, uint32_t(explicitSize + 8)), media}),
       S_OK},
      {"segment index before the movie box",
       Cat({Ftyp(), sidx(uint32_t(moov.size()), uint32_t(explicitSize + media.size())), moov,
            moof(1, top + sidxSize + moov.size(), uint32_t(explicitSize + 8)), media}),
       E_FAIL},
      {"saio in a track fragment",
       Cat({Ftyp(), moov, moof(1, top + moov.size(), uint32_t(explicitSize + saio.size() + 8), saio), media}),
       E_FAIL},
      {"saio in a sample table", Cat({Ftyp(), moovWith(Cat({Stco({}), saio}), Bytes()), media}), E_FAIL},
      {"iloc in the movie's meta box",
       Cat({Ftyp(), moovWith(Stco({}), Box("meta", Cat({U32(0), Hdlr("pict"), iloc}))), media}), E_FAIL},
      {"iloc in a top-level meta box of QuickTime form",
       Cat({Ftyp(), moov, Box("meta", Cat({Hdlr("pict"), iloc})), media}), E_FAIL},
      {"a meta box of tags",
       Cat({Ftyp(),
            moovWith(Stco({}), Box("udta", Box("meta", Cat({U32(0), Hdlr("mdir"), Box("ilst", {})})))),
            media}),
       S_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(Path("out.mp4"));
    WriteFile(Path("in.mp4"), c.movie);
    const HRESULT hr = Inject(Params(Path("in.mp4"), Path("out.mp4")));
    EXPECT_EQ(hr, c.hr);
    EXPECT_EQ(ReadFile(Path("in.mp4")), c.movie);
    if (c.hr != S_OK) {
      EXPECT_FALSE(fs::exists(Path("out.mp4")));
    }
    if (hr != S_OK || c.hr != S_OK) continue;
    // The run's sample is the first chunk, and an explicit base names its
    // fragment's first byte, in the copy as in the input.
    const Bytes out = ReadFile(Path("out.mp4"));
    const auto boxes = Walk(out);
    EXPECT_EQ(FindAll(boxes, "moov/trak/uuid").size(), 1u);
    if (FindAll(boxes, "moof").empty()) continue;
    const Found fragment = FindAll(boxes, "moof").at(0), header = FindAll(boxes, "moof/traf/tfhd").at(0),
                run = FindAll(boxes, "moof/traf/trun").at(0);
    const uint32_t flags = GetU32(out, header.at + header.header);
    const uint64_t base = (flags & 1) ? GetU64(out, header.at + header.header + 8) : fragment.at;
    EXPECT_EQ(base, fragment.at);
    const uint64_t sample = base + GetU32(out, run.at + run.header + 8);
    ASSERT_LE(sample + 4, out.size());
    EXPECT_EQ(Bytes(out.begin() + sample, out.begin() + sample + 4), Text("V1V1"));
    if (!FindAll(boxes, "mfra").empty()) ExpectIndexNamesFragments(out);
  }
}

// A named pipe, as the input or the output or behind a link, is refused
// before it is opened: nothing waits for the other end, nothing is written
// into it. So are a device and a folder.
TEST_F(VisSphericalMetadataServiceTest, PipesDevicesAndFoldersAreRefusedBeforeEitherFileIsOpened) {
  const Bytes movie = Movie();
  WriteFile(Path("in.mp4"), movie);
  const fs::path pipe = Path("pipe.mp4");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  fs::create_symlink(pipe, Path("pipe-link.mp4"));
  fs::create_directories(Path("folder.mp4"));
  using qortest::PipeEnd;
  const struct {
    const char* what;
    fs::path in, out;
    PipeEnd watched;
  } cases[] = {
      {"pipe as the input", pipe, Path("out.mp4"), PipeEnd::kRead},
      {"link to a pipe as the input", Path("pipe-link.mp4"), Path("out.mp4"), PipeEnd::kRead},
      {"pipe as the output", Path("in.mp4"), pipe, PipeEnd::kWrite},
      {"link to a pipe as the output", Path("in.mp4"), Path("pipe-link.mp4"), PipeEnd::kWrite},
      {"device as the input", "/dev/zero", Path("out.mp4"), PipeEnd::kRead},
      {"device as the output", Path("in.mp4"), "/dev/zero", PipeEnd::kWrite},
      {"folder as the input", Path("folder.mp4"), Path("out.mp4"), PipeEnd::kRead},
      {"folder as the output", Path("in.mp4"), Path("folder.mp4"), PipeEnd::kWrite},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HRESULT hr = S_OK;
    EXPECT_FALSE(qortest::OpensPipe(
        pipe.string(), c.watched, [&] { return Inject(Params(c.in, c.out)); }, hr));
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_TRUE(fs::is_directory(Path("folder.mp4")));
    EXPECT_TRUE(fs::is_empty(Path("folder.mp4")));
    EXPECT_EQ(ReadFile(Path("in.mp4")), movie);
    EXPECT_EQ(std::distance(fs::directory_iterator(temp_.path()), fs::directory_iterator()), 4);
  }
}

// A real movie whose copy cannot be written whole (its files may not grow
// that far): whatever the output path named, a document, a link to one, a
// file with another name, is left as it was, and nothing is left beside it.
TEST_F(VisSphericalMetadataServiceTest, FailedInjectionLeavesTheOutputPathAsItWas) {
  if (!HasTool("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
  const std::string in = Path("in.mp4").string();
  ASSERT_TRUE(
      RunShell("ffmpeg -v error -f lavfi -i testsrc=size=96x64:rate=25 -t 2 -c:v libx264 -y '" + in + "'"));
  const Bytes movie = ReadFile(in);
  ASSERT_GT(movie.size(), 1024u);
  const rlim_t limit = movie.size() / 2;
  ASSERT_EQ(InjectInFilesOfAtMost(Params(in, Path("whole.mp4")), movie.size() + 4096), S_OK)
      << "the limit alone makes no failure";
  fs::remove(Path("whole.mp4"));

  WriteFile(Path("document.mp4"), Text("the user's own document"));
  fs::create_symlink(Path("document.mp4"), Path("link.mp4"));
  WriteFile(Path("named-twice.mp4"), Text("a document of two names"));
  fs::create_hard_link(Path("named-twice.mp4"), Path("other-name.mp4"));
  WriteFile(Path("read-write.mp4"), Text("a document only its owner reads"));
  fs::permissions(Path("read-write.mp4"), fs::perms::owner_read | fs::perms::owner_write);
  const fs::path paths[] = {Path("in.mp4"),          Path("document.mp4"),   Path("link.mp4"),
                            Path("named-twice.mp4"), Path("other-name.mp4"), Path("read-write.mp4")};
  const auto states = [&] {
    std::vector<FileState> all;
    for (const fs::path& p : paths) all.push_back(StateOf(p));
    return all;
  };
  const std::vector<FileState> before = states();
  for (const char* out : {"document.mp4", "link.mp4", "named-twice.mp4", "read-write.mp4", "new.mp4"}) {
    SCOPED_TRACE(out);
    EXPECT_EQ(InjectInFilesOfAtMost(Params(in, Path(out)), limit), E_FAIL);
    EXPECT_EQ(states(), before);
    EXPECT_TRUE(fs::is_symlink(Path("link.mp4")));
    EXPECT_FALSE(fs::exists(Path("new.mp4")));
    EXPECT_EQ(std::distance(fs::directory_iterator(temp_.path()), fs::directory_iterator()), 6);
  }
}

// The copy replaces what the output path named as the platform's other
// writers replace their files: through a link, keeping the link; in place
// for a file of two names, so both see it; with the file's mode; and never
// over a file nobody may write.
TEST_F(VisSphericalMetadataServiceTest, OutputIsReplacedAsTheOtherWholeFileWritersDo) {
  WriteFile(Path("in.mp4"), Movie());
  ASSERT_EQ(Inject(Params(Path("in.mp4"), Path("expected.mp4"))), S_OK);
  const Bytes movie = ReadFile(Path("expected.mp4"));
  const std::string expected(movie.begin(), movie.end());

  WriteFile(Path("document.mp4"), Text("the user's own document"));
  fs::create_symlink(Path("document.mp4"), Path("link.mp4"));
  EXPECT_EQ(Inject(Params(Path("in.mp4"), Path("link.mp4"))), S_OK);
  EXPECT_TRUE(fs::is_symlink(Path("link.mp4")));
  EXPECT_EQ(StateOf(Path("document.mp4")).content, expected);

  WriteFile(Path("named-twice.mp4"), Text("a document of two names"));
  fs::create_hard_link(Path("named-twice.mp4"), Path("other-name.mp4"));
  fs::permissions(Path("named-twice.mp4"), fs::perms::owner_read | fs::perms::owner_write);
  const FileState twice = StateOf(Path("named-twice.mp4"));
  EXPECT_EQ(Inject(Params(Path("in.mp4"), Path("named-twice.mp4"))), S_OK);
  FileState now = StateOf(Path("other-name.mp4"));
  EXPECT_EQ(now.content, expected);
  EXPECT_EQ(now.inode, twice.inode);
  EXPECT_EQ(now.mode, twice.mode);

  WriteFile(Path("read-only.mp4"), Text("a document nobody may write"));
  fs::permissions(Path("read-only.mp4"), fs::perms::owner_read | fs::perms::group_read);
  const FileState readOnly = StateOf(Path("read-only.mp4"));
  EXPECT_EQ(Inject(Params(Path("in.mp4"), Path("read-only.mp4"))), E_FAIL);
  EXPECT_EQ(StateOf(Path("read-only.mp4")), readOnly);
  EXPECT_EQ(std::distance(fs::directory_iterator(temp_.path()), fs::directory_iterator()), 7);
}
