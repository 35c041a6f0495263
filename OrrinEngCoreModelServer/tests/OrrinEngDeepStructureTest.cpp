// A structure as deep as anyone may save into the store: a chain of
// references, each holding one instance of the next, the last one a part
// with a shape. Every command that walks the structure (open and its filter,
// load modes, the scene's occurrences, an edit and its synchronisation, copy
// and paste, replace, refresh, save, close) runs to its end on it, on the
// host's thread and on a thread of small stack alike; the store read back
// through a connection of the test's own holds what the session saved.
#include <pthread.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "OrrinEngTestSupport.h"
#include "QORPLMStoreSeed.h"

namespace orrinengtest {
namespace {

using qortest::WriteSelection;
using qortest::WriteSelections;

constexpr int kDepth = 14000;

// Runs body on a thread of its own whose stack holds stackSize bytes.
void RunOnStack(size_t stackSize, const std::function<void()>& body) {
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, stackSize), 0);
  pthread_t thread;
  auto run = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  const int created = pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&body));
  pthread_attr_destroy(&attributes);
  ASSERT_EQ(created, 0);
  ASSERT_EQ(pthread_join(thread, nullptr), 0);
}

class OrrinEngDeepStructure : public EngTest {
 protected:
  // The chain: links_[0] on top, links_.back() the part; instances_[i] is
  // the instance of link i + 1 in link i.
  void SeedChain(QORPLMStore& store) {
    links_.clear();
    instances_.clear();
    std::vector<QORPLMComponentRow> links;
    links.reserve(kDepth);
    for (int i = 0; i + 1 < kDepth; ++i)
      links.push_back(QORPLMStoreSeed::Reference("Link " + std::to_string(i)));
    links.push_back(QORPLMStoreSeed::Reference("Link part", "3DPart"));
    QORPLMSaveBatch batch;
    for (int i = 0; i + 1 < kDepth; ++i) {
      batch.created.push_back(QORPLMStoreSeed::Instance(links[i], links[i + 1], 1, "Link.1"));
      instances_.push_back(batch.created.back().physicalId.ToString());
    }
    const QORPLMComponentRow shape = QORPLMStoreSeed::RepReference(links.back(), "Link shape");
    batch.created.push_back(shape);
    batch.created.push_back(QORPLMStoreSeed::RepInstance(links.back(), shape, 1));
    batch.attributes.push_back({links.back().physicalId, "V_usage", QORPLMValue::String("3DPart")});
    shape_ = shape.physicalId.ToString();
    for (QORPLMComponentRow& link : links) {
      links_.push_back(link.physicalId.ToString());
      batch.created.push_back(std::move(link));
    }
    std::vector<QORPLMRefusal> refused;
    ASSERT_EQ(store.SaveBatch(batch, ExampleProductStore::kUser, refused), S_OK)
        << store.GetLastError().message;
  }

  CommandRun RunEng(const char* command, const Ovn::Parameters& in) {
    return Run(engineering_, command, in, 2);
  }

  std::string ShapeMode() {
    Ovn::Parameters in;
    in.WriteStringArray("componentIds", {QORUnicodeString(shape_)});
    const CommandRun run = RunEng("OrrinEngGetLoadMode", in);
    EXPECT_EQ(run.hr, S_OK) << run.output.ToJSON();
    return run.HasResult() ? run.Result()["loadMode"][0].get<std::string>() : std::string();
  }

