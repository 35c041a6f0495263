// Instances made, removed and read through the commands, as brelhost runs
// them, on the example product opened for edit in a session connected to
// "TST": one OrrinEngCreateEngInstance making N instances under the root, one
// OrrinEngDeleteEngInstance removing every other of them, and one
// OrrinSessionGetAttributes reading the same half, at N = 600 and 60,000.
// A command that resolved each selection by walking its owner's children
// would make each selection of the 60,000 a hundred times dearer than each
// of the 600. Sessions of single edits, one command per instance among 100
// and 4,000 siblings (each replaced through OrrinAuthReplace, each removed,
// as many made one at a time as the peer), must cost each edit the same at
// both sizes; so must single edits after a large creation (an attribute
// written, an instance made), also once memory ran out listing what changed.
// The creation also at 6,000. The smaller sizes are those the test suite
// runs. Every row checks what its commands did; a failed check ends the
// program with 1. The first rows of a process also pay for growing its heap
// (the 60,000 creation up to twice the time): compare rows run in one
// process with --benchmark_enable_random_interleaving and repetitions.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_set>
#include <vector>

#include "BenchCheck.h"
#include "BenchMain.h"
#include "BrelHostLoader.h"
#include "ExampleProductStore.h"
#include "OvnSelectionObject.h"
#include "QORIOccurrenceServices.h"
#include "QORIPLMNavInstance.h"
#include "QORIPLMNavOccurrence.h"
#include "QORIPLMNavReference.h"
#include "QORIPLMSpace.h"
#include "QORLPReorderEngine.h"
#include "QORListPtrQORIPLMComponent.h"
#include "QORPLMConnectionServices.h"
#include "QORPLMEditRecord.h"
#include "QORPLMEditabilityServices.h"
#include "QORPLMSpaceServices.h"
#include "QORPLMStructureTestHooks.h"
#include "QORPLMStore.h"
#include "QORRootOccurrenceMgr.h"
#include "QORSession.h"

namespace {

using IdPath = std::string;  // the ids joined by '/'

// The example store in a folder of its own, the command libraries loaded by
// name, and the session connected to it; the session ends with the object.
class CommandSession {
 public:
  CommandSession() {
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "qor-bench-commands-XXXXXX").string();
    if (ec || !mkdtemp(pattern.data())) {
      error_ = "no temporary folder";
      return;
    }
    folder_ = pattern;
    if (FAILED(ExampleProductStore::Seed(folder_, error_))) return;
    engineering_ = loader_.Load("OrrinEngCoreModelServer", error_);
    session_ = engineering_ ? loader_.Load("OrrinSessionServer", error_) : nullptr;
    authoring_ = session_ ? loader_.Load("OrrinAuthoringServer", error_) : nullptr;
    if (!authoring_) return;
    const BrelResult connected = RunSession(
        "OrrinSessionConnect",
        {{"_urlVaultra", folder_.string()},
         {"_loginTicket", std::string(ExampleProductStore::kUser) + "|" + ExampleProductStore::kPassword},
         {"_tenant", "TST"}});
    if (connected.hr != S_OK) error_ = "cannot connect: " + connected.output.ToJSON();
  }
  CommandSession(const CommandSession&) = delete;
  CommandSession& operator=(const CommandSession&) = delete;
  ~CommandSession() {
    if (authoring_) {
      Close();
      RunSession("OrrinSessionDisconnect");
    }
    QORPLMConnectionServices::Disconnect(QORPLMConnectionServices::kTestProvider);
    if (QORSession* session = QORSession::GetPtrSession())
      QORSession::DeleteSession(session->GetName().ConvertToChar());
    std::error_code ec;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
  }

  // Empty when the session is ready.
  const std::string& Error() const { return error_; }

