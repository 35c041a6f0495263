// The box model on movies built byte by byte: reading, writing, injecting
// and the shift of chunk offsets.
#include <gtest/gtest.h>

#include <filesystem>

#include "QORFile.h"
#include "QORTestSupport.h"
#include "VisMP4File.h"
#include "VisMP4TestMovie.h"

using namespace vistest;

namespace {

// The input file stays open after loading because Save hands input_ on to the tree, which still
// needs it for content that was not read while loading. Load overwrites input_, so a test that
// loads more than once must close the file and clear open_ between rounds; otherwise a handle is
// lost or the destructor closes one twice.
class VisMP4BoxTest : public ::testing::Test {
 protected:
  ~VisMP4BoxTest() override {
    if (open_) QORFClose(input_);
  }

  // Writes bytes as the input file, keeps it open and loads tree from it.
  HRESULT Load(const Bytes& bytes, VisMP4File& tree) {
    // WriteFile's stream is closed when it returns, so the bytes are on disk before the file is
    // opened for reading.
    WriteFile(inputPath_, bytes);
    if (QORFOpen(inputPath_.c_str(), "rb", &input_) != QORLibSuccess) return E_UNEXPECTED;
    // Set before the tree loads, so the destructor also closes the file when the load is refused.
    open_ = true;
    return tree.Load(input_, 0, bytes.size());
  }

  // Saves tree into a new file and gives its bytes.
  HRESULT Save(VisMP4File& tree, Bytes& out) {
    const std::string path = (temp_.path() / "out.mp4").string();
    uint32_t output = 0;
    if (QORFOpen(path.c_str(), "wb", &output) != QORLibSuccess) return E_UNEXPECTED;
    const HRESULT hr = tree.Save(input_, output);
    // Closing comes before reading back, since bytes may still sit in a buffer. The result of the
    // save is kept in hr, so out shows what reached the file even when saving failed.
    if (QORFClose(output) != QORLibSuccess) return E_UNEXPECTED;
    out = ReadFile(path);
    return hr;
  }

  // Checks that each entry of the movie's first "stco" and "co64" tables
  // moved by its shift (shifts[i] for entry i) in out and still addresses
  // the bytes it addressed.
  static void ExpectChunksFollow(const Bytes& movie, const Bytes& out, const std::vector<int64_t>& shifts) {
    const auto before = Walk(movie), after = Walk(out);
    for (const char* table : {"moov/trak/mdia/minf/stbl/stco", "moov/trak/mdia/minf/stbl/co64"}) {
      SCOPED_TRACE(table);
      // at(0) throws if the table is missing. Only the first table of a kind is compared, which is
      // enough here: the movies passed in keep "stco" in the video track and "co64" in the sound
      // track.
      const auto oldOffsets = ChunkOffsets(movie, FindAll(before, table).at(0));
      const auto newOffsets = ChunkOffsets(out, FindAll(after, table).at(0));
      ASSERT_EQ(newOffsets.size(), shifts.size());
      ASSERT_EQ(oldOffsets.size(), shifts.size());
      for (size_t i = 0; i < oldOffsets.size(); ++i) {
        // Both offsets are cast to signed first, so a move towards the start of the file shows as
        // -1000 and not as a huge unsigned number.
        EXPECT_EQ(int64_t(newOffsets[i]) - int64_t(oldOffsets[i]), shifts[i]) << "entry " << i;
        // Four bytes are compared because the test movies use chunks of four letters. A right
        // shift in a wrongly laid out file would still fail here.
        EXPECT_EQ(Bytes(out.begin() + newOffsets[i], out.begin() + newOffsets[i] + 4),
                  Bytes(movie.begin() + oldOffsets[i], movie.begin() + oldOffsets[i] + 4));
      }
    }
  }

