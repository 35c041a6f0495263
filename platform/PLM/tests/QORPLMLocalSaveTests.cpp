// Local save and restore of the session through the PLM access, with an
// editor of the test's own; the stored local save is read back through an
// SQLite connection of the test's own.
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>

#include "QORDictionary.h"
#include "QOROmyClientEditorRegistry.h"
#include "QOROmyEditorStreamAdaptor.h"
#include "QOROmyEditorUnstreamAdaptor.h"
#include "QORPLMLocalSaveServices.h"
#include "QORPLMLocalSaveTestHooks.h"
#include "QORPLMLocalSaveUtilities.h"
#include "QORPLMSessionServicesTestSupport.h"

namespace qorplmtest {
namespace {

constexpr const char* kEditorName = "QORPLMTestEditor";
constexpr const char* kUnstreamClass = "QORPLMTestUnstream";

// What the test's editor writes, and what its unstreamer saw.
struct EditorRecord {
  std::string block;  // written by the stream; empty: nothing
  std::string unstreamerClass = kUnstreamClass;
  QOROmbLifeCycleRootsBag* keep = nullptr;  // where the unstreamer puts the root it names
  int unstreamCalls = 0;
  std::string unstreamed;
  std::string editorName;
  int editorId = -1;
};
EditorRecord record;

class TestStream final : public QOROmyEditorStreamAdaptor {
 public:
  HRESULT StreamBlock(char** buffer, uint32_t& length) override {
    if (record.block.empty()) return S_OK;
    length = static_cast<uint32_t>(record.block.size());
    if (buffer) {
      *buffer = static_cast<char*>(std::malloc(length));
      std::memcpy(*buffer, record.block.data(), length);
    }
    return S_OK;
  }
  QORString GetUnstreamerClassName() override { return QORString(record.unstreamerClass); }
};

// Puts the loaded reference whose id the block holds into the test's bag.
class TestUnstream final : public QOROmyEditorUnstreamAdaptor {
 public:
  HRESULT UnstreamBlock(QOROmyEditor* editor, const char* buffer, uint32_t length) override {
    ++record.unstreamCalls;
    record.unstreamed.assign(buffer, length);
    record.editorName = editor ? editor->GetName().str() : "";
    record.editorId = editor ? editor->GetId() : -1;
    QORPLMPhysicalId id;
    if (FAILED(QORPLMPhysicalId::Parse(record.unstreamed, id)) || !record.keep) return E_FAIL;
    QORIPLMSpace_var space;
    RETURN_IF_FAILED(QORPLMSpaceServices::GetResolutionSpace(QorVaultra, *space.put()));
    QORIPLMComponent_var root;
    RETURN_IF_FAILED(space->GetLoadedComponent(id, IID_QORIPLMComponent, root.put_void()));
    return record.keep->Insert(root.get());
  }
};

QORBaseUnknown* CreateTestUnstream() { return new TestUnstream(); }

struct Registration {
  Registration() { QORRegisterClass(kUnstreamClass, "QORPLMLocalSaveTests", &CreateTestUnstream); }
  ~Registration() { QORDictionary::RemoveFramework("QORPLMLocalSaveTests"); }
};
const Registration registration;

class QORPLMLocalSaveTest : public QORPLMSessionServicesTest {
 protected:
  void SetUp() override {
    QORPLMSessionServicesTest::SetUp();
    record = EditorRecord();
    record.keep = &restored_;
  }
  void TearDown() override {
    restored_.EmptyAll();
    record = EditorRecord();
    QORPLMSessionServicesTest::TearDown();
  }

  // Registers the test's editor; its id.
  static int RegisterEditor() {
    QOROmyClientEditorRegistry registry;
    QORIOmyEditorStream_var stream;
    stream.attach(new TestStream());
    QOROmyEditor* editor = nullptr;
    EXPECT_EQ(S_OK, registry.CreateEditor(kEditorName, stream.get(),
                                          QOROmyClientEditorRegistry::kEveryLocalSave, editor));
    if (!editor) return -1;
    const QOROmyEditor* registered = editor;
    EXPECT_EQ(S_OK, registry.Register(registered));
    const int id = editor->GetId();
    editor->Release();
    return id;
  }

  std::string Slot() const { return std::string(QORPLMLocalSaveTestHooks::SlotPrefix()) + kUser; }
  // The stored local save's text; "<none>" when there is none.
  std::string StoredText() const {
    Reader reader(seeded_.File());
    return reader.Value("SELECT CAST(data AS TEXT) FROM local_save_slot WHERE slot = '" + Slot() + "'");
  }

