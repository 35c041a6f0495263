// Shared fixture of the PLM access tests: a seeded store in a temporary
// folder with an account, a modelling session, and helpers to connect the
// test provider and open a reference of the seeded structure.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "QORPLMAccess.h"
#include "QORPLMStoreLocation.h"
#include "QORPLMTestHooks.h"
#include "QORPLMTestSupport.h"
#include "QORSession.h"

namespace qorplmtest {

inline constexpr const char* kUser = "alice";
inline constexpr const char* kPassword = "s3cret|pass";
inline constexpr const char* kContext = "ZORPADMIN.ADMIN.DEFAULT";
inline constexpr const char* kSessionName = "QORPLMAccessTest";

// Takes over a reference handed out through an out-parameter.
template <class V, class I>
V Adopt(I* p) {
  V v;
  v.attach(p);
  return v;
}

class QORPLMAccessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(seeded_.ok());
    ASSERT_EQ(S_OK, seeded_.store().AddAccount(kUser, kPassword));
    QORSession* session = nullptr;
    ASSERT_EQ(S_OK, QORSession::CreateSession(kSessionName, session));
  }
  void TearDown() override {
    QORPLMTestHooks::SetRecording(false);
    QORPLMTestHooks::ClearRecords();
    bag_.EmptyAll();
    QORPLMConnectionServices::Disconnect(QORPLMConnectionServices::kTestProvider);
    QORSession::DeleteSession(kSessionName);
  }

  const SeededStructure& s() const { return seeded_.s; }
  std::string Repository() const { return QORPLMStoreLocation::TstRepositoryText(seeded_.Folder().string()); }
  HRESULT ConnectTst(const char* user = kUser, const char* password = kPassword) {
    return QORPLMConnectionServices::ConnectToProvider(QORPLMConnectionServices::kTestProvider, user,
                                                       password, Repository(), kContext);
  }

  // Opens the seeded reference row with a loading rule into the fixture's bag.
  HRESULT Open(const QORPLMComponentRow& row, int loadMode, QORBaseUnknown_var& root,
               QORIAdpErrorMonitor_var* monitor = nullptr) {
    QORIAdpPLMIdentificator_var identifier;
    RETURN_IF_FAILED(QORPLMIdentificationServices::CreateIdentifier(row.physicalId, *identifier.put()));
    QORPLMAuthoringCompletionParameters parameters;
    parameters.SetAuthoringMode(loadMode == QORPLMLoadingRules::kEditLoadMode);
    QORPLMProtectedOpener opener(parameters);
    RETURN_IF_FAILED(opener.AddIdentifier(identifier.get()));
    QORPLMComponentData data;
    const HRESULT hr = opener.CompleteAndOpen(data, bag_, QORPLMLoadingRules(loadMode));
    if (monitor) opener.GetErrorMonitor(*monitor->put());
    if (FAILED(hr)) return hr;
    RETURN_IF_FAILED(data.GetComponent(identifier.get(), *root.put()));
    return hr;
  }

  static QORIPLMSpace_var Space() {
    QORIPLMSpace_var space;
    EXPECT_EQ(S_OK, QORPLMSpaceServices::GetResolutionSpace(QorVaultra, *space.put()));
    return space;
  }

  // The loaded component of a seeded row; null when it is not loaded.
  static QORIPLMComponent_var Loaded(const QORPLMComponentRow& row) {
    QORIPLMComponent_var found;
    QORIPLMSpace_var space = Space();
    if (space) space->GetLoadedComponent(row.physicalId, IID_QORIPLMComponent, found.put_void());
    return found;
  }

  SeededStore seeded_;
  QOROmbLifeCycleRootsBag bag_;
};

// The texts of a monitor's items: "msgId|displayId|pid".
inline std::vector<std::string> MonitorItems(QORIAdpErrorMonitor* monitor) {
  std::vector<std::string> items;
  if (!monitor) return items;
  QORAdpErrorIterator it;
  EXPECT_EQ(S_OK, monitor->GetErrorIterator(QORAdpAllErrors, it));
  QORAdpErrorItem item;
  while (it.Next(item) == S_OK) {
    items.push_back(std::string(item.error ? item.error->GetMsgId().str() : "<no error>") + "|" +
                    item.displayId.str() + "|" + (item.plmId.IsNull() ? "" : item.plmId.ToString()));
  }
  return items;
}

}  // namespace qorplmtest