  BrelResult Run(const BrelLoadedLibrary* library, const char* command, const Ovn::Parameters& in,
                 int version = 1) {
    BrelCommand op = library->CreateCommand(node_, command, version);
    if (!op) return BrelResult{E_FAIL, Ovn::Parameters()};
    return op->OnCommand(in, channel_);
  }
  BrelResult RunSession(const char* command, const nlohmann::ordered_json& input = nullptr, int version = 1) {
    Ovn::Parameters in;
    if (!input.is_null()) in.WriteString("param_input", input.dump());
    return Run(session_, command, in, version);
  }
  BrelResult RunEngineering(const char* command, const Ovn::Parameters& in, int version = 1) {
    return Run(engineering_, command, in, version);
  }
  BrelResult RunAuthoring(const char* command, const Ovn::Parameters& in, int version = 1) {
    return Run(authoring_, command, in, version);
  }
  const BrelLoadedLibrary* SessionLibrary() const { return session_; }
  const std::filesystem::path& Folder() const { return folder_; }

  // Opens the example for edit and shows it in the scene, so that new
  // instances are handed out as selections.
  bool Open() {
    return RunSession(
               "OrrinSessionOpen",
               {{"_physicalId", ExampleProductStore::kRootId}, {"_openOptions", {{"bEditMode", true}}}}, 2)
                   .hr == S_OK &&
           RunSession("OrrinSessionAddModelToScene").hr == S_OK;
  }
  // Closes it, unsaved: the next open starts from the store again.
  void Close() {
    RunSession("OrrinSessionRemoveModelFromScene");
    RunSession("OrrinSessionClose");
  }

 private:
  std::filesystem::path folder_;
  std::string error_;
  BrelHostLoader loader_;
  const BrelLoadedLibrary* engineering_ = nullptr;
  const BrelLoadedLibrary* session_ = nullptr;
  const BrelLoadedLibrary* authoring_ = nullptr;
  Ovn::Node node_;
  Ovn::Channel channel_;
};

// Made at the first row that needs it, ended before the program ends (the
// command libraries it loaded go with it).
std::unique_ptr<CommandSession> session;

CommandSession& TheSession() {
  if (!session) session = std::make_unique<CommandSession>();
  return *session;
}

// The selections array of a command's input.
void WriteSelections(Ovn::Parameters& in, const char* name, const std::vector<IdPath>& paths) {
  std::vector<std::unique_ptr<Ovn::Parameters>> owned;
  std::vector<Ovn::Parameters*> sets;
  owned.reserve(paths.size());
  for (const IdPath& path : paths) {
    owned.push_back(std::make_unique<Ovn::Parameters>());
    owned.back()->WriteString("idPath", path);
    owned.back()->WriteString("treeKey", "client-tree");
    sets.push_back(owned.back().get());
  }
  in.WriteObjectArrayPrivate(name, OvnSelectionObject::_Type, sets);
}

const std::string kRoot = ExampleProductStore::kRootId;

// One command making count instances of the frame under the root; the id
// paths of the new instances, empty when the command failed.
std::vector<IdPath> MakeInstances(int64_t count,
                                  const std::string& of = ExampleProductStore::kFrameInstanceId) {
  Ovn::Parameters in;
  Ovn::Parameters owner;
  owner.WriteString("idPath", kRoot);
  owner.WriteString("treeKey", "client-tree");
  in.WriteObjectPrivate("owner", OvnSelectionObject::_Type, owner);
  Ovn::Parameters selection;
  selection.WriteString("idPath", kRoot + "/" + of);
  selection.WriteString("treeKey", "client-tree");
  in.WriteObjectPrivate("selection", OvnSelectionObject::_Type, selection);
  in.WriteString("options", nlohmann::ordered_json{{"nbInstances", count}}.dump());
  const BrelResult result = TheSession().RunEngineering("OrrinEngCreateEngInstance", in, 2);
  std::vector<IdPath> paths;
  std::vector<Ovn::Parameters*> made;
  if (result.hr != S_OK ||
      FAILED(result.output.ReadParametersArray("engInstances", OvnSelectionObject::_Type, made)))
    return paths;
  for (Ovn::Parameters* set : made) {
    QORUnicodeString idPath;
    if (SUCCEEDED(set->ReadString("idPath", idPath))) paths.push_back(idPath.str());
    delete set;
  }
  return paths;
}

