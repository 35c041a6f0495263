// Where the providers' stores live: folder checks, the test provider's
// repository text and the server provider's store folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "QORPLMStore.h"
#include "QORPLMStoreLocation.h"
#include "QORPLMTestSupport.h"

using namespace qorplmtest;
namespace fs = std::filesystem;

// Checks how the providers' settings turn into a store folder, mostly through tables that pair an
// input with the expected code and path. Text goes in through the folder check, the test
// provider's repository text or the parts of a server URL, and comes out as a path that
// QORPLMStore::Open can take. On a refusal the path passed in has to keep its earlier value, so
// the loops preset it to a marker. The server provider also takes a root folder from an
// environment variable, which belongs to the whole process, so the steps that set it depend on
// their order.
TEST(QORPLMStoreLocation, CheckFolderTable) {
  TempFolder temp;
  const fs::path file = temp.path() / "a-file";
  std::ofstream(file) << "x";
  struct Case {
    const char* name;
    std::string text;
    HRESULT expected;
  };
  // The NUL case gives the length 5 (the NUL and the four letters of "evil"). Without it the
  // string would end at the NUL, leaving the existing directory, which is accepted.
  const Case cases[] = {
      {"existing directory", temp.path().string(), S_OK},
      {"missing directory below an existing one", (temp.path() / "new" / "deeper").string(), S_OK},
      {"relative path", "relative/store", S_OK},
      {"trailing slash", temp.path().string() + "/", S_OK},
      {"empty", "", QOR_PLM_E_BAD_FOLDER},
      {"NUL inside", temp.path().string() + std::string("\0evil", 5), QOR_PLM_E_BAD_FOLDER},
      {"a regular file", file.string(), QOR_PLM_E_BAD_FOLDER},
      {"below a regular file", (file / "sub").string(), QOR_PLM_E_BAD_FOLDER},
      {"longer than a path can be", "/" + std::string(5000, 'a'), QOR_PLM_E_BAD_FOLDER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A value no case contains, so that a refusal which still wrote to the output shows up below.
    fs::path folder = "untouched";
    EXPECT_EQ(c.expected, QORPLMStoreLocation::CheckFolder(c.text, folder));
    if (c.expected == S_OK) {
      EXPECT_EQ(fs::path(c.text), folder);
    } else {
      EXPECT_EQ(fs::path("untouched"), folder);
    }
  }
  // Checking creates nothing.
  EXPECT_FALSE(fs::exists(temp.path() / "new"));
}

TEST(QORPLMStoreLocation, OpenRefusesBadFoldersAndCreatesNothing) {
  TempFolder temp;
  const fs::path file = temp.path() / "a-file";
  std::ofstream(file) << "x";
  for (const fs::path& bad : {file, file / "sub", fs::path()}) {
    SCOPED_TRACE(bad.string());
    std::unique_ptr<QORPLMStore> store;
    QORPLMStoreError error;
    EXPECT_EQ(QOR_PLM_E_BAD_FOLDER, QORPLMStore::Open(bad, store, &error));
    EXPECT_FALSE(store);
    EXPECT_EQ(QOR_PLM_E_BAD_FOLDER, error.code);
  }
  // The one entry is a-file itself; a store file or a "sub" folder left behind by a refused open
  // would raise the count.
  EXPECT_EQ(1, std::distance(fs::directory_iterator(temp.path()), fs::directory_iterator()));
}

TEST(QORPLMStoreLocation, TstRepositoryTextTable) {
  TempFolder temp;
  const std::string f = temp.path().string();
  // The marker ends in a hash sign too, so a folder containing one shows that the text is not
  // simply cut at the first '#'.
  const std::string withHash = (temp.path() / "a#b").string();
  const std::string marker = "/database.xml#";
  // The random name may already end in any letter: change the last one for sure.
  std::string sameLength = f;
  // Both halves now have equal lengths, so a split worked out from the text's length finds the
  // right place, and just comparing the halves can tell that they differ. A folder ending in "Z"
  // gets "Y", any other ending gets "Z".
  sameLength.back() = sameLength.back() == 'Z' ? 'Y' : 'Z';
  struct Case {
    const char* name;
    std::string repository;
    HRESULT expected;
    std::string folder;
  };
  // A valid text is the folder, the marker and the same folder again: "rel" gives 3 + 14 + 3 = 20
  // characters. The marker alone also has two equal halves, but they are empty, and that is
  // refused.
  const Case cases[] = {
      {"folder twice", f + marker + f, S_OK, f},
      {"folder with a hash sign", withHash + marker + withHash, S_OK, withHash},
      {"relative folder", "rel" + marker + "rel", S_OK, "rel"},
      {"two different folders", f + marker + f + "x", E_INVALIDARG, ""},
      {"other folder of the same length", f + marker + sameLength, E_INVALIDARG, ""},
      {"no marker", f + "/database.xml" + f, E_INVALIDARG, ""},
      {"marker alone", marker, E_INVALIDARG, ""},
      {"empty", "", E_INVALIDARG, ""},
      {"folder only", f, E_INVALIDARG, ""},
      {"folder that is a file", (temp.path() / "file").string(), E_INVALIDARG, ""},
  };
  std::ofstream(temp.path() / "file") << "x";
  const std::string fileFolder = (temp.path() / "file").string();
  fs::path folder;
  // This text is well formed, so the refusal comes from the folder check and has its code. The
  // table's row for the same file passes the bare path without a marker and therefore gets
  // E_INVALIDARG.
  EXPECT_EQ(QOR_PLM_E_BAD_FOLDER, QORPLMStoreLocation::TstRepositoryFolder(
                                      QORPLMStoreLocation::TstRepositoryText(fileFolder), folder));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folder = "untouched";
    EXPECT_EQ(c.expected, QORPLMStoreLocation::TstRepositoryFolder(c.repository, folder));
    EXPECT_EQ(c.expected == S_OK ? fs::path(c.folder) : fs::path("untouched"), folder);
    if (c.expected == S_OK) {
      // The reverse direction: building the text from the folder has to give back exactly the text
      // that was parsed.
      EXPECT_EQ(c.repository, QORPLMStoreLocation::TstRepositoryText(c.folder));
    }
  }
}