  // Must be declared before inputPath_, whose initializer calls temp_.path(); members are
  // initialized in the order of their declaration.
  qortest::TempFolder temp_{"vismp4"};
  std::string inputPath_ = (temp_.path() / "in.mp4").string();
  uint32_t input_ = 0;
  bool open_ = false;
};

// The child of box reached by a path of names ("trak/mdia"), or null.
VisMP4Box* Find(VisMP4Box& box, const std::string& path) {
  VisMP4Box* at = &box;
  size_t from = 0;
  // For "trak/mdia" the first round takes "trak" and sets from to 5; the second finds no slash,
  // takes "mdia" and stops. A name that is not found makes at null, which ends the loop and is
  // returned.
  while (at && from <= path.size()) {
    const size_t slash = path.find('/', from);
    const std::string name = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
    VisMP4BoxList* children = at->GetContents();
    VisMP4Box* next = nullptr;
    // The first child of that name wins, so "moov/trak" gives the first track. A leaf has no child
    // list and therefore ends the search with null.
    for (size_t i = 0; children && i < children->size() && !next; ++i)
      if ((*children)[i]->name == name) next = (*children)[i].get();
    at = next;
    if (slash == std::string::npos) break;
    from = slash + 1;
  }
  return at;
}

// A leaf or a null box gives 0xFFFFFFFF, a value no test expects, so a box of the wrong kind fails
// the comparison instead of crashing the test.
uint32_t PrefixOf(VisMP4Box* box) {
  auto* container = dynamic_cast<VisMP4ContainerBox*>(box);
  return container ? container->prefixSize : 0xFFFFFFFFu;
}

Bytes Esds() { return Box("esds", Zeros(20)); }

}  // namespace

TEST_F(VisMP4BoxTest, ReadsEveryKindOfBoxAndWritesItBackUnchanged) {
  // The last eight bytes form a box of size 8 whose name is four zero bytes. It has to survive as
  // a box of its own for the file to come back unchanged.
  const Bytes wave =
      Box("wave", Cat({Box("frma", Text("mp4a")), Box("mp4a", Zeros(4)), Esds(), U32(8), Zeros(4)}));
  // One description for each layout SoundDescription builds, with prefixes of 28, 44 and 64 bytes.
  // Trak writes a count of 1 into "stsd", yet three children are expected below, so reading must
  // go by the range of the box and not by that count.
  const Bytes descriptions = Cat({SoundDescription("mp4a", 0, Esds()), SoundDescription("mp4a", 1, wave),
                                  SoundDescription("twos", 2, Bytes())});
  const Bytes moov =
      Box("moov", Cat({Box("mvhd", Zeros(100)), Trak("vide", Box("avc1", Zeros(70)), Stco({1})),
                       Trak("soun", descriptions, Co64({2})), Box("mp4a", Zeros(4))}));
  const Bytes movie = Cat({Ftyp(), Box64("free", Zeros(5)), moov, Box64("mdat", Zeros(32))});

  VisMP4File tree;
  ASSERT_EQ(Load(movie, tree), S_OK);

  std::vector<std::string> top;
  for (auto& box : tree.contents) top.push_back(box->name);
  EXPECT_EQ(top, (std::vector<std::string>{"ftyp", "free", "moov", "mdat"}));
  // The tree itself has no header, so its content is the whole file.
  EXPECT_EQ(tree.contentSize, movie.size());
  VisMP4Box* free = Find(tree, "free");
  ASSERT_NE(free, nullptr);
  // The header is 16 bytes because the file uses the 64-bit form, although 5 bytes of content
  // would fit the short one. Writing it back with 8 would change the file.
  EXPECT_EQ(free->headerSize, 16u);
  EXPECT_EQ(free->contentSize, 5u);
  ASSERT_NE(tree.mdat, nullptr);
  EXPECT_EQ(tree.mdat->headerSize, 16u);
  // "mdat" is the last box and holds 32 bytes, so its content starts 32 bytes before the end of
  // the file.
  EXPECT_EQ(tree.mdatDataOffset, movie.size() - 32);
  EXPECT_EQ(tree.moov, Find(tree, "moov"));

  // Where each description's children start, and which 12-byte "mp4a" stays
  // a leaf.
  VisMP4Box* stsd = Find(tree, "moov/trak/mdia/minf/stbl/stsd");
  ASSERT_NE(stsd, nullptr);
  EXPECT_EQ(PrefixOf(stsd), 8u);
  // Index 2 is the sound track: "mvhd" is child 0 and the video track child 1. Find from the top
  // would stop at the video track.
  VisMP4BoxList* sound = Find(*tree.moov->GetContents()->at(2), "mdia/minf/stbl/stsd")->GetContents();
  ASSERT_EQ(sound->size(), 3u);
  EXPECT_EQ(PrefixOf((*sound)[0].get()), 28u);
  EXPECT_EQ(PrefixOf((*sound)[1].get()), 44u);
  EXPECT_EQ(PrefixOf((*sound)[2].get()), 64u);
  ASSERT_EQ((*sound)[0]->GetContents()->size(), 1u);
  EXPECT_EQ((*sound)[0]->GetContents()->front()->name, "esds");
  VisMP4Box* inner = Find(*(*sound)[1], "wave/mp4a");
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->GetContents(), nullptr);
  EXPECT_EQ(Find(*(*sound)[1], "wave")->GetContents()->back()->name, std::string(4, '\0'));
  VisMP4Box* loose = Find(tree, "moov/mp4a");
  ASSERT_NE(loose, nullptr);
  EXPECT_EQ(loose->GetContents(), nullptr);

  Bytes out;
  ASSERT_EQ(Save(tree, out), S_OK);
  EXPECT_EQ(out, movie);
}

