// The PLM store beside bare SQLite, in one run: reading a product structure
// of 10,000 instances (the store's subtree read, and the open through the PLM
// access, against a bare indexed read of the same rows and columns through
// sqlite3: each reference by its key, then its children through the owner
// index, every column read in its type), and saving 10,000 modified instances
// (the store's save against the same UPDATEs in one transaction). The same
// two through the PLM access the session commands call: open (and close) the
// structure for edit in a session connected to "TST", and save 10,000
// instances moved through the instance interface with the protected saver.
// Also the making of many instances under one reference, and their removal
// one at a time, at two sizes, and the same for shape representations; and 2,000 removals and creations in
// turn among 6,000 and 60,000 siblings beside 2,000 creations alone among as many. Opening the structure
// (10,000 and 60,000 instances) as a whole process, brelhost from its start to its end, beside a program
// that reads the same rows through sqlite3 alone (bare_store_reader). A failed check ends the program
// with 1.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_set>
#include <vector>

#include "BenchCheck.h"
#include "BenchMain.h"
#include "PLMIAggregatedRepresentations.h"
#include "QORCkeTypeProtectedServices.h"
#include "QORIPLMNavInstance.h"
#include "QORIPLMNavReference.h"
#include "QORIPLMRepInstances.h"
#include "QORIPLMSpace.h"
#include "QORIPrdRepInstance.h"
#include "QORListPtrQORIPLMComponent.h"
#include "QOROmbLifeCycleRootsBag.h"
#include "QORPLMAuthoringCompletionParameters.h"
#include "QORPLMComponentData.h"
#include "QORPLMComponentImpl.h"
#include "QORPLMConnectionServices.h"
#include "QORPLMIdentificationServices.h"
#include "QORPLMLoadingRules.h"
#include "QORPLMProtectedOpener.h"
#include "QORPLMProtectedSaver.h"
#include "QORPLMSpaceServices.h"
#include "QORPLMSqlite.h"
#include "QORPLMStore.h"
#include "QORPLMStoreLocation.h"
#include "QORPLMStoreSeed.h"
#include "QORSession.h"

extern char** environ;

namespace {

constexpr int kSubAssemblies = 100;
constexpr int kInstancesPerSubAssembly = 99;  // 100 + 100 * 99 = 10,000 instances
constexpr int kParts = 50;

constexpr const char* kUser = "bench";
constexpr const char* kPassword = "bench|pass";
constexpr const char* kContext = "ZORPADMIN.ADMIN.DEFAULT";
constexpr const char* kSessionName = "QORPLMBench";

// The bare reader's two reads: a component by its key, the children of an
// owner through the owner index.
#define QOR_BENCH_COLUMNS                                                                             \
  "physical_id, kind, knowledge_type, late_type, display_name, revision, deleted, owner, target, "    \
  "sibling_order, pos0, pos1, pos2, pos3, pos4, pos5, pos6, pos7, pos8, pos9, pos10, pos11, frozen, " \
  "rigidity, repositionability, load_mode, cad_identifier, embedded, once_instantiable, editable, "   \
  "lock_holder, created, modified"
constexpr const char* kByIdSql = "SELECT " QOR_BENCH_COLUMNS " FROM component WHERE physical_id = ?1";
constexpr const char* kByOwnerSql =
    "SELECT " QOR_BENCH_COLUMNS " FROM component WHERE owner = ?1 AND deleted = 0 ORDER BY sibling_order";

constexpr const char* kUpdateSql =
    "UPDATE component SET knowledge_type = ?3, late_type = ?4, display_name = ?5, owner = ?6, target = ?7,"
    " sibling_order = ?8, pos0 = ?9, pos1 = ?10, pos2 = ?11, pos3 = ?12, pos4 = ?13, pos5 = ?14,"
    " pos6 = ?15, pos7 = ?16, pos8 = ?17, pos9 = ?18, pos10 = ?19, pos11 = ?20, frozen = ?21,"
    " rigidity = ?22, repositionability = ?23, load_mode = ?24, cad_identifier = ?25, embedded = ?26,"
    " once_instantiable = ?27, revision = revision + 1, modified = ?28 WHERE physical_id = ?1";

struct Fixture {
  std::filesystem::path folder;
  std::unique_ptr<QORPLMStore> store;
  QORPLMPhysicalId root;
  // Every reference of the structure: the root, the sub-assemblies, the parts.
  std::vector<QORPLMPhysicalId> references;
  std::string error;

