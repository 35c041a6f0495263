// The PLM access's services of the session commands: knowledge reads by
// name, occurrences of a component, the objects behind a selected object,
// refresh status and refresh against another user's saves, and the local
// save with its editors, read back through an SQLite connection of the
// test's own.
#include <algorithm>
#include <nlohmann/json.hpp>

#include "QORPLMSessionServicesTestSupport.h"

namespace qorplmtest {
namespace {

// Each table row reads one attribute through GetValue and compares the value's type and all four
// conversions. The three attributes that the seed lacks are saved by the other user before
// OpenRoot, so the session opens a structure that already has them.
TEST_F(QORPLMSessionServicesTest, KnowledgeReadsGiveEachValueWithItsType) {
  // The enumeration types are defined before the save below, which stores values of them.
  // SubScaleEnum names V_ScaleEnum as its base, which puts it two levels below OskDicEnum for the
  // Tone row.
  ASSERT_EQ(S_OK, seeded_.store().DefineEnumeration({"SubScaleEnum", "V_ScaleEnum", {"Low", "High"}}));
  ASSERT_EQ(S_OK, seeded_.store().DefineEnumeration({"ColourEnum", "", {"Red"}}));
  // Big is 1,099,511,627,776, well over the 2,147,483,647 that a 32-bit int holds, and the last
  // failure row depends on that. The shift starts from an int64_t because shifting a 32-bit int by
  // 40 is undefined.
  ASSERT_EQ(S_OK, OtherUserModifies(s().instA1, {{"Tone", QORPLMValue::Enumeration("SubScaleEnum", "High")},
                                                 {"Colour", QORPLMValue::Enumeration("ColourEnum", "Red")},
                                                 {"Big", QORPLMValue::Integer(int64_t{1} << 40)}}));
  OpenRoot();
  // The last four fields are what AsString, AsReal, AsInteger and AsBoolean return for the same
  // value. A conversion to a type other than the value's own gives empty, 0 or false instead of
  // converting: Mass 2.5 reads as integer 0, not 2, and Count 7 reads as real 0.
  const struct {
    const char* name;
    const QORPLMComponentRow* row;
    const char* attribute;
    const char* typeName;
    const char* kindOf;  // a type it is a kind of
    std::string text;
    double real;
    int integer;
    bool boolean;
  } rows[] = {
      {"real", &s().instA1, "Mass", "Real", "Real", "", 2.5, 0, false},
      {"integer", &s().instA1, "Count", "Integer", "Integer", "", 0, 7, false},
      {"boolean", &s().instA1, "Flag", "Boolean", "Boolean", "", 0, 0, true},
      {"string", &s().root, "V_Name", "String", "String", "Root", 0, 0, false},
      {"enumeration", &s().part1, "V_Scale", "V_ScaleEnum", "OskDicEnum", "LargeScale", 0, 0, false},
      {"enumeration two levels down", &s().instA1, "Tone", "SubScaleEnum", "OskDicEnum", "High", 0, 0, false},
      {"string without value", &s().subA, "V_Name", "String", "String", "", 0, 0, false},
      {"enumeration without value", &s().subA, "V_Scale", "V_ScaleEnum", "V_ScaleEnum", "NormalScale", 0, 0,
       false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    QORICkeInst_var value;
    // A read of an attribute without a value still succeeds and carries the declared type. V_Name
    // of subA gives a String with no text, and its V_Scale gives NormalScale.
    ASSERT_EQ(S_OK, QORCkeObjectAttrReadServices::GetValue(QORICkeObject_var(Loaded(*row.row).get()),
                                                           row.attribute, value));
    const QORICkeParm_var parameter(value.get());
    ASSERT_TRUE(parameter);
    QORICkeType_var type;
    ASSERT_EQ(S_OK, parameter->GetType(*type.put()));
    EXPECT_EQ(type->Name().str(), row.typeName);
    EXPECT_TRUE(type->IsaKindOf(row.kindOf));
    EXPECT_TRUE(type->IsaKindOf(row.typeName));
    // ColourEnum is unrelated to the type of each row, so this catches an IsaKindOf that says yes
    // to everything.
    EXPECT_FALSE(type->IsaKindOf("ColourEnum"));
    // The sum counts how many basic types the value claims to be: exactly one for Real, Integer,
    // Boolean and String, none for an enumeration. The expectation looks for "Enum" in typeName,
    // so a new enumeration row needs a type with that in its name.
    const int basic = type->IsaReal() + type->IsaBoolean() + type->IsaInteger() + type->IsaString();
    EXPECT_EQ(basic, std::string(row.typeName).find("Enum") == std::string::npos ? 1 : 0);
    EXPECT_EQ(parameter->AsString().str(), row.text);
    // Exact comparison of doubles works here because 2.5 and 0 have exact binary forms; a row with
    // a value such as 0.1 would depend on how it was stored.
    EXPECT_EQ(parameter->AsReal(), row.real);
    EXPECT_EQ(parameter->AsInteger(), row.integer);
    EXPECT_EQ(parameter->AsBoolean(), row.boolean);
  }
  // An enumeration of no other type is a kind of itself only.
  QORICkeInst_var colour;
  ASSERT_EQ(S_OK, QORCkeObjectAttrReadServices::GetValue(QORICkeObject_var(Loaded(s().instA1).get()),
                                                         "Colour", colour));
  QORICkeType_var colourType;
  ASSERT_EQ(S_OK, QORICkeParm_var(colour.get())->GetType(*colourType.put()));
  EXPECT_TRUE(colourType->IsaKindOf("ColourEnum"));
  EXPECT_FALSE(colourType->IsaKindOf("OskDicEnum"));

  const struct {
    const char* name;
    QORICkeObject_var object;
    const char* attribute;
    HRESULT code;
  } failures[] = {
      {"null object", QORICkeObject_var(), "V_Name", E_POINTER},
      {"attribute of no type", QORICkeObject_var(Loaded(s().subA).get()), "NoSuch", QOR_PLM_E_NOT_FOUND},
      {"integer beyond a knowledge integer", QORICkeObject_var(Loaded(s().instA1).get()), "Big",
       QOR_PLM_E_BAD_DATA},
  };
  // Besides the code, each failure must leave the output null, so a caller can't pick up a
  // half-made value. Big is refused rather than cut down to 32 bits.
  for (const auto& row : failures) {
    SCOPED_TRACE(row.name);
    QORICkeInst_var value;
    EXPECT_EQ(row.code, QORCkeObjectAttrReadServices::GetValue(row.object, row.attribute, value));
    EXPECT_FALSE(value);
  }
}

// Occurrences are compared by object id: that of the instance they stand for, or of the reference
// for the root occurrence. The vectors are compared element by element, so the order found matters
// as well as the set.
TEST_F(QORPLMSessionServicesTest, OccurrencesOfAComponentAreFoundInTreeOrder) {
  OpenRoot();
  QORBaseUnknown_var other;
  // The second tree is opened so that s().other is a loaded component. Its row then tests a valid
  // component that doesn't occur under this root, which gives S_FALSE and an empty list, not an
  // error.
  ASSERT_EQ(S_OK, Open(s().other, QORPLMLoadingRules::kVisualizationLoadMode, other));
  const QORIPLMNavOccurrence_var rootOccurrence = RootOccurrence();
  ASSERT_TRUE(rootOccurrence);
  const struct {
    const char* name;
    const QORPLMComponentRow* row;
    bool representations;
    HRESULT code;
    // One object can occur more than once. Part1 is instantiated by instA1 and instB1, so its
    // shape1 is found twice, both times with the id of the single repInst1.
    std::vector<std::string> ids;  // object ids of the occurrences found
  } rows[] = {
      {"the root itself", &s().root, false, S_OK, {Text(s().root)}},
      {"a shared part", &s().part1, false, S_OK, {Text(s().instA1), Text(s().instB1)}},
      {"an instance", &s().instA1, false, S_OK, {Text(s().instA1)}},
      {"a representation reference", &s().shape1, true, S_OK, {Text(s().repInst1), Text(s().repInst1)}},
      {"a representation instance", &s().repInst2, true, S_OK, {Text(s().repInst2)}},
      {"a reference of another tree", &s().other, false, S_FALSE, {}},
      {"a representation as an occurrence", &s().shape1, false, E_INVALIDARG, {}},
      {"a reference as a representation", &s().part1, true, E_INVALIDARG, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    QORListValQORBaseUnknown_var found;
    const QORIPLMComponent_var component = Loaded(*row.row);
    ASSERT_TRUE(component);
    // The two queries don't stand in for each other: a representation given to ListOccurrences, or
    // a reference given to ListRepOccurrences, is an invalid argument and not an empty result.
    const HRESULT hr =
        row.representations
            ? QORPLMOccurrenceQueries::ListRepOccurrences(component.get(), rootOccurrence.get(), found)
            : QORPLMOccurrenceQueries::ListOccurrences(component.get(), rootOccurrence.get(), found);
    EXPECT_EQ(row.code, hr);
    EXPECT_EQ(row.ids, ObjectIds(found));
  }
  QORListValQORBaseUnknown_var none;
  EXPECT_EQ(E_INVALIDARG, QORPLMOccurrenceQueries::ListOccurrences(nullptr, rootOccurrence.get(), none));
  EXPECT_EQ(E_INVALIDARG, QORPLMOccurrenceQueries::ListOccurrences(Loaded(s().root).get(), nullptr, none));
}

// Runs GetInstance and GetReference on each kind of object a user could select: occurrences,
// instances, references and null. An occurrence or instance leads to its instance and to the
// reference behind it, while a reference is its own reference and has no instance.
TEST_F(QORPLMSessionServicesTest, TheEditorHelperFindsTheObjectsBehindASelectedObject) {
  OpenRoot();
  const QORIPLMNavOccurrence_var rootOccurrence = RootOccurrence();
  ASSERT_TRUE(rootOccurrence);
  QORListValQORBaseUnknown_var occurrences, repOccurrences;
  // S_OK is asserted, not mere success, because S_FALSE means nothing was found and the front()
  // calls below need an element.
  ASSERT_EQ(S_OK, QORPLMOccurrenceQueries::ListOccurrences(Loaded(s().instA).get(), rootOccurrence.get(),
                                                           occurrences));
  ASSERT_EQ(S_OK, QORPLMOccurrenceQueries::ListRepOccurrences(Loaded(s().repInst2).get(),
                                                              rootOccurrence.get(), repOccurrences));
  const struct {
    const char* name;
    QORBaseUnknown_var object;
    std::string instance;  // empty: none
    // The interface asked for decides the outcome as well as the object: the occurrence of
    // repInst2 gives shape2 as a representation reference, but E_NOINTERFACE as a plain reference.
    const IID* iid;
    HRESULT referenceCode;
    std::string reference;
  } rows[] = {
      {"root occurrence", QORBaseUnknown_var(rootOccurrence.get()), "", &IID_QORIPLMNavReference, S_OK,
       Text(s().root)},
      {"occurrence", occurrences.front(), Text(s().instA), &IID_QORIPLMNavReference, S_OK, Text(s().subA)},
      {"representation occurrence", repOccurrences.front(), Text(s().repInst2), &IID_QORIPLMNavRepReference,
       S_OK, Text(s().shape2)},
      {"representation occurrence as a reference", repOccurrences.front(), Text(s().repInst2),
       &IID_QORIPLMNavReference, E_NOINTERFACE, ""},
      {"instance", QORBaseUnknown_var(Loaded(s().instA1).get()), Text(s().instA1), &IID_QORIPLMNavReference,
       S_OK, Text(s().part1)},
      {"reference", QORBaseUnknown_var(Loaded(s().part1).get()), "", &IID_QORIPLMNavReference, S_OK,
       Text(s().part1)},
      {"representation instance", QORBaseUnknown_var(Loaded(s().repInst1).get()), Text(s().repInst1),
       &IID_QORIPLMNavRepReference, S_OK, Text(s().shape1)},
      {"null", QORBaseUnknown_var(), "", &IID_QORIPLMNavReference, E_FAIL, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    QORBaseUnknown_var instance;
    // Objects with no instance behind them (the root occurrence, a reference, null) give E_FAIL
    // and a null output, for which IdOf returns an empty string.
    EXPECT_EQ(row.instance.empty() ? E_FAIL : S_OK, QORAuthEditorHelper::GetInstance(row.object, instance));
    EXPECT_EQ(row.instance, IdOf(instance.get()));
    QORIPLMComponent_var reference;
    void* raw = nullptr;
    EXPECT_EQ(row.referenceCode, QORAuthEditorHelper::GetReference(row.object, &raw, *row.iid));
    if (raw)
      reference = QORIPLMComponent_var(static_cast<QORBaseUnknown*>(static_cast<QORIPLMComponent*>(raw)));
    // GetReference hands over a counted reference through the void pointer. The var has taken its
    // own by now, so this gives back the first one and the object stays alive for the comparison
    // below.
    if (raw) static_cast<QORIPLMComponent*>(raw)->Release();
    EXPECT_EQ(row.reference, IdOf(reference.get()));
  }
  EXPECT_EQ(E_POINTER,
            QORAuthEditorHelper::GetReference(occurrences.front(), nullptr, IID_QORIPLMNavReference));
}

// Covers the four status values when the list isn't expanded: 0 for nothing to take from the
// database, 1 for changed there, 2 for changed on both sides, 3 for deleted there. It then checks
// what a refresh does with each.
TEST_F(QORPLMSessionServicesTest, StatusesCompareTheSessionWithTheDatabase) {
  OpenRoot();
  QORListPtrQORIPLMComponent components;
  for (const QORPLMComponentRow* row :
       {&s().root, &s().subA, &s().instA, &s().instB, &s().shape1, &s().repInst1})
    ASSERT_EQ(S_OK, components.Append(Loaded(*row).get()));
  std::vector<int> statuses;
  QORPLMRefreshProposals* proposals = nullptr;
  ASSERT_EQ(S_OK,
            QORPLMRefreshServices::getConcurrentEngineeringStatus(components, statuses, proposals, false));
  // With no differences there is no proposals object at all, so the pointer stays null and there
  // is nothing to release.
  EXPECT_EQ(statuses, (std::vector<int>{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(proposals, nullptr);

  // Another user renames SubA and moves InstA, which the session moved too,
  // and removes InstB; the session makes an instance of its own.
  ASSERT_EQ(S_OK, OtherUserModifies(s().subA, {}, [](QORPLMComponentRow& r) { r.displayName = "SubA2"; }));
  ASSERT_EQ(S_OK, OtherUserModifies(s().instA, {}, [](QORPLMComponentRow& r) { r.position[9] = 5; }));
  ASSERT_EQ(S_OK, OtherUserRemoves(s().instB));
  // The session changes element 10 while the other user changed element 9, so the position read
  // after the refresh shows whose version was kept.
  QORPLMPosition moved = kQORPLMIdentityPosition;
  moved[10] = 3;
  ASSERT_EQ(S_OK, QORIPLMNavInstance_var(Loaded(s().instA).get())->SetPosition(moved));
  QORIPLMNavInstance_var made;
  ASSERT_EQ(S_OK, QORIPLMNavReference_var(Loaded(s().root).get())
                      ->CreateInstance(QORIPLMNavReference_var(Loaded(s().part2).get()).get(), "Made",
                                       *made.put()));
  ASSERT_EQ(S_OK, components.Append(made.get()));

  ASSERT_EQ(S_OK,
            QORPLMRefreshServices::getConcurrentEngineeringStatus(components, statuses, proposals, false));
  // Statuses follow the order of the list: root, SubA, InstA, InstB, shape1, repInst1 and the
  // instance just made. The last one isn't in the database yet, but it counts as 0 and not as
  // deleted.
  EXPECT_EQ(statuses, (std::vector<int>{0, 1, 2, 3, 0, 0, 0}));
  ASSERT_NE(proposals, nullptr);
  // Proposals hold just the components whose status isn't 0, here three of seven, and are numbered
  // from 1. An index past the end gives null.
  EXPECT_EQ(3, proposals->Size());
  EXPECT_EQ((std::vector<int>{1, 2, 3}),
            (std::vector<int>{proposals->GetStatus(1), proposals->GetStatus(2), proposals->GetStatus(3)}));
  EXPECT_EQ(nullptr, proposals->GetComponent(4));

  // The refresh takes SubA, keeps InstA as the session moved it and lets InstB go.
  EXPECT_EQ(S_FALSE, QORPLMRefreshServices::PerformRefresh(proposals));
  // The caller owns the proposals, and PerformRefresh doesn't consume them, so they are released
  // after it.
  proposals->Release();
  EXPECT_EQ("SubA2", Loaded(s().subA)->GetDisplayName().str());
  EXPECT_EQ(3.0, QORIPLMNavInstance_var(Loaded(s().instA).get())->GetPosition()[10]);
  EXPECT_EQ(QORPLMComponentState::Modified, Loaded(s().instA)->GetState());
  EXPECT_FALSE(Loaded(s().instB));
  EXPECT_EQ(2, InstanceCount(s().root));  // InstA and the one made

  EXPECT_EQ(E_INVALIDARG, QORPLMRefreshServices::PerformRefresh(nullptr));
}

TEST_F(QORPLMSessionServicesTest, AnExpandedStatusNamesWhatOnlyTheDatabaseHoldsAndTheRefreshLoadsIt) {
  OpenRoot();
  // The occurrence tree is made before the other user's saves, so the queries at the end show that
  // an existing tree follows the refresh.
  const QORIPLMNavOccurrence_var rootOccurrence = RootOccurrence();
  // Another user adds an instance of Part2 under SubA and of a new Part3
  // under SubB, and removes the representation instance of Part2.
  const QORPLMComponentRow part3 = QORPLMStoreSeed::Reference("Part3");
  const QORPLMComponentRow instA3 = QORPLMStoreSeed::Instance(s().subA, s().part2, 5, "InstA3");
  const QORPLMComponentRow instB3 = QORPLMStoreSeed::Instance(s().subB, part3, 5, "InstB3");
  QORPLMSaveBatch batch;
  // InstB3 comes before the part3 it instantiates; a batch needn't list a target before its
  // instances.
  batch.created = {instA3, instB3, part3};
  ASSERT_EQ(S_OK, OtherUserSaves(batch));
  ASSERT_EQ(S_OK, OtherUserRemoves(s().repInst2));

  QORListPtrQORIPLMComponent components;
  ASSERT_EQ(S_OK, components.Append(Loaded(s().root).get()));
  std::vector<int> statuses;
  QORPLMRefreshProposals* proposals = nullptr;
  // With the last argument true the call also extends the components list it was given: it goes in
  // with the root alone and comes back with what lies below it and what was found in the database.
  ASSERT_EQ(S_OK,
            QORPLMRefreshServices::getConcurrentEngineeringStatus(components, statuses, proposals, true));
  ASSERT_EQ(static_cast<size_t>(components.Size()), statuses.size());
  std::vector<std::string> databaseOnly;
  int deleted = 0;
  for (int i = 1; i <= components.Size(); ++i) {
    // The component list counts from 1 and the vector from 0, so component i has status i - 1.
    const int status = statuses[static_cast<size_t>(i - 1)];
    if (status == QORPLMExistInDatabaseNotInSession) databaseOnly.push_back(IdOf(components[i]));
    if (status == QORPLMDeletedInDatabase) {
      ++deleted;
      EXPECT_EQ(Text(s().repInst2), IdOf(components[i]));
    }
  }
  // Both sides are sorted because the ids come from the rows made above and the test makes no
  // claim about their order in the list.
  std::sort(databaseOnly.begin(), databaseOnly.end());
  std::vector<std::string> expected{Text(instA3), Text(instB3), Text(part3)};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, databaseOnly);
  EXPECT_EQ(1, deleted);
  // The root and everything loaded below it, once each (14 objects of the
  // seeded tree), then the three that only the database holds.
  EXPECT_EQ(14 + 3, components.Size());

  ASSERT_NE(proposals, nullptr);
  EXPECT_EQ(S_OK, QORPLMRefreshServices::PerformRefresh(proposals));
  proposals->Release();
  // SubA now has instA1, instA2 and the new instA3; SubB has instB1 and instB3.
  EXPECT_EQ(3, InstanceCount(s().subA));
  EXPECT_EQ(2, InstanceCount(s().subB));
  EXPECT_TRUE(Loaded(part3));
  EXPECT_FALSE(Loaded(s().repInst2));
  // The occurrence tree follows: SubB's occurrence shows the new part.
  QORListValQORBaseUnknown_var found;
  EXPECT_EQ(S_OK, QORPLMOccurrenceQueries::ListOccurrences(Loaded(part3).get(), rootOccurrence.get(), found));
  EXPECT_EQ(1u, found.size());
  found.clear();
  EXPECT_EQ(S_FALSE, QORPLMOccurrenceQueries::ListRepOccurrences(Loaded(s().shape2).get(),
                                                                 rootOccurrence.get(), found));
}

TEST_F(QORPLMSessionServicesTest, ARefreshMakesAnInstanceThatInstantiatesAnotherReferenceAgain) {
  OpenRoot();
  const QORIPLMNavOccurrence_var rootOccurrence = RootOccurrence();
  // The other user points instB1 at Part2 instead of Part1. The instance keeps its physical id, so
  // the status is 1, changed, and not a deletion with a new object.
  ASSERT_EQ(S_OK, OtherUserModifies(s().instB1, {},
                                    [&](QORPLMComponentRow& r) { r.target = s().part2.physicalId; }));
  QORListPtrQORIPLMComponent components;
  ASSERT_EQ(S_OK, components.Append(Loaded(s().instB1).get()));
  std::vector<int> statuses;
  QORPLMRefreshProposals* proposals = nullptr;
  ASSERT_EQ(S_OK,
            QORPLMRefreshServices::getConcurrentEngineeringStatus(components, statuses, proposals, false));
  EXPECT_EQ(statuses, (std::vector<int>{1}));
  ASSERT_NE(proposals, nullptr);
  EXPECT_EQ(S_OK, QORPLMRefreshServices::PerformRefresh(proposals));
  proposals->Release();
  // The instance is looked up again by its row after the refresh, since the refresh makes it anew
  // and an object fetched earlier may not be the current one.
  const QORIPLMNavInstance_var instB1(Loaded(s().instB1).get());
  ASSERT_TRUE(instB1);
  QORIPLMNavReference_var target;
  ASSERT_EQ(S_OK, instB1->GetReferenceInstanceOf(*target.put()));
  EXPECT_EQ(Text(s().part2), IdOf(target.get()));
  // The seeded row has revision 1 and the other user's save raised it to 2; the session must hold
  // the new number.
  EXPECT_EQ(2, instB1->GetLoadedRevision());
  QORListValQORBaseUnknown_var found;
  EXPECT_EQ(S_OK,
            QORPLMOccurrenceQueries::ListOccurrences(Loaded(s().part2).get(), rootOccurrence.get(), found));
  // Before the refresh Part2 occurred only through instA2. Now instB1 shows it too, and comes
  // second because SubA's branch precedes SubB's.
  EXPECT_EQ((std::vector<std::string>{Text(s().instA2), Text(s().instB1)}), ObjectIds(found));
}

TEST_F(QORPLMSessionServicesTest, ADeletedReferenceIsReportedAndLeftInPlace) {
  OpenRoot();
  QORBaseUnknown_var other;
  ASSERT_EQ(S_OK, Open(s().other, QORPLMLoadingRules::kVisualizationLoadMode, other));
  QORPLMSaveBatch batch;
  // Each removal names the revision it expects, 1 for seeded rows that nobody has saved since. The
  // reference goes in the same save as its instance InstO.
  batch.removed = {{s().instO.physicalId, 1}, {s().other.physicalId, 1}};
  ASSERT_EQ(S_OK, OtherUserSaves(batch));
  QORListPtrQORIPLMComponent components;
  ASSERT_EQ(S_OK, components.Append(Loaded(s().other).get()));
  std::vector<int> statuses;
  QORPLMRefreshProposals* proposals = nullptr;
  ASSERT_EQ(S_OK,
            QORPLMRefreshServices::getConcurrentEngineeringStatus(components, statuses, proposals, true));
  EXPECT_EQ(statuses, (std::vector<int>{3, 3, 0, 0, 0}));  // Other, InstO, then Part2 and its shape below
  ASSERT_NE(proposals, nullptr);
  // InstO is dropped, but the deleted reference itself stays loaded, so the refresh is incomplete
  // and returns S_FALSE.
  EXPECT_EQ(S_FALSE, QORPLMRefreshServices::PerformRefresh(proposals));
  proposals->Release();
  EXPECT_TRUE(Loaded(s().other));
  EXPECT_FALSE(Loaded(s().instO));
}

TEST_F(QORPLMSessionServicesTest, StatusQueriesRefuseWhatTheyCannotCompare) {
  QORListPtrQORIPLMComponent empty;
  // The 9 is a leftover for the call to clear; an empty vector here would prove nothing.
  std::vector<int> statuses{9};
  QORPLMRefreshProposals* proposals = nullptr;
  // An empty list succeeds before any connection is made, as there is nothing to compare.
  EXPECT_EQ(S_OK, QORPLMRefreshServices::getConcurrentEngineeringStatus(empty, statuses, proposals, true));
  EXPECT_TRUE(statuses.empty());
  OpenRoot();
  QORListPtrQORIPLMComponent components;
  ASSERT_EQ(S_OK, components.Append(Loaded(s().root).get()));
  // The component is collected while connected, so the failure below comes from the lost
  // connection and not from an empty list.
  ASSERT_EQ(S_OK, QORPLMConnectionServices::Disconnect(QORPLMConnectionServices::kTestProvider));
  EXPECT_EQ(E_FAIL,
            QORPLMRefreshServices::getConcurrentEngineeringStatus(components, statuses, proposals, false));
  EXPECT_TRUE(statuses.empty());
  EXPECT_EQ(nullptr, proposals);
}

}  // namespace
}  // namespace qorplmtest