TEST_F(VisMP4BoxTest, RefusesBoxesThatDoNotFitTheirRange) {
  struct Case {
    const char* what;
    Bytes bytes;
  };
  // Sizes are wrong by as little as possible where that matters: the box that claims 17 bytes has
  // 16, and the 64-bit size 8 is smaller than its own 16-byte header. The "co64" table promises
  // one entry of 8 bytes but holds 4.
  const Case cases[] = {
      {"not a movie", Text("This is a plain text file, not a movie.\n")},
      {"truncated header", Bytes{0, 0, 0}},
      {"size field 0", Cat({U32(0), Text("mdat"), Zeros(8)})},
      {"size below the header", Cat({U32(4), Text("free"), Zeros(8)})},
      {"size past the end", Cat({U32(17), Text("free"), Zeros(8)})},
      {"truncated 64-bit header", Cat({U32(1), Text("mdat"), U32(0)})},
      {"64-bit size below the header", Cat({U32(1), Text("free"), U64(8), Zeros(8)})},
      {"64-bit size past the end", Cat({U32(1), Text("mdat"), U64(uint64_t{1} << 40), Zeros(8)})},
      {"child past its container", Box("moov", Cat({U32(100), Text("trak"), Zeros(8)}))},
      {"trailing bytes in a container", Box("moov", Cat({Box("mvhd", Zeros(4)), Zeros(4)}))},
      {"stco count past its box", Box("moov", Box("stco", Cat({U32(0), U32(1000), U32(5)})))},
      {"co64 count past its box", Box("co64", Cat({U32(0), U32(1), U32(5)}))},
      {"stco without its count", Box("stco", U32(0))},
      {"stsd shorter than its prefix", Box("stsd", Zeros(4))},
      {"sound description without its version", Box("twos", Zeros(4))},
      {"sound description shorter than its prefix", Box("lpcm", Cat({Zeros(6), U16(1), U16(1), Zeros(10)}))},
      {"sound description of version 3", Box("sowt", Cat({Zeros(6), U16(1), U16(3), Zeros(18)}))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VisMP4File tree;
    EXPECT_TRUE(FAILED(Load(c.bytes, tree)));
    QORFClose(input_);
    open_ = false;
  }
}

TEST_F(VisMP4BoxTest, ChunkOffsetsFollowTheMediaData) {
  struct Case {
    const char* what;
    bool moovFirst;
    bool wideMdat;
    size_t oldUuid;  // size of the box the video track holds before, 0 for none
    // Expected shift of the offsets: the 1000 bytes added minus the old box removed when the movie
    // box comes first, and 0 when the media data lies before it.
    int64_t delta;
  };
  const Case cases[] = {
      {"moov before mdat grows by 1000", true, false, 0, 1000},
      {"moov before a 64-bit mdat grows by 1000", true, true, 0, 1000},
      {"moov before mdat loses 1000", true, false, 2000, -1000},
      {"moov after mdat", false, false, 0, 0},
  };
  const Bytes chunks = Cat({Text("AAAA"), Text("BBBB"), Text("CCCC"), Text("DDDD")});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Chunk offsets point at the chunks wherever the layout puts mdat.
    const auto build = [&](size_t dataOffset) {
      // oldUuid is the size of the whole box, so its 8-byte header is taken off the content.
      const Bytes extra = c.oldUuid ? Box("uuid", Zeros(c.oldUuid - 8)) : Bytes();
      // The two tracks share the media data in turns: video addresses AAAA and CCCC at +0 and +8,
      // sound BBBB and DDDD at +4 and +12.
      const uint32_t at = uint32_t(dataOffset);
      return Box("moov", Cat({Box("mvhd", Zeros(100)),
                              Trak("vide", Box("avc1", Zeros(70)), Stco({at, at + 8}), extra),
                              Trak("soun", SoundDescription("mp4a", 0, Esds()), Co64({at + 4, at + 12}))}));
    };
    const Bytes mdat = c.wideMdat ? Box64("mdat", chunks) : Box("mdat", chunks);
    const size_t mdatHeader = c.wideMdat ? 16 : 8;
    Bytes movie;
    if (c.moovFirst) {
      // The movie box holds offsets that depend on its own size. Table entries have a fixed width,
      // so a trial build with offset 0 already has the final size.
      const size_t moovSize = build(0).size();
      movie = Cat({Ftyp(), build(Ftyp().size() + moovSize + mdatHeader), mdat});
    } else {
      movie = Cat({Ftyp(), mdat, build(Ftyp().size() + mdatHeader)});
    }

    VisMP4File tree;
    ASSERT_EQ(Load(movie, tree), S_OK);
    // 992 bytes of payload and the 8-byte header make a box of 1000 bytes.
    const Bytes payload(992, 'x');
    ASSERT_TRUE(tree.InjectSphericalBox(input_, VisMP4LeafBox("uuid", 8, 0, payload.size(), payload.data())));
    Bytes out;
    ASSERT_EQ(Save(tree, out), S_OK);

    const auto after = Walk(out);
    // One box in all means that the video track's old one was replaced and that the sound track
    // got none.
    ASSERT_EQ(FindAll(after, "moov/trak/uuid").size(), 1u);
    EXPECT_EQ(FindAll(after, "moov/trak/uuid")[0].size, 1000u);
    // The file also grows when "moov" comes last; only the offsets stay as they were in that case.
    EXPECT_EQ(out.size(), movie.size() + 1000 - c.oldUuid);
    ExpectChunksFollow(movie, out, {c.delta, c.delta});
    QORFClose(input_);
    open_ = false;
  }
}