  explicit Fixture(int subAssemblies = kSubAssemblies) {
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "qorplm-bench-XXXXXX").string();
    if (ec || !mkdtemp(pattern.data())) {
      error = "no temporary folder: " + (ec ? ec.message() : std::string(std::strerror(errno)));
      return;
    }
    folder = pattern;
    if (FAILED(QORPLMStore::Open(folder, store)) || FAILED(QORPLMStoreSeed::DefineStandardTypes(*store))) {
      error = "cannot create the store";
      return;
    }
    using S = QORPLMStoreSeed;
    QORPLMSaveBatch batch;
    QORPLMComponentRow top = S::Reference("Root");
    root = top.physicalId;
    references.push_back(root);
    batch.created.push_back(top);
    std::vector<QORPLMComponentRow> parts;
    for (int p = 0; p < kParts; ++p) {
      QORPLMComponentRow part = S::Reference("Part" + std::to_string(p), "3DPart");
      QORPLMComponentRow shape = S::RepReference(part, "Shape" + std::to_string(p));
      batch.created.push_back(S::RepInstance(part, shape, 0));
      batch.created.push_back(shape);
      parts.push_back(part);
      references.push_back(part.physicalId);
    }
    for (int a = 0; a < subAssemblies; ++a) {
      QORPLMComponentRow sub = S::Reference("Sub" + std::to_string(a));
      references.push_back(sub.physicalId);
      batch.created.push_back(S::Instance(top, sub, a, "InstSub" + std::to_string(a)));
      for (int i = 0; i < kInstancesPerSubAssembly; ++i) {
        QORPLMComponentRow inst =
            S::Instance(sub, parts[static_cast<size_t>((a + i) % kParts)], i, "Inst" + std::to_string(i));
        inst.position[9] = i;
        batch.created.push_back(std::move(inst));
      }
      batch.created.push_back(sub);
    }
    batch.created.insert(batch.created.end(), parts.begin(), parts.end());
    std::vector<QORPLMRefusal> refused;
    if (FAILED(store->SaveBatch(batch, "bench", refused))) {
      error = store->GetLastError().message;
      return;
    }
    if (FAILED(store->AddAccount(kUser, kPassword))) error = "cannot add the account";
  }
  ~Fixture() {
    store.reset();
    std::error_code ec;
    if (!folder.empty()) std::filesystem::remove_all(folder, ec);
  }

  // The instances as stored now.
  std::vector<QORPLMComponentRow> Instances() {
    std::vector<QORPLMComponentRow> rows, instances;
    if (FAILED(store->ReadSubtree(root, rows))) return instances;
    for (auto& row : rows) {
      if (row.kind == QORPLMComponentKind::Instance) instances.push_back(std::move(row));
    }
    return instances;
  }
};

Fixture& TheFixture() {
  static Fixture fixture;
  return fixture;
}

// A structure of that many instances (100 of them per sub-assembly), made
// when first asked for.
Fixture& FixtureOf(int64_t instances) {
  if (instances == kSubAssemblies * (1 + kInstancesPerSubAssembly)) return TheFixture();
  static Fixture larger(static_cast<int>(instances / (1 + kInstancesPerSubAssembly)));
  return larger;
}

bool Ready(benchmark::State& state) {
  if (!TheFixture().error.empty()) {
    qorbench::Fail(state, TheFixture().error.c_str());
    return false;
  }
  return true;
}