  // Lets everything go and starts a new session, as a later process would.
  void StartAgain() {
    bag_.EmptyAll();
    root_ = nullptr;
    rootOccurrence_ = nullptr;
    QORSession::DeleteSession(kSessionName);
    QORSession* session = nullptr;
    ASSERT_EQ(S_OK, QORSession::CreateSession(kSessionName, session));
    ASSERT_TRUE(Space());
    ASSERT_EQ(0, Space()->GetLoadedCount());
  }

  QOROmbLifeCycleRootsBag restored_;
};

TEST_F(QORPLMLocalSaveTest, TheRegistryGivesIdsAndRegistersEachNameOnce) {
  QOROmyClientEditorRegistry registry;
  QORIOmyEditorStream_var stream;
  stream.attach(new TestStream());
  const struct {
    const char* name;
    const char* editorName;
    QORIOmyEditorStream* stream;
    int mode;
  } refused[] = {
      {"null name", nullptr, stream.get(), QOROmyClientEditorRegistry::kEveryLocalSave},
      {"empty name", "", stream.get(), QOROmyClientEditorRegistry::kEveryLocalSave},
      {"no stream", "A", nullptr, QOROmyClientEditorRegistry::kEveryLocalSave},
      {"other mode", "A", stream.get(), 2},
  };
  for (const auto& row : refused) {
    SCOPED_TRACE(row.name);
    QOROmyEditor* editor = reinterpret_cast<QOROmyEditor*>(1);
    EXPECT_EQ(E_INVALIDARG, registry.CreateEditor(row.editorName, row.stream, row.mode, editor));
    EXPECT_EQ(nullptr, editor);
  }
  QOROmyEditor* a = nullptr;
  QOROmyEditor* b = nullptr;
  ASSERT_EQ(S_OK, registry.CreateEditor("A", stream.get(), QOROmyClientEditorRegistry::kEveryLocalSave, a));
  ASSERT_EQ(S_OK, registry.CreateEditor("B", stream.get(), QOROmyClientEditorRegistry::kEveryLocalSave, b));
  EXPECT_EQ(a->GetId() + 1, b->GetId());
  EXPECT_EQ(stream.get(), a->GetStream());
  const QOROmyEditor* registered = a;
  EXPECT_FALSE(QOROmyClientEditorRegistry::IsRegistered("A"));
  EXPECT_EQ(S_OK, registry.Register(registered));
  EXPECT_TRUE(QOROmyClientEditorRegistry::IsRegistered("A"));
  EXPECT_EQ(E_FAIL, registry.Register(registered));
  const QOROmyEditor* none = nullptr;
  EXPECT_EQ(E_INVALIDARG, registry.Register(none));
  QORBaseUnknown_var streamless;
  streamless.attach(new QOROmyEditor("C", 9, nullptr));
  const QOROmyEditor* withoutStream = static_cast<QOROmyEditor*>(streamless.get());
  EXPECT_EQ(E_INVALIDARG, registry.Register(withoutStream));
  a->Release();
  b->Release();
}

TEST_F(QORPLMLocalSaveTest, ALocalSaveNeedsAStartedSessionAndAConnection) {
  EXPECT_EQ(E_FAIL, QORPLMLocalSaveServices::RunLocalSave());
  EXPECT_FALSE(QORPLMLocalSaveTestHooks::IsSessionStarted());
  EXPECT_EQ(S_OK, QORPLMLocalSaveUtilities::NewSession());
  EXPECT_TRUE(QORPLMLocalSaveTestHooks::IsSessionStarted());
  EXPECT_EQ(E_FAIL, QORPLMLocalSaveServices::RunLocalSave());  // not connected
  EXPECT_EQ("<none>", StoredText());
  ASSERT_EQ(S_OK, ConnectTst());
  EXPECT_EQ(S_OK, QORPLMLocalSaveServices::RunLocalSave());
  const nlohmann::json saved = nlohmann::json::parse(StoredText());
  EXPECT_EQ("QORPLMLocalSave", saved.at("format"));
  EXPECT_TRUE(saved.at("components").empty());
  EXPECT_TRUE(saved.at("editors").empty());
}

TEST_F(QORPLMLocalSaveTest, ARestoreBringsBackTheSessionWithItsChanges) {
  OpenRoot();
  const QORIPLMNavReference_var root(Loaded(s().root).get());
  ASSERT_EQ(S_OK, Loaded(s().subA)->SetDisplayName("SubA edited"));
  QORPLMPosition moved = kQORPLMIdentityPosition;
  moved[10] = 3;
  ASSERT_EQ(S_OK, QORIPLMNavInstance_var(Loaded(s().instA).get())->SetPosition(moved));
  ASSERT_EQ(S_OK, root->SetAttribute("V_Name", QORPLMValue::String("Root edited")));
  QORIPLMNavInstance_var made;
  ASSERT_EQ(S_OK, root->CreateInstance(QORIPLMNavReference_var(Loaded(s().part2).get()).get(), "Made",
                                       *made.put()));
  const std::string madeId = made->GetPhysicalId().ToString();
  made = nullptr;
  ASSERT_EQ(S_OK, root->RemoveInstance(QORIPLMNavInstance_var(Loaded(s().instB).get()).get()));
  ASSERT_EQ(S_OK, QORIPLMNavRepReference_var(Loaded(s().shape1).get())->SetLoadMode(3));
  ASSERT_TRUE(Space());
  const int loadedCount = Space()->GetLoadedCount();

  ASSERT_EQ(S_OK, QORPLMLocalSaveUtilities::NewSession());
  const int editorId = RegisterEditor();
  record.block = Text(s().root);
  ASSERT_EQ(S_OK, QORPLMLocalSaveServices::RunLocalSave());
  const nlohmann::json saved = nlohmann::json::parse(StoredText());
  EXPECT_EQ(static_cast<size_t>(loadedCount), saved.at("components").size());
  ASSERT_EQ(1u, saved.at("editors").size());
  EXPECT_EQ(kEditorName, saved.at("editors")[0].at("name"));
  EXPECT_EQ(kUnstreamClass, saved.at("editors")[0].at("unstreamer"));
  EXPECT_EQ(editorId, saved.at("editors")[0].at("id"));

  StartAgain();
  EXPECT_EQ(S_OK, QORPLMLocalSaveUtilities::Restore());
  EXPECT_EQ(1, record.unstreamCalls);
  EXPECT_EQ(Text(s().root), record.unstreamed);
  EXPECT_EQ(kEditorName, record.editorName);
  EXPECT_EQ(editorId, record.editorId);
  ASSERT_EQ(1, restored_.Size());
  ASSERT_TRUE(Space());
  EXPECT_EQ(loadedCount, Space()->GetLoadedCount());

  EXPECT_EQ("SubA edited", Loaded(s().subA)->GetDisplayName().str());
  EXPECT_EQ(QORPLMComponentState::Modified, Loaded(s().subA)->GetState());
  EXPECT_EQ(3.0, QORIPLMNavInstance_var(Loaded(s().instA).get())->GetPosition()[10]);
  QORPLMValue name;
  ASSERT_EQ(S_OK, Loaded(s().root)->GetAttribute("V_Name", name));
  EXPECT_EQ(QORPLMValue::String("Root edited"), name);
  EXPECT_EQ(QORPLMComponentState::Removed, Loaded(s().instB)->GetState());
  EXPECT_EQ(2, InstanceCount(s().root));
  EXPECT_EQ(3, QORIPLMNavRepReference_var(Loaded(s().shape1).get())->GetLoadMode());
  QORPLMPhysicalId madeParsed;
  ASSERT_EQ(S_OK, QORPLMPhysicalId::Parse(madeId, madeParsed));
  QORIPLMComponent_var madeAgain;
  ASSERT_TRUE(Space());
  ASSERT_EQ(S_OK, Space()->GetLoadedComponent(madeParsed, IID_QORIPLMComponent, madeAgain.put_void()));
  EXPECT_EQ(QORPLMComponentState::New, madeAgain->GetState());
  EXPECT_TRUE(QORPLMLocalSaveTestHooks::IsSessionStarted());

  // What the session restored is saved as if it had never been away.
  QORListPtrQORIPLMComponent roots;
  ASSERT_EQ(S_OK, roots.Append(Loaded(s().root).get()));
  QORPLMProtectedSaver saver;
  ASSERT_EQ(S_OK, saver.Save(roots));
  Reader reader(seeded_.File());
  EXPECT_EQ("SubA edited",
            reader.Value("SELECT display_name FROM component WHERE physical_id = '" + Text(s().subA) + "'"));
  EXPECT_EQ("Root edited", reader.Value("SELECT value FROM attribute WHERE physical_id = '" + Text(s().root) +
                                        "' AND name = 'V_Name'"));
  EXPECT_EQ("1", reader.Value("SELECT deleted FROM component WHERE physical_id = '" + Text(s().instB) + "'"));
  EXPECT_EQ("Made", reader.Value("SELECT display_name FROM component WHERE physical_id = '" + madeId + "'"));
}

TEST_F(QORPLMLocalSaveTest, ARestoreLetsGoWhatNoEditorKeeps) {
  OpenRoot();
  ASSERT_EQ(S_OK, QORPLMLocalSaveUtilities::NewSession());
  RegisterEditor();
  ASSERT_EQ(S_OK, QORPLMLocalSaveServices::RunLocalSave());  // the editor writes nothing
  StartAgain();
  EXPECT_EQ(S_OK, QORPLMLocalSaveUtilities::Restore());
  EXPECT_EQ(0, record.unstreamCalls);
  ASSERT_TRUE(Space());
  EXPECT_EQ(0, Space()->GetLoadedCount());
}

TEST_F(QORPLMLocalSaveTest, ARestoreThatCannotHandABlockBackKeepsTheLocalSave) {
  ASSERT_EQ(S_OK, ConnectTst());
  const struct {
    const char* name;
    const char* unstreamer;
    std::string block;
  } rows[] = {
      {"no unstreamer of that name", "NoSuchUnstreamer", "cm9vdA=="},
      {"an unstreamer that refuses", kUnstreamClass, "bm90IGFuIGlk"},  // "not an id"
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string text = std::string(R"({"format":"QORPLMLocalSave","version":1,"components":[],)") +
                             R"("editors":[{"name":"E","id":1,"unstreamer":")" + row.unstreamer +
                             R"(","block":")" + row.block + "\"}]}";
    ASSERT_EQ(S_OK, seeded_.store().PutLocalSave(Slot(), std::vector<uint8_t>(text.begin(), text.end())));
    EXPECT_EQ(S_FALSE, QORPLMLocalSaveUtilities::Restore());
    // No local-save session: no later local save replaces what could not be restored.
    EXPECT_FALSE(QORPLMLocalSaveTestHooks::IsSessionStarted());
    EXPECT_EQ(E_FAIL, QORPLMLocalSaveServices::RunLocalSave());
    EXPECT_EQ(text, StoredText());
  }
}

TEST_F(QORPLMLocalSaveTest, ARestoreRefusesWhatItCannotBringBackWhole) {
  ASSERT_EQ(S_OK, ConnectTst());
  const struct {
    const char* name;
    std::string text;
  } rows[] = {
      {"not JSON", "local save"},
      {"another format", R"({"format":"Other","version":1,"components":[],"editors":[]})"},
      {"a newer version", R"({"format":"QORPLMLocalSave","version":2,"components":[],"editors":[]})"},
      {"a malformed object",
       R"({"format":"QORPLMLocalSave","version":1,"components":[{"id":"12"}],"editors":[]})"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(S_OK,
              seeded_.store().PutLocalSave(Slot(), std::vector<uint8_t>(row.text.begin(), row.text.end())));
    EXPECT_EQ(QOR_PLM_E_BAD_DATA, QORPLMLocalSaveUtilities::Restore());
    ASSERT_TRUE(Space());
    EXPECT_EQ(0, Space()->GetLoadedCount());
    EXPECT_FALSE(QORPLMLocalSaveTestHooks::IsSessionStarted());
    EXPECT_EQ(row.text, StoredText());
  }
  // A session with objects loaded is not restored into.
  QORBaseUnknown_var root;
  ASSERT_EQ(S_OK, Open(s().root, QORPLMLoadingRules::kEditLoadMode, root));
  EXPECT_EQ(E_FAIL, QORPLMLocalSaveUtilities::Restore());
}

TEST_F(QORPLMLocalSaveTest, ARestoreWithNothingSavedStartsTheSession) {
  ASSERT_EQ(E_FAIL, QORPLMLocalSaveUtilities::Restore());  // not connected
  EXPECT_FALSE(QORPLMLocalSaveTestHooks::IsSessionStarted());
  ASSERT_EQ(S_OK, ConnectTst());
  EXPECT_EQ(S_FALSE, QORPLMLocalSaveUtilities::Restore());
  EXPECT_TRUE(QORPLMLocalSaveTestHooks::IsSessionStarted());
  EXPECT_EQ(S_OK, QORPLMLocalSaveServices::RunLocalSave());
}

}  // namespace
}  // namespace qorplmtest