// Each chunk offset moves as the bytes it addresses: media data before the
// movie box stay, media data after it move by its growth, and bytes inside
// it (a user data box after the track) move as that box does.
TEST_F(VisMP4BoxTest, ChunkOffsetsFollowTheirOwnBytesWhereverTheyLie) {
  const Bytes early = Cat({Text("E1E1"), Text("E2E2")}), late = Cat({Text("L1L1"), Text("L2L2")});
  const Bytes udta = Box("udta", Box("note", Text("N1N1N2N2")));
  for (bool wideLateMdat : {false, true}) {
    SCOPED_TRACE(wideLateMdat ? "64-bit late mdat" : "32-bit late mdat");
    // e, l and n are the offsets of the early chunks, the late chunks and the note's text. Both
    // tables address all three places, so one table needs different shifts for its entries.
    const auto moov = [&](uint32_t e, uint32_t l, uint32_t n) {
      return Box("moov",
                 Cat({Box("mvhd", Zeros(100)), Trak("vide", Box("avc1", Zeros(70)), Stco({e, l, n + 4})),
                      Trak("soun", SoundDescription("mp4a", 0, Esds()), Co64({e + 4, l + 4, n})), udta}));
    };
    // "ftyp" takes 24 bytes, so e is 32 and, after 8 bytes of early chunks, the movie box starts
    // at 40.
    const size_t e = Ftyp().size() + 8, moovAt = e + early.size(), moovSize = moov(0, 0, 0).size();
    const size_t l = moovAt + moovSize + (wideLateMdat ? 16 : 8);
    // The user data box is the last child, so it starts udta.size() before the end of "moov"; its
    // own header and that of the note add 16.
    const size_t n = moovAt + moovSize - udta.size() + 16;  // the note's content
    const Bytes movie = Cat({Ftyp(), Box("mdat", early), moov(uint32_t(e), uint32_t(l), uint32_t(n)),
                             wideLateMdat ? Box64("mdat", late) : Box("mdat", late)});

    VisMP4File tree;
    ASSERT_EQ(Load(movie, tree), S_OK);
    const Bytes payload(992, 'x');
    ASSERT_TRUE(tree.InjectSphericalBox(input_, VisMP4LeafBox("uuid", 8, 0, payload.size(), payload.data())));
    Bytes out;
    ASSERT_EQ(Save(tree, out), S_OK);
    ASSERT_EQ(out.size(), movie.size() + 1000);

    // The early chunks stay; the late ones and the note move with the box.
    ExpectChunksFollow(movie, out, {0, 1000, 1000});
    QORFClose(input_);
    open_ = false;
  }
}