  // Every walk of the chain, each command checked as it ends.
  void WalkTheChain() {
    std::string error;
    const BrelLoadedLibrary* authoring = loader_.Load("OrrinAuthoringServer", error);
    ASSERT_NE(authoring, nullptr) << error;
    const std::string top = links_.front();
    const std::string part = links_.back();
    Connect();

    // The open reads and builds the chain, and its filter walks it in edit mode.
    CommandRun run = Open(top, true);
    ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
    ASSERT_EQ(run.Result()["status_open"], true) << run.output.ToJSON();
    EXPECT_EQ(ShapeMode(), "UVMode");
    {
      Ovn::Parameters in;
      in.WriteString("targetmode", "VisuMode");
      in.WriteString("componentId", top);
      run = RunEng("OrrinEngChangeLoadMode", in);
      EXPECT_EQ(run.hr, S_OK) << run.output.ToJSON();
      EXPECT_EQ(ShapeMode(), "VisuMode");
    }
    run = RunSession("OrrinSessionAddModelToScene");
    ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
    {
      Ovn::Parameters in;
      WriteSelection(in, "owner", {top});
      in.WriteString("engItemVersion", part);
      in.WriteString("options", "");
      run = RunEng("OrrinEngCreateEngInstance", in);
      EXPECT_EQ(run.Result()["status_create_eng_instance"], true) << run.output.ToJSON();
    }
    {
      Ovn::Parameters in;
      WriteSelections(in, "selections", {{top, instances_.front()}});
      WriteSelections(in, "targets", {{top}});
      run = Run(authoring, "OrrinAuthCopyPaste", in, 2);
      EXPECT_EQ(run.hr, S_OK) << run.output.ToJSON();
      EXPECT_EQ(run.Status(), "success") << run.output.ToJSON();
    }
    {
      Ovn::Parameters in;
      WriteSelections(in, "selections", {{top}});
      in.WriteBool("bExpandAll", true);
      run = RunSession("OrrinSessionSave");
      EXPECT_EQ(run.Result()["status_save"], true) << run.output.ToJSON();
      run = Run(session_, "OrrinSessionRefresh", in, 2);
      EXPECT_EQ(run.Result()["status_refresh"], true) << run.output.ToJSON();
    }
    ReportTheLowestLinks();
    // Replace-all searches the whole structure for the instances of the
    // second link: the first and its copy.
    {
      Ovn::Parameters in;
      WriteSelections(in, "replacees", {{top, instances_.front()}});
      WriteSelections(in, "replacers", {});
      in.WriteStringArray("loadReplacers", {QORUnicodeString(part)});
      in.WriteBool("replaceAllOption", true);
      run = Run(authoring, "OrrinAuthReplace", in, 2);
      EXPECT_EQ(run.Result()["status_replace"], true) << run.output.ToJSON();
    }
    run = RunSession("OrrinSessionSave");
    EXPECT_EQ(run.Result()["status_save"], true) << run.output.ToJSON();
    run = RunSession("OrrinSessionRemoveModelFromScene");
    EXPECT_EQ(run.hr, S_OK) << run.output.ToJSON();
    run = RunSession("OrrinSessionClose");
    EXPECT_EQ(run.Result()["status_close"], true) << run.output.ToJSON();

    const StoreReader reader(StorePath());
    EXPECT_EQ(
        reader.Column("SELECT target FROM component WHERE owner = ?1 AND kind = 1 AND deleted = 0", {top}),
        (std::vector<std::string>{part, part, part}));
    // The rest of the chain is stored as it was, and opens again whole.
    EXPECT_EQ(
        reader.Column("SELECT count(*) FROM component WHERE kind = 1 AND deleted = 0 AND display_name = "
                      "'Link.1' AND owner <> ?1",
                      {top}),
        std::vector<std::string>{std::to_string(kDepth - 2)});
    run = Open(links_[1], false);
    EXPECT_EQ(run.Result()["status_open"], true) << run.output.ToJSON();
    run = RunSession("OrrinSessionClose");
    EXPECT_EQ(run.Result()["status_close"], true) << run.output.ToJSON();
  }

  // The refresh status of everything below a link near the bottom, reached
  // through the whole chain: each object below reports its occurrences in a
  // tree that holds the whole chain twice (the top's first instance and its
  // copy).
  void ReportTheLowestLinks() {
    constexpr int kBelow = 19;  // links below the selected one, the part included
    qortest::IdPath path{links_.front()};
    path.insert(path.end(), instances_.begin(), instances_.end() - kBelow);
    Ovn::Parameters in;
    WriteSelections(in, "selections", {path});
    in.WriteBool("bExpandAll", true);
    const CommandRun run = Run(session_, "OrrinSessionGetRefreshStatus", in, 2);
    ASSERT_EQ(run.hr, S_OK) << run.output.ToJSON();
    EXPECT_EQ(run.Result()["status_get_refresh_status"], true) << run.output.ToJSON();
    std::vector<QORUnicodeString> statuses;
    ASSERT_EQ(run.output.ReadStringArray("refreshStatus", statuses), S_OK);
    std::vector<Ovn::Parameters*> raw;
    ASSERT_EQ(run.output.ReadParametersArray("objectsToRefresh", OvnSelectionObject::_Type, raw), S_OK);
    const std::vector<std::unique_ptr<Ovn::Parameters>> objects(raw.begin(), raw.end());
    // Twice each: the selected instance and link, and the 2 * kBelow - 1
    // instances and links below down to the part. Three times each: the part
    // (also instantiated in the top) and its shape's reference and instance.
    const size_t expected = 2 * (2 + 2 * kBelow - 1) + 3 * 3;
    EXPECT_EQ(statuses.size(), expected);
    EXPECT_EQ(objects.size(), expected);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), QORUnicodeString("UnchangedInDatabase")),
              static_cast<std::ptrdiff_t>(expected));
    EXPECT_FALSE(run.output.Exists("physicalIDExistinDBNotInSession"));
  }

  std::vector<std::string> links_;
  std::vector<std::string> instances_;
  std::string shape_;
};

// No walk's stack grows with the structure: on the host's thread, and on a
// thread whose stack is far smaller than the chain's depth in frames.
TEST_F(OrrinEngDeepStructure, EveryWalkOfAChainAsDeepAsTheStoreHoldsEnds) {
  LoadLibraries();
  const struct {
    const char* name;
    size_t stackSize;  // 0: the calling thread
  } rows[] = {
      {"host's thread", 0},
      {"thread of 1 MiB of stack", size_t{1} << 20},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EndSession();
    FreshStore();
    ChangeStore(StorePath(), [this](QORPLMStore& store) { SeedChain(store); });
    if (row.stackSize == 0) {
      WalkTheChain();
    } else {
      RunOnStack(row.stackSize, [this] { WalkTheChain(); });
    }
  }
}

}  // namespace
}  // namespace orrinengtest
