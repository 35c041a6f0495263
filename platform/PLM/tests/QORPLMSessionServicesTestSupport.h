// Fixture of the tests of the session commands' PLM services: the seeded
// structure opened for editing, another user who saves into the same store
// through the seeding connection, and texts to compare objects by.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "QORAuthEditorHelper.h"
#include "QORCkeObjectAttrReadServices.h"
#include "QORICkeParm.h"
#include "QORPLMAccessTestSupport.h"
#include "QORPLMOccurrenceQueries.h"
#include "QORPLMRefreshServices.h"

namespace qorplmtest {

class QORPLMSessionServicesTest : public QORPLMAccessTest {
 protected:
  void TearDown() override {
    rootOccurrence_ = nullptr;
    root_ = nullptr;
    QORPLMAccessTest::TearDown();
  }

  void OpenRoot() {
    ASSERT_EQ(S_OK, ConnectTst());
    ASSERT_EQ(S_OK, Open(s().root, QORPLMLoadingRules::kEditLoadMode, root_));
  }

  // The root's first root occurrence, made when there is none; the fixture holds it.
  QORIPLMNavOccurrence_var RootOccurrence() {
    const QORIPLMNavReference_var root(Loaded(s().root).get());
    std::vector<QORIPLMNavOccurrence_var> existing;
    EXPECT_EQ(S_OK, QORRootOccurrenceMgr::GetRootOccList(root.get(), 1, existing));
    if (!existing.empty()) return existing.front();
    EXPECT_EQ(S_OK, QORRootOccurrenceMgr::CreateAndUnfold(root.get(), *rootOccurrence_.put()));
    return rootOccurrence_;
  }

  // Saves of another user, through a connection of its own.
  HRESULT OtherUserSaves(const QORPLMSaveBatch& batch) {
    std::vector<QORPLMRefusal> refused;
    return seeded_.store().SaveBatch(batch, "bob", refused);
  }
  HRESULT OtherUserModifies(const QORPLMComponentRow& row,
                            std::vector<std::pair<std::string, QORPLMValue>> attributes,
                            const std::function<void(QORPLMComponentRow&)>& edit = {}) {
    QORPLMSaveBatch batch;
    QORPLMComponentRow stored = seeded_.Stored(row);
    if (edit) edit(stored);
    batch.modified.push_back(stored);
    for (auto& [name, value] : attributes)
      batch.attributes.push_back({row.physicalId, name, std::move(value)});
    return OtherUserSaves(batch);
  }
  HRESULT OtherUserRemoves(const QORPLMComponentRow& row) {
    QORPLMSaveBatch batch;
    batch.removed.push_back({row.physicalId, seeded_.Stored(row).revision});
    return OtherUserSaves(batch);
  }

  static std::string Text(const QORPLMComponentRow& row) { return row.physicalId.ToString(); }
  // The object id of an object (its physical id for a component); empty for null.
  static std::string IdOf(QORBaseUnknown* object) {
    const QORIObjectIdentity_var identity(object);
    QORUnicodeString id;
    if (identity) identity->GetObjectId(id);
    return id.str();
  }
  static std::vector<std::string> ObjectIds(const QORListValQORBaseUnknown_var& objects) {
    std::vector<std::string> ids;
    for (const QORBaseUnknown_var& o : objects) ids.push_back(IdOf(o.get()));
    return ids;
  }
  static int InstanceCount(const QORPLMComponentRow& row) {
    const QORIPLMNavReference_var reference(Loaded(row).get());
    if (!reference) return -1;
    QORListPtrQORIPLMComponent instances;
    EXPECT_EQ(S_OK, reference->ListInstances(instances));
    return instances.Size();
  }

  QORBaseUnknown_var root_;
  QORIPLMNavOccurrence_var rootOccurrence_;
};

}  // namespace qorplmtest