// The ids of the root's live instances, through the PLM access.
std::unordered_set<std::string> LiveUnderRoot() {
  std::unordered_set<std::string> ids;
  QORIPLMSpace_var space;
  QORPLMPhysicalId rootId;
  QORIPLMNavReference_var root;
  QORListPtrQORIPLMComponent live;
  if (FAILED(QORPLMSpaceServices::GetResolutionSpace(QorVaultra, *space.put())) ||
      FAILED(QORPLMPhysicalId::Parse(kRoot, rootId)) ||
      FAILED(space->GetLoadedComponent(rootId, IID_QORIPLMNavReference, root.put_void())) ||
      FAILED(root->ListInstances(live)))
    return ids;
  for (int i = 1; i <= live.Size(); ++i) ids.insert(live[i]->GetPhysicalId().ToString());
  return ids;
}

std::string LastId(const IdPath& path) { return path.substr(path.rfind('/') + 1); }

// The example's root holds three instances before any is made.
constexpr size_t kExampleRootInstances = 3;

// Opens the example and makes count instances, untimed; false (the state
// failed) when it cannot.
bool OpenWithInstances(benchmark::State& state, int64_t count, std::vector<IdPath>& made) {
  state.PauseTiming();
  const bool opened = TheSession().Open();
  made = opened ? MakeInstances(count) : std::vector<IdPath>();
  const bool ok = opened && made.size() == static_cast<size_t>(count) &&
                  LiveUnderRoot().size() == kExampleRootInstances + made.size();
  state.ResumeTiming();
  if (!ok) qorbench::Fail(state, "cannot open the example and make the instances");
  return ok;
}

void CloseUntimed(benchmark::State& state) {
  state.PauseTiming();
  TheSession().Close();
  state.ResumeTiming();
}

bool Ready(benchmark::State& state) {
  if (TheSession().Error().empty()) return true;
  qorbench::Fail(state, TheSession().Error().c_str());
  return false;
}

void CountPerInstance(benchmark::State& state, int64_t count) {
  qorbench::CountPer(state, "perInstance", count);
}

// One command making state.range(0) instances under the root.
void BM_CreateInstancesThroughCommand(benchmark::State& state) {
  if (!Ready(state)) return;
  const int64_t count = state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    const bool opened = TheSession().Open();
    state.ResumeTiming();
    const std::vector<IdPath> made = opened ? MakeInstances(count) : std::vector<IdPath>();
    state.PauseTiming();
    const std::unordered_set<std::string> live = LiveUnderRoot();
    bool ok = made.size() == static_cast<size_t>(count) && live.size() == kExampleRootInstances + made.size();
    for (const IdPath& path : made) ok = ok && live.count(LastId(path));
    state.ResumeTiming();
    CloseUntimed(state);
    if (!ok) {
      qorbench::Fail(state, "the command did not make the instances asked for");
      break;
    }
  }
  CountPerInstance(state, count);
}

// What a row does with every other of the instances made: its command's
// input (made untimed), the command (timed), and the check of what it
// answered and left (untimed), given the instances it was given and the
// others.
struct HalfRow {
  std::function<void(const std::vector<IdPath>& half, Ovn::Parameters& in)> prepare;
  std::function<BrelResult(const Ovn::Parameters& in)> run;
  std::function<bool(const BrelResult& result, const std::vector<IdPath>& half,
                     const std::vector<IdPath>& others)>
      check;
  const char* failure;
};

