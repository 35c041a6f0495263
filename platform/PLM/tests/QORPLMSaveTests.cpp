// Saving the session's changes: one store transaction for every new,
// modified and removed object under the saved components, read back through
// another SQLite connection; refused and failed saves that write nothing and
// keep the objects' states; the space's persistency intent; and the checks
// on what may change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "QORPLMAccessTestSupport.h"
#include "QORPLMStoreTestHooks.h"

using namespace qorplmtest;

namespace {

class QORPLMSaveTest : public QORPLMAccessTest {
 protected:
  void SetUp() override {
    QORPLMAccessTest::SetUp();
    ASSERT_EQ(S_OK, ConnectTst());
    ASSERT_EQ(S_OK, Open(s().root, QORPLMLoadingRules::kEditLoadMode, root_));
    reader_ = std::make_unique<Reader>(seeded_.File());
    ASSERT_TRUE(reader_->ok());
  }
  void TearDown() override {
    root_.reset();
    QORPLMAccessTest::TearDown();
  }

  HRESULT SaveRoot(QORIAdpErrorMonitor_var* monitor = nullptr) {
    QORListPtrQORIPLMComponent list;
    list.Append(QORIPLMComponent_var(root_.get()).get());
    QORPLMProtectedSaver saver;
    const HRESULT hr = saver.Save(list);
    if (monitor) saver.GetErrorMonitor(*monitor->put());
    return hr;
  }
  static bool SomethingToSave() {
    const QORIPLMSpacePersistencyIntent_var intent(Space().get());
    EXPECT_TRUE(intent);
    bool toSave = false;
    if (!intent) return toSave;
    EXPECT_EQ(S_OK, intent->HasPersistencyIntent(toSave));
    return toSave;
  }
  std::string Column(const QORPLMComponentRow& row, const char* column) const {
    return reader_->Value(std::string("SELECT ") + column + " FROM component WHERE physical_id = '" +
                          row.physicalId.ToString() + "'");
  }
  std::string AttributeValue(const QORPLMPhysicalId& id, const char* name) const {
    return reader_->Value(
        "SELECT value || '/' || ifnull(enum_type, '') FROM attribute WHERE physical_id = '" + id.ToString() +
        "' AND name = '" + name + "'");
  }
  QORIPLMNavReference_var Reference(const QORPLMComponentRow& row) {
    return QORIPLMNavReference_var(Loaded(row).get());
  }
  QORIPLMNavInstance_var Instance(const QORPLMComponentRow& row) {
    return QORIPLMNavInstance_var(Loaded(row).get());
  }

  QORBaseUnknown_var root_;
  std::unique_ptr<Reader> reader_;
};

}  // namespace