// Spellings of one server URL name one store; the parts that select a store
// still do.
TEST(QORPLMStoreLocation, TheSpellingsOfOneServerNameOneStore) {
  // An empty port is filled in from the protocol before the protocol drops out of the comparison.
  // So http with port 443 equals https without a port, while http and https both without a port
  // differ as 80 and 443. With no protocol either, there is no default to fill in.
  const struct {
    const char* name;
    QORPLMServerAddress a, b;
    bool same;
  } cases[] = {
      {"http's default port", {"http", "h", "80", "plm", "T"}, {"http", "h", "", "plm", "T"}, true},
      {"https's default port", {"https", "h", "443", "plm", "T"}, {"https", "h", "", "plm", "T"}, true},
      {"the protocol without case", {"HTTPS", "h", "", "plm", "T"}, {"https", "h", "443", "plm", "T"}, true},
      {"the host without case",
       {"https", "PLM.Example.COM", "", "plm", "T"},
       {"https", "plm.example.com", "", "plm", "T"},
       true},
      {"a trailing slash", {"https", "h", "", "plm/", "T"}, {"https", "h", "", "plm", "T"}, true},
      {"trailing slashes", {"https", "h", "", "plm//", "T"}, {"https", "h", "", "plm", "T"}, true},
      {"the protocol alone", {"http", "h", "443", "plm", "T"}, {"https", "h", "", "plm", "T"}, true},
      {"another default port", {"http", "h", "", "plm", "T"}, {"https", "h", "", "plm", "T"}, false},
      {"another port", {"https", "h", "8443", "plm", "T"}, {"https", "h", "", "plm", "T"}, false},
      {"another path", {"https", "h", "", "plm2", "T"}, {"https", "h", "", "plm", "T"}, false},
      {"the path's case", {"https", "h", "", "PLM", "T"}, {"https", "h", "", "plm", "T"}, false},
      {"a leading slash", {"https", "h", "", "/plm", "T"}, {"https", "h", "", "plm", "T"}, false},
      {"another tenant", {"https", "h", "", "plm", "T2"}, {"https", "h", "", "plm", "T"}, false},
      {"no protocol, no port", {"", "h", "", "plm", "T"}, {"https", "h", "", "plm", "T"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(
        QORPLMStoreLocation::ServerStoreFolderName(c.a) == QORPLMStoreLocation::ServerStoreFolderName(c.b),
        c.same);
    const QORPLMServerAddress a = QORPLMStoreLocation::ServerStoreIdentity(c.a);
    const QORPLMServerAddress b = QORPLMStoreLocation::ServerStoreIdentity(c.b);
    // The protocol is left out on purpose, as it does not select a store; the identity has to
    // agree with the folder name on which addresses are the same.
    EXPECT_EQ(a.host == b.host && a.port == b.port && a.uri == b.uri && a.tenant == b.tenant, c.same);
  }
}

TEST(QORPLMStoreLocation, ServerStoreFolderFromTheUrlParts) {
  TempFolder temp;
  fs::path folder;
  unsetenv(QORPLMStoreLocation::kServerStoreRootVariable);
  EXPECT_EQ(QOR_PLM_E_NOT_CONFIGURED,
            QORPLMStoreLocation::ServerStoreFolder({"https", "h", "1", "", "T"}, folder));
  // A variable that is set but empty counts as not configured, the same as one that is missing.
  setenv(QORPLMStoreLocation::kServerStoreRootVariable, "", 1);
  EXPECT_EQ(QOR_PLM_E_NOT_CONFIGURED,
            QORPLMStoreLocation::ServerStoreFolder({"https", "h", "1", "", "T"}, folder));
  setenv(QORPLMStoreLocation::kServerStoreRootVariable, temp.path().c_str(), 1);

  struct Case {
    const char* name;
    QORPLMServerAddress address;
    HRESULT expected;
    const char* folderName;
  };
  // The name is host, port, path and tenant joined by underscores, so an empty path leaves two in
  // a row. An underscore or percent sign inside a part is escaped: tenant "x_y%" becomes
  // "x%5Fy%25". That keeps the joining underscores distinct from those in the data.
  const Case cases[] = {
      {"plain address",
       {"https", "plm.example.com", "8443", "app", "TENANT1"},
       S_OK,
       "plm.example.com_8443_app_TENANT1"},
      {"host without case", {"https", "PLM.Example.COM", "443", "", "t"}, S_OK, "plm.example.com_443__t"},
      {"protocol does not select a store",
       {"http", "plm.example.com", "8443", "app", "TENANT1"},
       S_OK,
       "plm.example.com_8443_app_TENANT1"},
      {"unsafe characters", {"https", "h", "1", "a/b?c d", "x_y%"}, S_OK, "h_1_a%2Fb%3Fc%20d_x%5Fy%25"},
      {"dots stay inside one name", {"", "..", "", "..", ""}, S_OK, "..__.._"},
      {"the protocol's default port", {"HTTPS", "h", "", "app/", "T"}, S_OK, "h_443_app_T"},
      {"no host", {"https", "", "1", "a", "t"}, E_INVALIDARG, nullptr},
      {"name too long", {"https", std::string(300, 'h'), "1", "a", "t"}, QOR_PLM_E_BAD_FOLDER, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folder = "untouched";
    EXPECT_EQ(c.expected, QORPLMStoreLocation::ServerStoreFolder(c.address, folder));
    if (c.folderName) {
      EXPECT_EQ(temp.path() / c.folderName, folder);
      // The store folder has to be a direct child of the root, even for a path of "a/b" or parts
      // made of dots.
      EXPECT_EQ(temp.path(), folder.parent_path());
    } else {
      EXPECT_EQ(fs::path("untouched"), folder);
    }
  }
  // Parts that only differ in where a separator falls name different stores.
  EXPECT_NE(QORPLMStoreLocation::ServerStoreFolderName({"", "h", "1", "x_y", "z"}),
            QORPLMStoreLocation::ServerStoreFolderName({"", "h", "1", "x", "y_z"}));

  // The store is created there on first use.
  ASSERT_EQ(S_OK, QORPLMStoreLocation::ServerStoreFolder(cases[0].address, folder));
  std::unique_ptr<QORPLMStore> store;
  ASSERT_EQ(S_OK, QORPLMStore::Open(folder, store));
  EXPECT_TRUE(fs::exists(temp.path() / "plm.example.com_8443_app_TENANT1" / QORPLMStore::kFileName));

  // A root that is not a folder is refused.
  std::ofstream(temp.path() / "file") << "x";
  // The address is one that succeeded above, so the root is the one thing that can cause the
  // refusal.
  setenv(QORPLMStoreLocation::kServerStoreRootVariable, (temp.path() / "file").c_str(), 1);
  EXPECT_EQ(QOR_PLM_E_BAD_FOLDER, QORPLMStoreLocation::ServerStoreFolder(cases[0].address, folder));
}