// Each iteration opens the example with state.range(0) instances made under
// the root (untimed) and gives every other of them to one command; the model
// is closed again, unsaved.
void OnHalfOfTheInstances(benchmark::State& state, const HalfRow& row) {
  if (!Ready(state)) return;
  const int64_t count = state.range(0);
  for (auto _ : state) {
    std::vector<IdPath> made;
    if (!OpenWithInstances(state, count, made)) break;
    state.PauseTiming();
    std::vector<IdPath> half, others;
    for (size_t i = 0; i < made.size(); ++i) (i % 2 ? half : others).push_back(made[i]);
    Ovn::Parameters in;
    row.prepare(half, in);
    state.ResumeTiming();
    const BrelResult result = row.run(in);
    state.PauseTiming();
    const bool ok = row.check(result, half, others);
    state.ResumeTiming();
    CloseUntimed(state);
    if (!ok) {
      qorbench::Fail(state, row.failure);
      break;
    }
  }
  CountPerInstance(state, count / 2);
}

void WriteNamesRequest(const std::vector<IdPath>& selections, Ovn::Parameters& in) {
  in.WriteString("attributes", R"({"engineeringVersion":["V_Name"],"engineeringInstance":["V_Name"]})");
  WriteSelections(in, "selections", selections);
}

BrelResult GetNames(const Ovn::Parameters& in) {
  return TheSession().Run(TheSession().SessionLibrary(), "OrrinSessionGetAttributes", in);
}

// One command removing half of the instances, given as one list of selections.
void BM_DeleteHalfOfTheInstancesThroughCommand(benchmark::State& state) {
  OnHalfOfTheInstances(
      state,
      {[](const std::vector<IdPath>& half, Ovn::Parameters& in) { WriteSelections(in, "selections", half); },
       [](const Ovn::Parameters& in) { return TheSession().RunEngineering("OrrinEngDeleteEngInstance", in); },
       [](const BrelResult& result, const std::vector<IdPath>& half, const std::vector<IdPath>& others) {
         const std::unordered_set<std::string> live = LiveUnderRoot();
         bool ok = result.hr == S_OK && live.size() == kExampleRootInstances + others.size();
         for (const IdPath& path : others) ok = ok && live.count(LastId(path));
         for (const IdPath& path : half) ok = ok && !live.count(LastId(path));
         return ok;
       },
       "the command did not remove exactly the instances selected"});
}

// One command reading the names of half of the instances and of their
// reference; each answer must be the one its selection alone gets.
void BM_GetAttributesOfHalfOfTheInstancesThroughCommand(benchmark::State& state) {
  std::vector<QORUnicodeString> alone;
  OnHalfOfTheInstances(
      state,
      {[&alone](const std::vector<IdPath>& half, Ovn::Parameters& in) {
         Ovn::Parameters first;
         WriteNamesRequest({half.front()}, first);
         alone.clear();
         const BrelResult answered = GetNames(first);
         if (answered.hr != S_OK || FAILED(answered.output.ReadStringArray("attributes", alone)))
           alone.clear();
         WriteNamesRequest(half, in);
       },
       GetNames,
       [&alone](const BrelResult& result, const std::vector<IdPath>& half, const std::vector<IdPath>&) {
         const nlohmann::json expected =
             nlohmann::json::parse(alone.size() == 1 ? alone[0].str() : "", nullptr, false);
         std::vector<QORUnicodeString> answers;
         bool ok = expected.is_object() && expected["engineeringVersion"].contains("V_Name") &&
                   expected["engineeringInstance"].contains("V_Name") && result.hr == S_OK &&
                   SUCCEEDED(result.output.ReadStringArray("attributes", answers)) &&
                   answers.size() == half.size();
         for (size_t i = 0; ok && i < answers.size(); ++i) ok = answers[i] == alone[0];
         return ok;
       },
       "the command did not answer the names of every instance selected"});
}

// Each iteration opens the example with state.range(0) instances made under
// the root (untimed), then gives each of them, or each of as many new ones,
// to one command of its own (timed): a session of single edits, each of
// which must cost the same whatever the number of siblings.
void OneCommandPerInstance(benchmark::State& state, const std::function<bool(const IdPath& made)>& edit,
                           const std::function<bool(const std::vector<IdPath>& made)>& check,
                           const char* failure) {
  if (!Ready(state)) return;
  const int64_t count = state.range(0);
  for (auto _ : state) {
    std::vector<IdPath> made;
    if (!OpenWithInstances(state, count, made)) break;
    bool ok = true;
    for (const IdPath& path : made) ok = edit(path) && ok;
    state.PauseTiming();
    ok = ok && check(made);
    state.ResumeTiming();
    CloseUntimed(state);
    if (!ok) {
      qorbench::Fail(state, failure);
      break;
    }
  }
  CountPerInstance(state, count);
}