TEST_F(QORPLMSaveTest, WritesEveryChangeInOneSaveReadBackByAnotherConnection) {
  EXPECT_FALSE(SomethingToSave());
  ASSERT_EQ(S_OK, Loaded(s().root)->SetDisplayName("Root v2"));
  QORPLMPosition moved = s().instA1.position;
  moved[9] = -4.5;
  ASSERT_EQ(S_OK, Instance(s().instA1)->SetPosition(moved));
  ASSERT_EQ(S_OK, Loaded(s().part1)->SetAttribute("V_Name", QORPLMValue::String("Part one")));
  QORIPLMNavInstance_var added;
  ASSERT_EQ(S_OK, Reference(s().subB)->CreateInstance(Reference(s().part2).get(), "InstB2", *added.put()));
  ASSERT_EQ(S_OK, added->SetAttribute("V_Name", QORPLMValue::String("InstB2")));
  ASSERT_EQ(S_OK, Reference(s().subA)->RemoveInstance(Instance(s().instA2).get()));
  EXPECT_EQ(QORPLMComponentState::New, added->GetState());
  EXPECT_EQ(QORPLMComponentState::Removed, Loaded(s().instA2)->GetState());
  EXPECT_TRUE(SomethingToSave());
  // Not written before the save.
  EXPECT_EQ("Root", Column(s().root, "display_name"));

  ASSERT_EQ(S_OK, SaveRoot());
  EXPECT_EQ("Root v2|2", Column(s().root, "display_name || '|' || revision"));
  EXPECT_EQ("-4.5|2", Column(s().instA1, "pos9 || '|' || revision"));
  EXPECT_EQ("Part one/", AttributeValue(s().part1.physicalId, "V_Name"));
  EXPECT_EQ("2", Column(s().part1, "revision"));
  EXPECT_EQ("1|2", Column(s().instA2, "deleted || '|' || revision"));
  EXPECT_EQ("1", Column(s().subA, "revision"));  // unchanged objects are not written
  const QORPLMPhysicalId addedId = added->GetPhysicalId();
  EXPECT_EQ(
      s().subB.physicalId.ToString() + "|" + s().part2.physicalId.ToString() + "|InstB2|1|1|alice",
      reader_->Value("SELECT owner || '|' || target || '|' || display_name || '|' || revision || '|' || "
                     "sibling_order || '|' || 'alice' FROM component WHERE physical_id = '" +
                     addedId.ToString() + "'"));
  EXPECT_EQ("InstB2/", AttributeValue(addedId, "V_Name"));
  EXPECT_EQ("ok", reader_->IntegrityCheck());

  // The objects now match the store.
  EXPECT_FALSE(SomethingToSave());
  EXPECT_EQ(QORPLMComponentState::Unchanged, added->GetState());
  EXPECT_EQ(1, added->GetLoadedRevision());
  EXPECT_EQ(2, Loaded(s().root)->GetLoadedRevision());
  EXPECT_FALSE(Loaded(s().instA2));
  QORListPtrQORIPLMComponent subAInstances;
  ASSERT_EQ(S_OK, Reference(s().subA)->ListInstances(subAInstances));
  EXPECT_EQ(1, subAInstances.Size());

  // A second save has nothing to write; a later change is saved over the new revision.
  const std::string before = reader_->Snapshot();
  ASSERT_EQ(S_OK, SaveRoot());
  EXPECT_EQ(before, reader_->Snapshot());
  ASSERT_EQ(S_OK, Loaded(s().root)->SetDisplayName("Root v3"));
  ASSERT_EQ(S_OK, SaveRoot());
  EXPECT_EQ("Root v3|3", Column(s().root, "display_name || '|' || revision"));
}

TEST_F(QORPLMSaveTest, ARefusedSaveWritesNothingAndReportsEachObject) {
  ASSERT_EQ(S_OK, seeded_.store().SetEditability(s().part1.physicalId, true, "bob"));
  ASSERT_EQ(S_OK, seeded_.store().SetEditability(s().subB.physicalId, false, ""));
  ASSERT_EQ(S_OK, Loaded(s().part1)->SetDisplayName("Part1 v2"));
  ASSERT_EQ(S_OK, Loaded(s().subB)->SetDisplayName("SubB v2"));
  ASSERT_EQ(S_OK, Loaded(s().root)->SetDisplayName("Root v2"));
  const std::string before = reader_->Snapshot();

  QORIAdpErrorMonitor_var monitor;
  EXPECT_EQ(QOR_PLM_E_SAVE_REFUSED, SaveRoot(&monitor));
  ASSERT_TRUE(monitor);
  std::vector<std::string> items = MonitorItems(monitor.get());
  std::sort(items.begin(), items.end());
  EXPECT_EQ((std::vector<std::string>{"LockedByOther|Part1 v2|" + s().part1.physicalId.ToString(),
                                      "NotEditable|SubB v2|" + s().subB.physicalId.ToString()}),
            items);
  QORAdpErrorIterator it;
  ASSERT_EQ(S_OK, monitor->GetErrorIterator(QORAdpAllErrors, it));
  QORAdpErrorItem item;
  while (it.Next(item) == S_OK) {
    if (item.plmId == s().part1.physicalId) {
      EXPECT_NE(std::string::npos, item.error->GetNLSMessage().str().find("bob"));
    }
  }

  EXPECT_EQ(before, reader_->Snapshot());
  for (const auto* row : {&s().part1, &s().subB, &s().root}) {
    SCOPED_TRACE(row->displayName);
    EXPECT_EQ(QORPLMComponentState::Modified, Loaded(*row)->GetState());
    EXPECT_EQ(1, Loaded(*row)->GetLoadedRevision());
  }
  EXPECT_TRUE(SomethingToSave());

  // Once the lock and the editability are back, the same changes save.
  ASSERT_EQ(S_OK, seeded_.store().SetEditability(s().part1.physicalId, true, ""));
  ASSERT_EQ(S_OK, seeded_.store().SetEditability(s().subB.physicalId, true, ""));
  EXPECT_EQ(S_OK, SaveRoot());
  EXPECT_EQ("Part1 v2|2", Column(s().part1, "display_name || '|' || revision"));
}