TEST_F(VisMP4BoxTest, EveryVideoTrackEndsWithOneBoxOfItsOwn) {
  const Bytes oldBox = Box("uuid", Zeros(40));
  const Bytes video = Box("avc1", Zeros(70));
  const Bytes moov = Box("moov", Cat({Box("mvhd", Zeros(100)), Trak("vide", video, Stco({}), oldBox),
                                      Trak("soun", SoundDescription("mp4a", 0, Esds()), Stco({}), oldBox),
                                      Trak("vide", video, Stco({})), Box("udta", oldBox)}));
  // A box deep inside the first video track goes too.
  Bytes movie = Cat({Ftyp(), moov, Box("mdat", Zeros(8))});
  const auto minf = FindAll(Walk(movie), "moov/trak/mdia/minf").at(0);
  // Splices the old box in at the end of the first "minf". The sizes of the boxes around it are
  // wrong until the loop below has corrected them.
  Bytes deep = Cat({Bytes(movie.begin(), movie.begin() + minf.at + minf.size), oldBox,
                    Bytes(movie.begin() + minf.at + minf.size, movie.end())});
  for (const char* grown : {"moov", "moov/trak", "moov/trak/mdia", "moov/trak/mdia/minf"}) {
    // Positions found in movie also hold in deep, because the four headers lie before the place of
    // insertion. All four sizes grow by the 48 bytes of the old box.
    const auto f = FindAll(Walk(movie), grown).at(0);
    const uint32_t size = GetU32(deep, f.at) + uint32_t(oldBox.size());
    std::copy_n(U32(size).begin(), 4, deep.begin() + f.at);
  }
  ASSERT_EQ(FindAll(Walk(deep), "moov/trak/mdia/minf/uuid").size(), 1u);

  VisMP4File tree;
  ASSERT_EQ(Load(deep, tree), S_OK);
  // Different lengths and letters, so a box left over from the first injection cannot pass for the
  // second.
  const Bytes first(10, '1'), second(20, '2');
  ASSERT_TRUE(tree.InjectSphericalBox(input_, VisMP4LeafBox("uuid", 8, 0, first.size(), first.data())));
  ASSERT_TRUE(tree.InjectSphericalBox(input_, VisMP4LeafBox("uuid", 8, 0, second.size(), second.data())));
  Bytes out;
  ASSERT_EQ(Save(tree, out), S_OK);

  const auto boxes = Walk(out);
  const auto tracks = FindAll(boxes, "moov/trak");
  ASSERT_EQ(tracks.size(), 3u);
  std::vector<size_t> perTrack;
  for (const Found& t : tracks) {
    size_t n = 0;
    // Counts by position and not by path, so a box left at a deeper level of the track is found as
    // well, as far as Walk descends.
    for (const Found& u : boxes)
      if (u.path.find("uuid") != std::string::npos && u.at > t.at && u.at < t.at + t.size) {
        ++n;
        EXPECT_EQ(Bytes(out.begin() + u.at + 8, out.begin() + u.at + u.size), second);
      }
    perTrack.push_back(n);
  }
  // The sound track loses its old box and gets no new one.
  EXPECT_EQ(perTrack, (std::vector<size_t>{1, 0, 1}));
  EXPECT_EQ(FindAll(boxes, "moov/udta/uuid").size(), 1u);  // not a track's
}