// The peer: as many commands, each making one instance.
void BM_CreateInstancesOneByOneThroughCommand(benchmark::State& state) {
  std::vector<IdPath> more;
  OneCommandPerInstance(
      state,
      [&more](const IdPath&) {
        const std::vector<IdPath> one = MakeInstances(1);
        more.insert(more.end(), one.begin(), one.end());
        return one.size() == 1;
      },
      [&more](const std::vector<IdPath>& made) {
        const std::unordered_set<std::string> live = LiveUnderRoot();
        bool ok = live.size() == kExampleRootInstances + made.size() + more.size();
        for (const IdPath& path : more) ok = ok && live.count(LastId(path));
        more.clear();
        return ok;
      },
      "the commands did not make one instance each");
}

// Each instance replaced by the frame, one OrrinAuthReplace each.
void BM_ReplaceInstancesOneByOneThroughCommand(benchmark::State& state) {
  OneCommandPerInstance(
      state,
      [](const IdPath& path) {
        Ovn::Parameters in;
        WriteSelections(in, "replacees", {path});
        WriteSelections(in, "replacers", {kRoot + "/" + ExampleProductStore::kFrameInstanceId});
        return TheSession().RunAuthoring("OrrinAuthReplace", in).hr == S_OK;
      },
      [](const std::vector<IdPath>& made) {
        const std::unordered_set<std::string> live = LiveUnderRoot();
        bool ok = live.size() == kExampleRootInstances + made.size();
        for (const IdPath& path : made) ok = ok && !live.count(LastId(path));
        return ok;
      },
      "the commands did not replace every instance");
}

// Each instance removed, one OrrinEngDeleteEngInstance each.
void BM_DeleteInstancesOneByOneThroughCommand(benchmark::State& state) {
  OneCommandPerInstance(
      state,
      [](const IdPath& path) {
        Ovn::Parameters in;
        WriteSelections(in, "selections", {path});
        return TheSession().RunEngineering("OrrinEngDeleteEngInstance", in).hr == S_OK;
      },
      [](const std::vector<IdPath>&) { return LiveUnderRoot().size() == kExampleRootInstances; },
      "the commands did not remove every instance");
}

// Small edits on a model grown large: the example opened with state.range(0)
// instances made under the root (untimed, each showing the frame's parts),
// then 200 commands of one edit each (timed): one attribute written on the
// frame's instance (range(1) 0), or one instance made under the root
// (range(1) 1). What a command does after its edit must follow the edit, not
// the model: each command costs the same at both sizes. With range(2) 1,
// memory ran out listing a new occurrence for the next synchronisation
// before the edits (untimed: one more instance made, its listing failed):
// the tree is walked whole once, not at every edit.
void BM_SmallEditsOnALargeModel(benchmark::State& state) {
  if (!Ready(state)) return;
  const int64_t count = state.range(0);
  const bool creating = state.range(1) != 0;
  const bool listLost = state.range(2) != 0;
  constexpr int kEdits = 200;
  const IdPath frame = kRoot + "/" + ExampleProductStore::kFrameInstanceId;
  for (auto _ : state) {
    std::vector<IdPath> made;
    if (!OpenWithInstances(state, count, made)) break;
    bool ok = true;
    size_t more = 0;
    if (listLost) {
      state.PauseTiming();
      QORPLMStructureTestHooks::FailListing(1);
      more += MakeInstances(1).size();
      QORPLMStructureTestHooks::FailListing(0);
      ok = more == 1;
      state.ResumeTiming();
    }
    for (int i = 0; i < kEdits; ++i) {
      if (creating) {
        const size_t one = MakeInstances(1).size();
        more += one;
        ok = ok && one == 1;
        continue;
      }
      Ovn::Parameters in;
      WriteSelections(in, "selections", {frame});
      in.WriteString("attributes",
                     nlohmann::ordered_json{{"engineeringInstance", {{"V_Name", "Frame " + std::to_string(i)}}}}
                         .dump());
      ok = TheSession().RunAuthoring("OrrinAuthSetAttributes", in).hr == S_OK && ok;
    }
    state.PauseTiming();
    ok = ok && LiveUnderRoot().size() == kExampleRootInstances + made.size() + more;
    if (ok && !creating) {
      Ovn::Parameters in;
      WriteNamesRequest({frame}, in);
      const BrelResult answered = GetNames(in);
      std::vector<QORUnicodeString> names;
      ok = answered.hr == S_OK && SUCCEEDED(answered.output.ReadStringArray("attributes", names)) &&
           names.size() == 1 && names[0].str().find("Frame " + std::to_string(kEdits - 1)) != std::string::npos;
    }
    state.ResumeTiming();
    CloseUntimed(state);
    if (!ok) {
      qorbench::Fail(state, "the edits were not made");
      break;
    }
  }
  qorbench::CountPer(state, "perCommand", kEdits);
}