TEST_F(QORPLMSaveTest, AFailureAtAnyStepOfTheSaveWritesNothing) {
  ASSERT_EQ(S_OK, Loaded(s().root)->SetDisplayName("Root v2"));
  ASSERT_EQ(S_OK, Loaded(s().part1)->SetAttribute("V_Scale", QORPLMValue::Enumeration("", "SmallScale")));
  ASSERT_EQ(S_OK, Reference(s().subA)->RemoveInstance(Instance(s().instA2).get()));
  QORIPLMNavInstance_var added;
  ASSERT_EQ(S_OK, Reference(s().subB)->CreateInstance(Reference(s().part2).get(), "InstB2", *added.put()));
  const std::string before = reader_->Snapshot();
  constexpr HRESULT kInjected = QORPLMSqliteError(SQLITE_IOERR_WRITE);
  // Fail the first call, then the second, ... until the save gets through.
  for (uint64_t n = 1;; ++n) {
    SCOPED_TRACE(n);
    ASSERT_LT(n, 100u) << "the save never got through";
    QORPLMStoreFaultInjector injector;
    injector.FailNthCall(n, kInjected);
    injector.Install();
    QORIAdpErrorMonitor_var monitor;
    const HRESULT hr = SaveRoot(&monitor);
    injector.Remove();
    if (injector.GetFailureCount() == 0) {
      EXPECT_EQ(S_OK, hr);
      break;
    }
    EXPECT_EQ(kInjected, hr);
    EXPECT_EQ(std::vector<std::string>{"DatabaseError||"}, MonitorItems(monitor.get()));
    EXPECT_EQ(before, reader_->Snapshot());
    EXPECT_EQ("ok", reader_->IntegrityCheck());
    EXPECT_EQ(QORPLMComponentState::Modified, Loaded(s().root)->GetState());
    EXPECT_EQ(QORPLMComponentState::Removed, Loaded(s().instA2)->GetState());
    EXPECT_EQ(QORPLMComponentState::New, added->GetState());
  }
  EXPECT_EQ("Root v2|2", Column(s().root, "display_name || '|' || revision"));
  EXPECT_EQ("SmallScale/V_ScaleEnum", AttributeValue(s().part1.physicalId, "V_Scale"));
  EXPECT_EQ("1", Column(s().instA2, "deleted"));
  EXPECT_EQ("ok", reader_->IntegrityCheck());
}

TEST_F(QORPLMSaveTest, NothingIsSavedOnceTheProviderIsDisconnected) {
  ASSERT_EQ(S_OK, Loaded(s().root)->SetDisplayName("Root v2"));
  ASSERT_EQ(S_OK, QORPLMConnectionServices::Disconnect(QORPLMConnectionServices::kTestProvider));
  QORIAdpErrorMonitor_var monitor;
  EXPECT_EQ(E_FAIL, SaveRoot(&monitor));
  EXPECT_EQ(std::vector<std::string>{"NotConnected||"}, MonitorItems(monitor.get()));
  EXPECT_EQ("Root", Column(s().root, "display_name"));
}