// Old "uuid" boxes go from every track, except from inside a sound
// description of a version whose fixed fields are unknown: it was read as
// boxes from its version field on, and taking one out would leave it
// unreadable (a 40-byte movie shows it). The tree written after the
// injection loads again.
TEST_F(VisMP4BoxTest, InjectedTreeLoadsAgainWhenASoundDescriptionIsOdd) {
  struct Case {
    const char* what;
    uint16_t version;
    uint32_t prefix;
    size_t kept;  // "uuid" boxes left inside the description
  };
  const Case cases[] = {{"version 3", 3, 0, 1}, {"version 0xFFFF", 0xFFFF, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The "uuid" header fills the first 8 bytes of the description, so the box's content starts
    // exactly where a sound description keeps its version. The same two bytes are thus both
    // version and payload. With a prefix of 0 the children start at the first content byte.
    const Bytes movie = Box("moov", Box("trak", Box("mp4a", Box("uuid", Cat({U16(c.version), Zeros(6)})))));
    VisMP4File tree;
    ASSERT_EQ(Load(movie, tree), S_OK);
    EXPECT_EQ(PrefixOf(Find(tree, "moov/trak/mp4a")), c.prefix);
    static const uint8_t kPayload[] = "0123456789abcdef<x/>";
    // The terminating zero of the literal is left out, which gives 20 bytes.
    const VisMP4LeafBox box("uuid", 8, 0, sizeof kPayload - 1, kPayload);
    // True although nothing changes: the track has no video handler, so no box is added, and the
    // output below equals the input.
    ASSERT_TRUE(tree.InjectSphericalBox(input_, box));
    Bytes out;
    ASSERT_EQ(Save(tree, out), S_OK);
    EXPECT_EQ(out, movie);
    QORFClose(input_);
    open_ = false;
    // A second tree reads the saved bytes. Load writes them over the input file, which is why that
    // file was closed first.
    VisMP4File again;
    EXPECT_EQ(Load(out, again), S_OK);
    QORFClose(input_);
    open_ = false;
  }
}

TEST_F(VisMP4BoxTest, MovieWithoutMoovTakesNoBox) {
  VisMP4File tree;
  ASSERT_EQ(Load(Cat({Ftyp(), Box("mdat", Zeros(8))}), tree), S_OK);
  const Bytes payload(4, 'x');
  // Without a movie box there is no place for the box, and the result says so. A movie box without
  // a video track still counts as success, as the test above shows.
  EXPECT_FALSE(tree.InjectSphericalBox(input_, VisMP4LeafBox("uuid", 8, 0, payload.size(), payload.data())));
}

TEST_F(VisMP4BoxTest, AddMergesContainersAndRefusesToMergeLeaves) {
  VisMP4ContainerBox root;
  root.contents.push_back(std::make_unique<VisMP4LeafBox>("leaf", 8, 0, 0, nullptr));
  auto sub = std::make_unique<VisMP4ContainerBox>();
  sub->name = "udta";
  sub->headerSize = 8;
  sub->contents.push_back(std::make_unique<VisMP4LeafBox>("aaaa", 8, 0, 0, nullptr));
  root.contents.push_back(std::move(sub));

  // Null is refused, and so is a leaf whose name is already taken; a container of the same name is
  // merged into the one present, and a new name is appended.
  EXPECT_FALSE(root.Add(nullptr));
  EXPECT_FALSE(root.Add(std::make_unique<VisMP4LeafBox>("leaf", 8, 0, 0, nullptr)));
  auto incoming = std::make_unique<VisMP4ContainerBox>();
  incoming->name = "udta";
  incoming->headerSize = 8;
  // The content size of 4 with null data serves the size sums below only; this tree is never
  // saved.
  incoming->contents.push_back(std::make_unique<VisMP4LeafBox>("bbbb", 8, 0, 4, nullptr));
  EXPECT_TRUE(root.Add(std::move(incoming)));
  EXPECT_TRUE(root.Add(std::make_unique<VisMP4LeafBox>("new ", 8, 0, 0, nullptr)));

  ASSERT_EQ(root.contents.size(), 3u);
  EXPECT_EQ(root.contents[2]->name, "new ");
  ASSERT_EQ(root.contents[1]->GetContents()->size(), 2u);
  EXPECT_EQ(root.contents[1]->GetContents()->at(1)->name, "bbbb");
  auto other = std::make_unique<VisMP4ContainerBox>();
  other->name = "moov";
  // Merging directly needs equal names: "moov" does not go into "udta".
  EXPECT_FALSE(root.contents[1]->Merge(std::move(other)));
  // Sizes are worked out from the leaves up: "aaaa" takes 8 bytes and "bbbb" 8 + 4, so "udta"
  // holds 20 and is 28 in all. The root then holds 8 + 28 + 8 = 44.
  root.Resize();
  EXPECT_EQ(root.contents[1]->contentSize, 8u + 12u);
  EXPECT_EQ(root.contentSize, 8u + 28u + 8u);
}

TEST_F(VisMP4BoxTest, SaveReportsAnInputThatShrankAndASizeThatNoLongerFits) {
  // Larger than what the file functions buffer, so the cut is seen.
  const Bytes movie = Cat({Ftyp(), Box("moov", Box("mvhd", Zeros(100))), Box("mdat", Zeros(1 << 20))});
  VisMP4File tree;
  ASSERT_EQ(Load(movie, tree), S_OK);
  // The cut falls inside "mdat", whose content is copied from the input only while saving, so the
  // loss shows up there and not in the load.
  std::filesystem::resize_file(inputPath_, movie.size() / 2);
  Bytes out;
  EXPECT_EQ(Save(tree, out), E_FAIL);

  // A box grown past 4 GiB cannot keep an 8-byte header.
  const uint8_t unused = 0;
  VisMP4File big;
  big.contents.push_back(std::make_unique<VisMP4LeafBox>("free", 8, 0, uint64_t{1} << 32, &unused));
  EXPECT_EQ(Save(big, out), E_FAIL);
  // Not even a header may have been written.
  EXPECT_TRUE(out.empty());
}

TEST_F(VisMP4BoxTest, NestingBeyondItsLimitIsRefused) {
  // The depth counts nested "moov" boxes; the "free" leaf inside the deepest one must not push a
  // movie at the limit over it.
  constexpr size_t kLimit = VisMP4ContainerBox::kMaxNesting;
  struct Case {
    const char* what;
    size_t depth;
    HRESULT expected;
  };
  const Case cases[] = {
      {"at the limit", kLimit, S_OK},
      {"one level deeper", kLimit + 1, VIS_E_MP4_NESTING},
      // 480 KB: enough to overflow the stack if every level were followed.
      {"60,000 levels", 60000, VIS_E_MP4_NESTING},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes movie = Cat({Ftyp(), NestedMoov(c.depth, Box("free", Zeros(4))), Box("mdat", Zeros(8))});
    {
      VisMP4File tree;
      EXPECT_EQ(Load(movie, tree), c.expected);
      if (c.expected == S_OK) {
        Bytes out;
        ASSERT_EQ(Save(tree, out), S_OK);
        EXPECT_EQ(out, movie);
      }
    }
    // Loading must leave the input as it was, also when it is refused.
    EXPECT_EQ(ReadFile(inputPath_), movie);
    QORFClose(input_);
    open_ = false;
  }
}

TEST_F(VisMP4BoxTest, BoxTypesKeepTheirFourBytes) {
  // The explicit length of 4 keeps the zero bytes; built from a plain literal, "ab\0d" would end
  // after two letters.
  const std::string types[] = {std::string("ab\0d", 4), std::string("\0bcd", 4), std::string("abc\0", 4),
                               std::string(4, '\0'), std::string("\0ov\0", 4)};
  for (const std::string& type : types) {
    SCOPED_TRACE(testing::PrintToString(type));
    // A box of 12 bytes: size, type and four bytes of content. It is placed at the top level and
    // inside "moov", so that both places are checked for cut names.
    const Bytes odd = Cat({U32(12), Bytes(type.begin(), type.end()), Text("data")});
    const Bytes movie =
        Cat({Ftyp(), odd, Box("moov", Cat({Box("mvhd", Zeros(8)), odd})), Box("mdat", Zeros(8))});
    VisMP4File tree;
    ASSERT_EQ(Load(movie, tree), S_OK);
    ASSERT_EQ(tree.contents.size(), 4u);
    EXPECT_EQ(tree.contents[1]->name, type);
    EXPECT_EQ(tree.moov->GetContents()->at(1)->name, type);
    Bytes out;
    ASSERT_EQ(Save(tree, out), S_OK);
    EXPECT_EQ(out, movie);
    QORFClose(input_);
    open_ = false;
  }
}