// A loaded reference of the session, by physical id; null when none.
QORIPLMNavReference_var Loaded(const std::string& id) {
  QORIPLMSpace_var space;
  QORPLMPhysicalId physicalId;
  QORIPLMNavReference_var reference;
  if (FAILED(QORPLMSpaceServices::GetResolutionSpace(QorVaultra, *space.put())) ||
      FAILED(QORPLMPhysicalId::Parse(id, physicalId)) ||
      FAILED(space->GetLoadedComponent(physicalId, IID_QORIPLMNavReference, reference.put_void())))
    return nullptr;
  return reference;
}

// Brings the root's occurrence tree up to date with what was made under the
// root, as the services synchronise an owner; false when it fails.
bool SynchronizeRoot() {
  const QORIPLMNavReference_var root = Loaded(kRoot);
  std::vector<QORIPLMNavOccurrence_var> roots;
  QORIOccurrenceServices_var services;
  if (!root || FAILED(QORRootOccurrenceMgr::GetRootOccList(root.get(), 1, roots)) || roots.empty() ||
      FAILED(QORGetOccurrenceServices(*services.put())) || !services)
    return false;
  return services->SynchronizeOccurrence(roots.front(), 0) == S_OK;
}

// count instances of the frame under the root through the PLM access, the
// way a command's edit makes them; false when one is not made.
bool MakeUnderRoot(int64_t count, std::vector<QORIPLMNavInstance_var>& made) {
  const QORIPLMNavReference_var root = Loaded(kRoot);
  const QORIPLMNavReference_var frame = Loaded(ExampleProductStore::kFrameId);
  if (!root || !frame) return false;
  for (int64_t i = 0; i < count; ++i) {
    QORIPLMNavInstance_var instance;
    if (FAILED(root->CreateInstance(frame.get(), "Frame", *instance.put()))) return false;
    made.push_back(std::move(instance));
  }
  return true;
}

// The cost of what a command now adds to an edit that succeeds, beside the
// edit as it was (range(1) 0: state.range(0) instances made under the root of
// the open example, then the owner's occurrences synchronised): the edit
// record noting each one and kept, and the synchronisation of every tree of
// the session where the edited reference is shown (range(1) 1).
void BM_MakeInstancesWithEditRecord(benchmark::State& state) {
  if (!Ready(state)) return;
  const int64_t count = state.range(0);
  const bool recorded = state.range(1) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    const bool opened = TheSession().Open();
    std::vector<QORIPLMNavInstance_var> made;
    made.reserve(static_cast<size_t>(count));
    state.ResumeTiming();
    bool ok = opened;
    {
      std::unique_ptr<QORPLMEditRecord> record = recorded ? std::make_unique<QORPLMEditRecord>() : nullptr;
      ok = ok && MakeUnderRoot(count, made) && SynchronizeRoot();
      if (record) {
        ok = ok && QORPLMEditRecord::SynchronizeShown() == S_OK;
        record->Keep();
      }
    }
    state.PauseTiming();
    ok = ok && LiveUnderRoot().size() == kExampleRootInstances + static_cast<size_t>(count);
    made.clear();
    state.ResumeTiming();
    CloseUntimed(state);
    if (!ok) {
      qorbench::Fail(state, "the instances were not made");
      break;
    }
  }
  CountPerInstance(state, count);
}