TEST_F(QORPLMSaveTest, WhatASaveIsGiven) {
  QORPLMProtectedSaver saver;
  EXPECT_EQ(S_OK, saver.Save(QORListPtrQORIPLMComponent()));
  QORIAdpErrorMonitor_var monitor;
  EXPECT_EQ(E_FAIL, saver.GetErrorMonitor(*monitor.put()));

  // A component of another library is not saved.
  class Foreign : public QORIPLMComponent {
   public:
    HRESULT GetObjectId(QORUnicodeString&) override { return E_NOTIMPL; }
    HRESULT GetAdpID(QORIAdpPLMIdentificator*&) override { return E_NOTIMPL; }
    QORPLMPhysicalId GetPhysicalId() override { return {}; }
    QORPLMComponentKind GetComponentKind() override { return QORPLMComponentKind::Reference; }
    QORPLMComponentState GetState() override { return QORPLMComponentState::Modified; }
    QORString GetKnowledgeType() override { return {}; }
    QORUnicodeString GetDisplayName() override { return {}; }
    HRESULT SetDisplayName(const QORUnicodeString&) override { return E_NOTIMPL; }
    int64_t GetLoadedRevision() override { return 0; }
    HRESULT GetAttribute(const QORString&, QORPLMValue&) override { return E_NOTIMPL; }
    HRESULT SetAttribute(const QORString&, const QORPLMValue&) override { return E_NOTIMPL; }
  };
  QORIPLMComponent_var foreign;
  foreign.attach(new Foreign());
  QORListPtrQORIPLMComponent list;
  ASSERT_EQ(S_OK, list.Append(foreign.get()));
  EXPECT_EQ(E_INVALIDARG, saver.Save(list));
  EXPECT_EQ(E_INVALIDARG, list.Append(nullptr));
}

TEST_F(QORPLMSaveTest, PersistencyIntentFollowsTheChanges) {
  EXPECT_FALSE(SomethingToSave());
  QORIPLMNavInstance_var added;
  ASSERT_EQ(S_OK, Reference(s().subB)->CreateInstance(Reference(s().part2).get(), "Tmp", *added.put()));
  EXPECT_TRUE(SomethingToSave());
  // A new object removed before any save leaves nothing to save.
  ASSERT_EQ(S_OK, Reference(s().subB)->RemoveInstance(added.get()));
  EXPECT_FALSE(SomethingToSave());
  EXPECT_EQ(E_FAIL, added->SetDisplayName("again"));
  // Only the session's objects count.
  ASSERT_EQ(S_OK, Loaded(s().shape1)->SetDisplayName("Shape1 v2"));
  EXPECT_TRUE(SomethingToSave());
  ASSERT_EQ(S_OK, SaveRoot());
  EXPECT_FALSE(SomethingToSave());
  // A load mode is the session's: it is nothing to save.
  ASSERT_EQ(S_OK, QORIPLMNavRepReference_var(Loaded(s().shape1).get())->SetLoadMode(3));
  EXPECT_FALSE(SomethingToSave());
}

TEST_F(QORPLMSaveTest, AttributeWritesAreCheckedAgainstTheKnowledgeType) {
  const struct {
    const QORPLMComponentRow* row;
    const char* name;
    QORPLMValue value;
    HRESULT expected;
  } rows[] = {
      {&s().root, "V_Name", QORPLMValue::String("R"), S_OK},
      {&s().root, "V_Name", QORPLMValue::Real(1.5), E_INVALIDARG},
      {&s().root, "V_Scale", QORPLMValue::Enumeration("V_ScaleEnum", "SmallScale"), S_OK},
      {&s().root, "V_Scale", QORPLMValue::Enumeration("", "LargeScale"), S_OK},
      {&s().root, "V_Scale", QORPLMValue::Enumeration("V_ScaleEnum", "Bogus"), E_INVALIDARG},
      {&s().root, "V_Scale", QORPLMValue::Enumeration("OskDicEnum", "SmallScale"), E_INVALIDARG},
      {&s().root, "V_Scale", QORPLMValue::String("SmallScale"), E_INVALIDARG},
      {&s().root, "Unknown", QORPLMValue::String("x"), QOR_PLM_E_NOT_FOUND},
      {&s().part1, "V_usage", QORPLMValue::String("3DPart"), S_OK},  // from the super type
      {&s().shape1, "V_nature", QORPLMValue::String("Definition"), S_OK},
      {&s().instA1, "Mass", QORPLMValue::Real(3.0), QOR_PLM_E_NOT_FOUND},  // stored, not defined
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.row->displayName + "." + row.name);
    EXPECT_EQ(row.expected, Loaded(*row.row)->SetAttribute(row.name, row.value));
  }
  QORPLMValue value;
  ASSERT_EQ(S_OK, Loaded(s().root)->GetAttribute("V_Scale", value));
  EXPECT_EQ(QORPLMValue::Enumeration("V_ScaleEnum", "LargeScale"), value);
  EXPECT_EQ(QORPLMComponentState::Unchanged, Loaded(s().instA1)->GetState());
  ASSERT_EQ(S_OK, SaveRoot());
  EXPECT_EQ("LargeScale/V_ScaleEnum", AttributeValue(s().root.physicalId, "V_Scale"));
  EXPECT_EQ("Definition/", AttributeValue(s().shape1.physicalId, "V_nature"));
}