QORPLMSqliteConnection OpenBare(benchmark::State& state) {
  QORPLMSqliteConnection db;
  const auto file = TheFixture().store->GetFilePath();
  if (sqlite3_open_v2(file.c_str(), db.put(), SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    qorbench::Fail(state, "cannot open the store file");
    db.reset();
  }
  return db;
}

void BM_StoreReadSubtree(benchmark::State& state) {
  if (!Ready(state)) return;
  std::vector<QORPLMComponentRow> rows;
  for (auto _ : state) {
    if (FAILED(TheFixture().store->ReadSubtree(TheFixture().root, rows))) {
      qorbench::Fail(state, "read failed");
      break;
    }
    benchmark::DoNotOptimize(rows.data());
  }
  state.counters["rows"] = static_cast<double>(rows.size());
}

void BM_BareSqliteReadSubtree(benchmark::State& state) {
  if (!Ready(state)) return;
  QORPLMSqliteConnection db = OpenBare(state);
  if (!db) return;
  QORPLMSqliteStatement byId, byOwner;
  if (sqlite3_prepare_v2(db.get(), kByIdSql, -1, byId.put(), nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db.get(), kByOwnerSql, -1, byOwner.put(), nullptr) != SQLITE_OK) {
    qorbench::Fail(state, sqlite3_errmsg(db.get()));
    return;
  }
  std::vector<std::string> ids;
  for (const QORPLMPhysicalId& id : TheFixture().references) ids.push_back(id.ToString());
  size_t rows = 0;
  for (auto _ : state) {
    rows = 0;
    int64_t sum = 0;
    double positions = 0;
    // Every column, in its type, as the store reads them.
    const auto readRows = [&](sqlite3_stmt* s) {
      while (sqlite3_step(s) == SQLITE_ROW) {
        ++rows;
        for (int c : {0, 2, 3, 4, 7, 8, 26, 30}) {
          benchmark::DoNotOptimize(sqlite3_column_text(s, c));
          sum += sqlite3_column_bytes(s, c);
        }
        for (int c : {1, 5, 6, 9, 22, 23, 24, 25, 27, 28, 29, 31, 32}) sum += sqlite3_column_int64(s, c);
        for (int c = 10; c < 22; ++c) positions += sqlite3_column_double(s, c);
      }
      sqlite3_reset(s);
    };
    sqlite3_exec(db.get(), "BEGIN", nullptr, nullptr, nullptr);
    for (const auto& id : ids) {
      sqlite3_bind_text(byId.get(), 1, id.data(), QORPLMPhysicalId::kTextLength, SQLITE_STATIC);
      readRows(byId.get());
      sqlite3_bind_text(byOwner.get(), 1, id.data(), QORPLMPhysicalId::kTextLength, SQLITE_STATIC);
      readRows(byOwner.get());
    }
    sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr);
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(positions);
  }
  state.counters["rows"] = static_cast<double>(rows);
}