// Taking out state.range(0) instances an edit made under the root of the
// open example: one removal each and a synchronisation of the owner, as the
// services did before (range(1) 0), or the edit record's undo, which also
// brings every tree of the session back (range(1) 1).
void BM_TakeOutInstancesMade(benchmark::State& state) {
  if (!Ready(state)) return;
  const int64_t count = state.range(0);
  const bool recorded = state.range(1) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    const bool opened = TheSession().Open();
    std::vector<QORIPLMNavInstance_var> made;
    made.reserve(static_cast<size_t>(count));
    std::unique_ptr<QORPLMEditRecord> record = recorded ? std::make_unique<QORPLMEditRecord>() : nullptr;
    bool ok = opened && MakeUnderRoot(count, made) && SynchronizeRoot();
    const QORIPLMNavReference_var root = Loaded(kRoot);
    ok = ok && root;
    state.ResumeTiming();
    if (ok && record) {
      made.clear();
      record->Undo();
    } else if (ok) {
      for (const QORIPLMNavInstance_var& instance : made)
        ok = ok && root->RemoveInstance(instance.get()) == S_OK;
      made.clear();
      ok = ok && SynchronizeRoot();
    }
    state.PauseTiming();
    record.reset();
    ok = ok && LiveUnderRoot().size() == kExampleRootInstances;
    state.ResumeTiming();
    CloseUntimed(state);
    if (!ok) {
      qorbench::Fail(state, "the instances made were not taken out");
      break;
    }
  }
  CountPerInstance(state, count);
}

// A reorder of the root's state.range(0) + 3 children in the session and of
// their stored orders, through the reorder engine as OrrinEngReorder calls
// it, beside the same with the edit record a command keeps (range(1) 1),
// which notes the children's order and each changed child's values first.
void BM_ReorderWithEditRecord(benchmark::State& state) {
  if (!Ready(state)) return;
  const int64_t count = state.range(0);
  const bool recorded = state.range(1) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    const bool opened = TheSession().Open();
    std::vector<QORIPLMNavInstance_var> made;
    made.reserve(static_cast<size_t>(count));
    bool ok = opened && MakeUnderRoot(count, made);
    const QORIPLMNavReference_var root = Loaded(kRoot);
    QORListPtrQORIPLMComponent children;
    ok = ok && root && root->ListInstances(children) == S_OK;
    // The last first.
    std::vector<int32_t> positions;
    for (int i = children.Size(); i >= 1; --i) positions.push_back(i);
    const std::vector<int32_t> reserved(positions.size(), 0);
    const QORBaseUnknown_var owner(root.get());
    state.ResumeTiming();
    {
      std::unique_ptr<QORPLMEditRecord> record = recorded ? std::make_unique<QORPLMEditRecord>() : nullptr;
      ok = ok && QORLPReorderEngine::ReorderEngine(owner, positions, 0) == S_OK &&
           QORLPReorderEngine::PersistOrder(owner, children, positions, reserved, 1) == S_OK;
      if (record) record->Keep();
    }
    state.PauseTiming();
    QORListPtrQORIPLMComponent after;
    ok = ok && root->ListInstances(after) == S_OK && after.Size() == children.Size() &&
         after[1] == children[children.Size()];
    made.clear();
    state.ResumeTiming();
    CloseUntimed(state);
    if (!ok) {
      qorbench::Fail(state, "the children were not reordered");
      break;
    }
  }
  CountPerInstance(state, count + static_cast<int64_t>(kExampleRootInstances));
}