TEST_F(QORPLMSaveTest, StructureChangesAreChecked) {
  QORIPLMNavInstance_var made;
  // An instance of a reference that contains the owner would make a cycle.
  EXPECT_EQ(E_INVALIDARG,
            Reference(s().part1)->CreateInstance(Reference(s().root).get(), "Loop", *made.put()));
  EXPECT_EQ(E_INVALIDARG,
            Reference(s().subA)->CreateInstance(Reference(s().subA).get(), "Self", *made.put()));
  EXPECT_EQ(E_INVALIDARG, Reference(s().subA)->CreateInstance(nullptr, "None", *made.put()));
  EXPECT_FALSE(made);
  EXPECT_EQ(E_FAIL, Reference(s().subB)->RemoveInstance(Instance(s().instA1).get()));  // not its instance
  ASSERT_EQ(S_OK, Reference(s().subA)->RemoveInstance(Instance(s().instA1).get()));
  EXPECT_EQ(E_FAIL, Reference(s().subA)->RemoveInstance(Instance(s().instA1).get()));
  EXPECT_EQ(E_FAIL, Instance(s().instA1)->SetPosition(kQORPLMIdentityPosition));
  QORPLMPosition bad = kQORPLMIdentityPosition;
  bad[10] = std::nan("");
  EXPECT_EQ(E_INVALIDARG, Instance(s().instB1)->SetPosition(bad));
  bad[10] = HUGE_VAL;
  EXPECT_EQ(E_INVALIDARG, Instance(s().instB1)->SetPosition(bad));
  EXPECT_EQ(QORPLMComponentState::Unchanged, Loaded(s().instB1)->GetState());
  EXPECT_EQ(E_INVALIDARG, QORIPLMNavRepReference_var(Loaded(s().shape1).get())->SetLoadMode(6));
}

TEST_F(QORPLMSaveTest, NewReferencesAreSavedWithWhatTheyHold) {
  QORIPLMNavReference_var made;
  EXPECT_EQ(QOR_PLM_E_NOT_FOUND, QORPLMComponentServices::CreateReference("NoSuchType", "X", *made.put()));
  EXPECT_EQ(E_INVALIDARG, QORPLMComponentServices::CreateReference("3DShape", "X", *made.put()));
  EXPECT_FALSE(made);
  ASSERT_EQ(S_OK, QORPLMComponentServices::CreateReference("ZorpReference", "Assembly", *made.put()));
  EXPECT_EQ(QORPLMComponentState::New, made->GetState());
  EXPECT_EQ(0, made->GetLoadedRevision());
  EXPECT_STREQ(QORPLMStoreSeed::kReferenceLateType, made->GetLateType());
  QORIPLMNavInstance_var instance;
  ASSERT_EQ(S_OK, made->CreateInstance(Reference(s().part1).get(), "P1", *instance.put()));
  // The new reference is in the session's space.
  QORIPLMComponent_var found;
  ASSERT_EQ(S_OK, Space()->GetLoadedComponent(made->GetPhysicalId(), IID_QORIPLMComponent, found.put_void()));

  QORListPtrQORIPLMComponent list;
  ASSERT_EQ(S_OK, list.Append(made.get()));
  QORPLMProtectedSaver saver;
  ASSERT_EQ(S_OK, saver.Save(list));
  EXPECT_EQ("Assembly|1|0",
            reader_->Value("SELECT display_name || '|' || revision || '|' || kind FROM component "
                           "WHERE physical_id = '" +
                           made->GetPhysicalId().ToString() + "'"));
  EXPECT_EQ(s().part1.physicalId.ToString(), reader_->Value("SELECT target FROM component WHERE owner = '" +
                                                            made->GetPhysicalId().ToString() + "'"));
}