void BM_StoreSaveModifiedInstances(benchmark::State& state) {
  if (!Ready(state)) return;
  QORPLMSaveBatch batch;
  batch.modified = TheFixture().Instances();
  std::vector<QORPLMRefusal> refused;
  double step = 0;
  for (auto _ : state) {
    state.PauseTiming();
    step += 1;
    for (auto& row : batch.modified) row.position[10] = step;
    state.ResumeTiming();
    if (FAILED(TheFixture().store->SaveBatch(batch, "bench", refused))) {
      qorbench::Fail(state, TheFixture().store->GetLastError().message.c_str());
      break;
    }
    state.PauseTiming();
    for (auto& row : batch.modified) ++row.revision;  // the revision now stored
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(batch.modified.size());
}

void BM_BareSqliteWriteModifiedInstances(benchmark::State& state) {
  if (!Ready(state)) return;
  std::vector<QORPLMComponentRow> rows = TheFixture().Instances();
  QORPLMSqliteConnection db = OpenBare(state);
  if (!db) return;
  QORPLMSqliteStatement update;
  if (sqlite3_prepare_v2(db.get(), kUpdateSql, -1, update.put(), nullptr) != SQLITE_OK) {
    qorbench::Fail(state, sqlite3_errmsg(db.get()));
    return;
  }
  double step = 1000;
  for (auto _ : state) {
    state.PauseTiming();
    step += 1;
    for (auto& row : rows) row.position[10] = step;
    state.ResumeTiming();
    sqlite3_exec(db.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* s = update.get();
    for (const QORPLMComponentRow& row : rows) {
      char id[QORPLMPhysicalId::kTextLength + 1], owner[QORPLMPhysicalId::kTextLength + 1],
          target[QORPLMPhysicalId::kTextLength + 1];
      row.physicalId.ToChars(id);
      row.owner.ToChars(owner);
      row.target.ToChars(target);
      sqlite3_bind_text(s, 1, id, QORPLMPhysicalId::kTextLength, SQLITE_STATIC);
      sqlite3_bind_text(s, 3, row.knowledgeType.data(), static_cast<int>(row.knowledgeType.size()),
                        SQLITE_STATIC);
      sqlite3_bind_text(s, 4, row.lateType.data(), static_cast<int>(row.lateType.size()), SQLITE_STATIC);
      sqlite3_bind_text(s, 5, row.displayName.data(), static_cast<int>(row.displayName.size()),
                        SQLITE_STATIC);
      sqlite3_bind_text(s, 6, owner, QORPLMPhysicalId::kTextLength, SQLITE_STATIC);
      sqlite3_bind_text(s, 7, target, QORPLMPhysicalId::kTextLength, SQLITE_STATIC);
      sqlite3_bind_int64(s, 8, row.order);
      for (int i = 0; i < 12; ++i) sqlite3_bind_double(s, 9 + i, row.position[static_cast<size_t>(i)]);
      sqlite3_bind_int(s, 21, row.frozen);
      sqlite3_bind_int(s, 22, row.rigidity);
      sqlite3_bind_int(s, 23, row.repositionability);
      sqlite3_bind_int(s, 24, row.loadMode);
      sqlite3_bind_null(s, 25);
      sqlite3_bind_int(s, 26, row.embedded);
      sqlite3_bind_int(s, 27, row.onceInstantiable);
      sqlite3_bind_int64(s, 28, 0);
      if (sqlite3_step(s) != SQLITE_DONE) {
        qorbench::Fail(state, sqlite3_errmsg(db.get()));
        break;
      }
      sqlite3_reset(s);
    }
    if (sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
      qorbench::Fail(state, sqlite3_errmsg(db.get()));
      break;
    }
  }
  state.counters["rows"] = static_cast<double>(rows.size());
}

// A modelling session connected to "TST" on the fixture's store, as the
// session server's connect command leaves it; the bag holds what is opened.
// The roots go before the session and the connection, as a close does.
class ConnectedSession {
 public:
  explicit ConnectedSession(benchmark::State& state) {
    QORSession* session = nullptr;
    if (FAILED(QORSession::CreateSession(kSessionName, session))) {
      qorbench::Fail(state, "cannot create the session");
      return;
    }
    created_ = true;
    const std::string repository = QORPLMStoreLocation::TstRepositoryText(TheFixture().folder.string());
    if (FAILED(QORPLMConnectionServices::ConnectToProvider(QORPLMConnectionServices::kTestProvider, kUser,
                                                           kPassword, repository, kContext))) {
      qorbench::Fail(state, "cannot connect to TST");
      return;
    }
    connected_ = true;
  }
  ConnectedSession(const ConnectedSession&) = delete;
  ConnectedSession& operator=(const ConnectedSession&) = delete;
  ~ConnectedSession() {
    bag.EmptyAll();
    if (connected_) QORPLMConnectionServices::Disconnect(QORPLMConnectionServices::kTestProvider);
    if (created_) QORSession::DeleteSession(kSessionName);
  }
  bool ok() const { return connected_; }

  QOROmbLifeCycleRootsBag bag;

 private:
  bool created_ = false;
  bool connected_ = false;
};

// The open command's road: the id is looked up in the database, then opened
// for edit into bag; root is the opened reference.
HRESULT OpenRootForEdit(QOROmbLifeCycleRootsBag& bag, QORBaseUnknown_var& root) {
  QORIAdpPLMIdentificator_var identifier;
  const HRESULT found = QORPLMIdentificationServices::QueryByPhysicalId(
      TheFixture().root, QORPLMIdentificationServices::kQueryByPhysicalId, *identifier.put());
  if (found != S_OK) return FAILED(found) ? found : E_FAIL;
  QORPLMAuthoringCompletionParameters parameters;
  parameters.SetAuthoringMode(true);
  QORPLMProtectedOpener opener(parameters);
  RETURN_IF_FAILED(opener.AddIdentifier(identifier.get()));
  QORPLMComponentData data;
  RETURN_IF_FAILED(opener.CompleteAndOpen(data, bag, QORPLMLoadingRules(QORPLMLoadingRules::kEditLoadMode)));
  return data.GetComponent(identifier.get(), *root.put());
}

// Every instance under reference, depth first; a reference instantiated
// more than once is walked once, so each instance comes once.
void CollectInstances(QORIPLMNavReference* reference, std::vector<QORIPLMNavInstance_var>& instances,
                      std::unordered_set<QORIPLMNavReference*>& walked) {
  if (!walked.insert(reference).second) return;
  QORListPtrQORIPLMComponent listed;
  if (FAILED(reference->ListInstances(listed))) return;
  for (int i = 1; i <= listed.Size(); ++i) {
    QORIPLMNavInstance_var instance(listed[i]);
    if (!instance) continue;
    QORIPLMNavReference_var below;
    if (FAILED(instance->GetReferenceInstanceOf(*below.put()))) below.reset();
    instances.push_back(instance);
    if (below) CollectInstances(below.get(), instances, walked);
  }
}

// The instances of the opened structure; empty unless all 10,000 are there.
std::vector<QORIPLMNavInstance_var> AllInstances(QORBaseUnknown* root) {
  std::vector<QORIPLMNavInstance_var> instances;
  const QORIPLMNavReference_var reference(root);
  if (!reference) return instances;
  std::unordered_set<QORIPLMNavReference*> walked;
  CollectInstances(reference.get(), instances, walked);
  if (instances.size() != static_cast<size_t>(kSubAssemblies * (1 + kInstancesPerSubAssembly)))
    instances.clear();
  return instances;
}

int LoadedCount() {
  QORIPLMSpace_var space;
  if (FAILED(QORPLMSpaceServices::GetResolutionSpace(QorVaultra, *space.put()))) return -1;
  return space->GetLoadedCount();
}

void BM_OpenThroughPLMAccess(benchmark::State& state) {
  if (!Ready(state)) return;
  ConnectedSession session(state);
  if (!session.ok()) return;
  // What one open gives, outside the timing: the instances reached and the
  // objects loaded.
  size_t instanceCount = 0;
  int loaded = 0;
  {
    QORBaseUnknown_var root;
    if (FAILED(OpenRootForEdit(session.bag, root))) {
      qorbench::Fail(state, "open failed");
      return;
    }
    std::vector<QORIPLMNavInstance_var> instances = AllInstances(root.get());
    if (instances.empty()) {
      qorbench::Fail(state, "the open did not give the 10,000 instances");
      return;
    }
    instanceCount = instances.size();
    loaded = LoadedCount();
    instances.clear();
    root.reset();
    session.bag.EmptyAll();
  }
  for (auto _ : state) {
    QORBaseUnknown_var root;
    if (FAILED(OpenRootForEdit(session.bag, root))) {
      qorbench::Fail(state, "open failed");
      break;
    }
    root.reset();
    session.bag.EmptyAll();
  }
  // A close that kept the objects would make every later open a reuse.
  if (LoadedCount() != 0) qorbench::Fail(state, "the structure stayed loaded after the close");
  state.counters["rows"] = static_cast<double>(instanceCount);
  state.counters["loaded"] = static_cast<double>(loaded);
}

void BM_SaveThroughPLMAccess(benchmark::State& state) {
  if (!Ready(state)) return;
  ConnectedSession session(state);
  if (!session.ok()) return;
  QORBaseUnknown_var opened;
  if (FAILED(OpenRootForEdit(session.bag, opened))) {
    qorbench::Fail(state, "open failed");
    return;
  }
  const std::vector<QORIPLMNavInstance_var> instances = AllInstances(opened.get());
  if (instances.empty()) {
    qorbench::Fail(state, "the open did not give the 10,000 instances");
    return;
  }
  QORListPtrQORIPLMComponent toSave;
  toSave.Append(QORIPLMComponent_var(opened.get()).get());
  const int64_t firstRevision = instances.front()->GetLoadedRevision();
  static double step = 2000;  // a new position at every iteration of every run
  int64_t saves = 0;
  for (auto _ : state) {
    state.PauseTiming();
    step += 1;
    bool moved = true;
    for (const QORIPLMNavInstance_var& instance : instances) {
      QORPLMPosition position = instance->GetPosition();
      position[10] = step;
      moved = moved && SUCCEEDED(instance->SetPosition(position));
    }
    state.ResumeTiming();
    if (!moved) {
      qorbench::Fail(state, "cannot move an instance");
      break;
    }
    QORPLMProtectedSaver saver;
    if (saver.Save(toSave) != S_OK) {
      qorbench::Fail(state, "save failed");
      break;
    }
    ++saves;
  }
  // Every save wrote: the instances are unchanged again, one revision further
  // per save, and the store's own connection reads the last position.
  QORPLMComponentRow stored;
  if (instances.back()->GetState() != QORPLMComponentState::Unchanged ||
      instances.front()->GetLoadedRevision() - firstRevision != saves ||
      FAILED(TheFixture().store->ReadComponent(instances.back()->GetPhysicalId(), stored)) ||
      (saves > 0 && stored.position[10] != step)) {
    qorbench::Fail(state, "the saves did not write the instances");
  }
  state.counters["rows"] = static_cast<double>(instances.size());
}

// The live instances of a reference, through the interface the commands use.
int LiveInstances(const QORIPLMNavReference_var& reference) {
  QORListPtrQORIPLMComponent live;
  return SUCCEEDED(reference->ListInstances(live)) ? live.Size() : -1;
}

// The root opened for edit in a connected session, and a part to instantiate
// under it.
struct InstancingSetUp {
  ConnectedSession session;
  QORBaseUnknown_var opened;
  QORIPLMNavReference_var root;
  QORIPLMNavReference_var part;
  int before = 0;  // the root's live instances once opened

  explicit InstancingSetUp(benchmark::State& state) : session(state) {
    if (!session.ok()) return;
    if (FAILED(OpenRootForEdit(session.bag, opened))) {
      qorbench::Fail(state, "open failed");
      return;
    }
    root = QORIPLMNavReference_var(opened.get());
    const std::vector<QORIPLMNavInstance_var> instances = AllInstances(opened.get());
    if (!root || instances.empty() || FAILED(instances.back()->GetReferenceInstanceOf(*part.put())) || !part)
      qorbench::Fail(state, "no part to instantiate");
    else
      before = Live();
  }
  // The live instances of the root now.
  int Live() const { return LiveInstances(root); }
  bool ok() const { return session.ok() && root && part; }

  // Makes count instances of the part, one after the other as a request for
  // many instances does; false when one cannot be made.
  bool Make(int64_t count, std::vector<QORIPLMNavInstance_var>& made) {
    made.reserve(made.size() + static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
      QORIPLMNavInstance_var instance;
      if (FAILED(root->CreateInstance(part.get(), "Made", *instance.put()))) return false;
      made.push_back(std::move(instance));
    }
    return true;
  }
  // Removes them one at a time, first made first; false when one cannot be.
  bool Remove(std::vector<QORIPLMNavInstance_var>& made) {
    bool removed = true;
    for (const QORIPLMNavInstance_var& instance : made)
      removed = SUCCEEDED(root->RemoveInstance(instance.get())) && removed;
    made.clear();
    return removed;
  }
};

// The time per instance of a run over count instances.
void CountPerInstance(benchmark::State& state, int64_t count) {
  qorbench::CountPer(state, "perInstance", count);
}

// Makes state.range(0) new instances of a part under the opened root. A scan
// of the siblings per creation would make each of the 60,000 ten times
// dearer than each of the 6,000. The removal is not timed here.
void BM_CreateInstancesThroughPLMAccess(benchmark::State& state) {
  if (!Ready(state)) return;
  InstancingSetUp setUp(state);
  if (!setUp.ok()) return;
  const int64_t count = state.range(0);
  std::vector<QORIPLMNavInstance_var> made;
  for (auto _ : state) {
    if (!setUp.Make(count, made)) {
      qorbench::Fail(state, "cannot create an instance");
      break;
    }
    state.PauseTiming();
    const bool counted = setUp.Live() == setUp.before + count;
    const bool removed = setUp.Remove(made);
    state.ResumeTiming();
    if (!counted || !removed || setUp.Live() != setUp.before) {
      qorbench::Fail(state, "the instances made are not the ones counted, or cannot be removed");
      break;
    }
  }
  CountPerInstance(state, count);
}

// Removes state.range(0) unsaved instances one at a time, first made first,
// beside their creation above (made here untimed). A search and shift of the
// siblings per removal would make each of the 60,000 ten times dearer than
// each of the 6,000.
void BM_RemoveInstancesThroughPLMAccess(benchmark::State& state) {
  if (!Ready(state)) return;
  InstancingSetUp setUp(state);
  if (!setUp.ok()) return;
  const int64_t count = state.range(0);
  std::vector<QORIPLMNavInstance_var> made;
  for (auto _ : state) {
    state.PauseTiming();
    const bool madeAll = setUp.Make(count, made) && setUp.Live() == setUp.before + count;
    state.ResumeTiming();
    if (!madeAll) {
      qorbench::Fail(state, "cannot create the instances to remove");
      break;
    }
    const bool removed = setUp.Remove(made);
    state.PauseTiming();
    const bool counted = setUp.Live() == setUp.before;
    state.ResumeTiming();
    if (!removed || !counted) {
      qorbench::Fail(state, "the instances were not all removed");
      break;
    }
  }
  CountPerInstance(state, count);
}

constexpr int64_t kRounds = 2000;

// state.range(0) siblings made under the opened root (untimed), then kRounds
// creations among them, timed; or, with inTurn, kRounds times one removal
// (the last made) and one creation. A scan of the siblings after each
// removal would make each round among the 60,000 ten times dearer than
// among the 6,000.
void CreateAmongSiblings(benchmark::State& state, bool inTurn) {
  if (!Ready(state)) return;
  InstancingSetUp setUp(state);
  if (!setUp.ok()) return;
  const int64_t siblings = state.range(0);
  std::vector<QORIPLMNavInstance_var> made;
  for (auto _ : state) {
    state.PauseTiming();
    const bool madeAll = setUp.Make(siblings, made) && setUp.Live() == setUp.before + siblings;
    state.ResumeTiming();
    if (!madeAll) {
      qorbench::Fail(state, "cannot make the siblings");
      break;
    }
    bool done = true;
    for (int64_t round = 0; round < kRounds && done; ++round) {
      if (inTurn) {
        done = SUCCEEDED(setUp.root->RemoveInstance(made.back().get()));
        made.pop_back();
      }
      // Not Make: its reserve of one more would copy the list at each round.
      QORIPLMNavInstance_var instance;
      done = done && SUCCEEDED(setUp.root->CreateInstance(setUp.part.get(), "Made", *instance.put()));
      if (done) made.push_back(std::move(instance));
    }
    state.PauseTiming();
    const int64_t expected = setUp.before + siblings + (inTurn ? 0 : kRounds);
    // Every instance made is one of the root's live ones.
    QORListPtrQORIPLMComponent live;
    bool listed = SUCCEEDED(setUp.root->ListInstances(live));
    std::unordered_set<QORBaseUnknown*> liveOnes;
    for (int i = 1; listed && i <= live.Size(); ++i) liveOnes.insert(live[i]->GetImpl());
    for (const QORIPLMNavInstance_var& instance : made)
      listed = listed && liveOnes.count(instance->GetImpl());
    const bool counted = done && listed && live.Size() == expected &&
                         static_cast<int64_t>(made.size()) == siblings + (inTurn ? 0 : kRounds);
    const bool removed = setUp.Remove(made);
    state.ResumeTiming();
    if (!counted || !removed || setUp.Live() != setUp.before) {
      qorbench::Fail(state, "the rounds did not leave the instances counted, or they cannot be removed");
      break;
    }
  }
  qorbench::CountPer(state, "perRound", kRounds);
}

void BM_CreateAmongSiblingsThroughPLMAccess(benchmark::State& state) { CreateAmongSiblings(state, false); }

void BM_RemoveAndCreateInTurnAmongSiblingsThroughPLMAccess(benchmark::State& state) {
  CreateAmongSiblings(state, true);
}

// state.range(0) shape representations of the opened root, made one at a
// time as the create command makes each, then their representation
// instances removed one at a time, first made first; the two timed apart. A
// scan of the siblings per creation or a search and shift per removal would
// make each of the 60,000 ten times dearer than each of the 6,000.
void RepresentationsOfTheRoot(benchmark::State& state, bool timeRemoval) {
  if (!Ready(state)) return;
  InstancingSetUp setUp(state);
  if (!setUp.ok()) return;
  const PLMIAggregatedRepresentations_var representations(setUp.root.get());
  const QORIPLMRepInstances_var repInstances(setUp.root.get());
  QORIType_var design;
  if (!representations || !repInstances ||
      FAILED(
          QORCkeTypeProtectedServices::RetrieveDisciplineTypeFromAttributeValue("Design", *design.put()))) {
    qorbench::Fail(state, "the root makes no representations");
    return;
  }
  const auto repCount = [&setUp] {
    QORListPtrQORIPLMComponent live;
    return SUCCEEDED(setUp.root->ListRepInstances(live)) ? live.Size() : -1;
  };
  const int before = repCount();
  const int64_t count = state.range(0);
  for (auto _ : state) {
    if (timeRemoval) state.PauseTiming();
    bool made = true;
    for (int64_t i = 0; i < count && made; ++i) {
      QORIPLMNavRepReference_var representation;
      made =
          SUCCEEDED(representations->CreateRepresentation(
              design.get(), {}, PLMIAggregatedRepresentations::kPartDocumentType, *representation.put())) &&
          representation;
    }
    if (!timeRemoval) state.PauseTiming();
    // The new ones are the last of the root's representation instances.
    QORListPtrQORIPLMComponent live;
    made = made && SUCCEEDED(setUp.root->ListRepInstances(live)) && live.Size() == before + count;
    std::vector<QORIPrdRepInstance_var> removed;
    for (int i = before + 1; made && i <= live.Size(); ++i) removed.emplace_back(live[i]);
    if (timeRemoval) state.ResumeTiming();
    bool gone = made;
    for (const QORIPrdRepInstance_var& repInstance : removed)
      gone = gone && SUCCEEDED(repInstances->RemoveRepInstance(repInstance.get()));
    if (!timeRemoval) state.ResumeTiming();
    state.PauseTiming();
    const bool counted = gone && repCount() == before;
    state.ResumeTiming();
    if (!counted) {
      qorbench::Fail(state, "the representations were not all made and removed");
      break;
    }
  }
  CountPerInstance(state, count);
}

void BM_CreateRepresentationsThroughPLMAccess(benchmark::State& state) {
  RepresentationsOfTheRoot(state, false);
}

void BM_RemoveRepresentationsThroughPLMAccess(benchmark::State& state) {
  RepresentationsOfTheRoot(state, true);
}

}  // namespace

// Runs program with args to its end, its standard output to out: its exit
// status, or -1 when it did not start or end normally.
int RunProcess(const std::vector<std::string>& args, const std::filesystem::path& out) {
  std::vector<std::string> copies = args;
  std::vector<char*> argv;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The whole process of opening the structure for edit, as a client's first
// request meets it: brelhost starts, loads the command libraries, connects
// to "TST" on the store and opens the root, then ends.
void BM_OpenStoreAsAProcess(benchmark::State& state) {
  Fixture& fixture = FixtureOf(state.range(0));
  if (!fixture.error.empty()) {
    qorbench::Fail(state, fixture.error.c_str());
    return;
  }
  const std::filesystem::path script = fixture.folder / "open.jsonl";
  {
    nlohmann::ordered_json connect = {
        {"library", "OrrinSessionServer"}, {"command", "OrrinSessionConnect"}, {"version", 1}};
    connect["input"]["param_input"] = nlohmann::ordered_json{
        {"_urlVaultra", fixture.folder.string()},
        {"_loginTicket", std::string(kUser) + "|" + kPassword},
        {"_tenant", "TST"}}.dump();
    nlohmann::ordered_json open = {
        {"library", "OrrinSessionServer"}, {"command", "OrrinSessionOpen"}, {"version", 2}};
    open["input"]["param_input"] = nlohmann::ordered_json{
        {"_physicalId", fixture.root.ToString()},
        {"_openOptions",
         {{"bEditMode", true}}}}.dump();
    std::ofstream(script) << connect.dump() << "\n" << open.dump() << "\n";
  }
  const std::filesystem::path out = fixture.folder / "open.out";
  const std::vector<std::string> args = {QOR_BENCH_BRELHOST, "--load", "OrrinEngCoreModelServer", "--script",
                                         script.string()};
  for (auto _ : state) {
    if (RunProcess(args, out) != 0) {
      qorbench::Fail(state, "brelhost failed");
      break;
    }
  }
  if (ReadText(out).find(R"(\"status_open\":true)") == std::string::npos)
    qorbench::Fail(state, "the structure was not opened");
  state.counters["instances"] = static_cast<double>(state.range(0));
}

// Its peer: a program that reads the same rows through sqlite3 alone.
void BM_BareReadAsAProcess(benchmark::State& state) {
  Fixture& fixture = FixtureOf(state.range(0));
  if (!fixture.error.empty()) {
    qorbench::Fail(state, fixture.error.c_str());
    return;
  }
  const std::filesystem::path out = fixture.folder / "bare.out";
  const std::vector<std::string> args = {QOR_BENCH_BARE_READER, fixture.store->GetFilePath().string(),
                                         fixture.root.ToString()};
  for (auto _ : state) {
    if (RunProcess(args, out) != 0) {
      qorbench::Fail(state, "the bare reader failed");
      break;
    }
  }
  state.counters["rows"] = std::stod("0" + ReadText(out));
  state.counters["instances"] = static_cast<double>(state.range(0));
}

BENCHMARK(BM_StoreReadSubtree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSqliteReadSubtree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenThroughPLMAccess)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreSaveModifiedInstances)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSqliteWriteModifiedInstances)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveThroughPLMAccess)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateInstancesThroughPLMAccess)->Arg(6000)->Arg(60000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveInstancesThroughPLMAccess)->Arg(6000)->Arg(60000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateAmongSiblingsThroughPLMAccess)->Arg(6000)->Arg(60000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveAndCreateInTurnAmongSiblingsThroughPLMAccess)
    ->Arg(6000)
    ->Arg(60000)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_CreateRepresentationsThroughPLMAccess)->Arg(6000)->Arg(60000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveRepresentationsThroughPLMAccess)->Arg(6000)->Arg(60000)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_OpenStoreAsAProcess)->Arg(10000)->Arg(60000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareReadAsAProcess)->Arg(10000)->Arg(60000)->Unit(benchmark::kMillisecond);

QOR_BENCHMARK_MAIN()