// Releases the user's locks on ids through a store connection of its own.
bool UnlockUntimed(const std::vector<QORPLMPhysicalId>& ids) {
  std::unique_ptr<QORPLMStore> store;
  return SUCCEEDED(QORPLMStore::Open(TheSession().Folder(), store)) &&
         store->UnlockComponents(ids, ExampleProductStore::kUser) == S_OK;
}

// The check-and-lock of the example's stored instances under the root, one
// call each as OrrinEngSetFlexible makes it, beside the same with the edit
// record a command keeps (range(0) 1), which makes room for a note before
// each lock and notes the locks taken; each is unlocked again, untimed.
void BM_CheckAndLockWithEditRecord(benchmark::State& state) {
  if (!Ready(state)) return;
  const bool recorded = state.range(0) != 0;
  int64_t locked = 0;
  for (auto _ : state) {
    state.PauseTiming();
    bool ok = TheSession().Open();
    const QORIPLMNavReference_var root = Loaded(kRoot);
    QORListPtrQORIPLMComponent children;
    ok = ok && root && root->ListInstances(children) == S_OK && children.Size() > 0;
    state.ResumeTiming();
    {
      std::unique_ptr<QORPLMEditRecord> record = recorded ? std::make_unique<QORPLMEditRecord>() : nullptr;
      for (int i = 1; ok && i <= children.Size(); ++i) {
        std::vector<int> statuses;
        ok = QORPLMEditabilityServices::CheckAndLock({QORBaseUnknown_var(children[i])}, statuses, 1,
                                                     nullptr) == S_OK;
      }
      if (record) record->Keep();
    }
    state.PauseTiming();
    locked = children.Size();
    std::vector<QORPLMPhysicalId> ids;
    for (int i = 1; i <= children.Size(); ++i) ids.push_back(children[i]->GetPhysicalId());
    ok = ok && UnlockUntimed(ids);
    state.ResumeTiming();
    CloseUntimed(state);
    if (!ok) {
      qorbench::Fail(state, "the instances were not locked and unlocked");
      break;
    }
  }
  CountPerInstance(state, locked);
}

}  // namespace

BENCHMARK(BM_CreateInstancesThroughCommand)
    ->Arg(600)
    ->Arg(6000)
    ->Arg(60000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_DeleteHalfOfTheInstancesThroughCommand)
    ->Arg(600)
    ->Arg(60000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_GetAttributesOfHalfOfTheInstancesThroughCommand)
    ->Arg(600)
    ->Arg(60000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

BENCHMARK(BM_CreateInstancesOneByOneThroughCommand)
    ->Arg(100)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_ReplaceInstancesOneByOneThroughCommand)
    ->Arg(100)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_DeleteInstancesOneByOneThroughCommand)
    ->Arg(100)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK(BM_SmallEditsOnALargeModel)
    ->Args({600, 0, 0})
    ->Args({60000, 0, 0})
    ->Args({600, 1, 0})
    ->Args({60000, 1, 0})
    ->Args({600, 0, 1})
    ->Args({60000, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

BENCHMARK(BM_MakeInstancesWithEditRecord)
    ->Args({600, 0})
    ->Args({600, 1})
    ->Args({60000, 0})
    ->Args({60000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_ReorderWithEditRecord)
    ->Args({600, 0})
    ->Args({600, 1})
    ->Args({60000, 0})
    ->Args({60000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_CheckAndLockWithEditRecord)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(20);
BENCHMARK(BM_TakeOutInstancesMade)
    ->Args({600, 0})
    ->Args({600, 1})
    ->Args({60000, 0})
    ->Args({60000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

int main(int argc, char** argv) {
  // The session ends before the command libraries it loaded do.
  return qorbench::RunBenchmarks(argc, argv, [] { session.reset(); });
}
