// Accounts and login tickets: the checks, and what the store keeps (hashes,
// never the clear text). Also the hashing itself against published vectors.
#include <gtest/gtest.h>

#include <cstdio>

#include "QORPLMHash.h"
#include "QORPLMTestSupport.h"

using namespace qorplmtest;

namespace {

std::string Hex(const uint8_t* data, size_t size) {
  std::string text;
  char buffer[3];
  for (size_t i = 0; i < size; ++i) {
    std::snprintf(buffer, sizeof(buffer), "%02x", data[i]);
    text += buffer;
  }
  return text;
}

}  // namespace

TEST(QORPLMHash, PublishedVectors) {
  auto sha = [](std::string_view text) {
    const auto d = QORPLMHash::Sha256(text);
    return Hex(d.data(), d.size());
  };
  EXPECT_EQ("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855", sha(""));
  EXPECT_EQ("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", sha("abc"));
  EXPECT_EQ("248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1",
            sha("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"));
  const std::string key = "Jefe", data = "what do ya want for nothing?";  // RFC 4231 case 2
  const auto mac = QORPLMHash::HmacSha256(reinterpret_cast<const uint8_t*>(key.data()), key.size(),
                                          reinterpret_cast<const uint8_t*>(data.data()), data.size());
  EXPECT_EQ("5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843", Hex(mac.data(), mac.size()));
  struct Pbkdf2Case {
    const char* password;
    const char* salt;
    uint32_t iterations;
    size_t size;
    const char* expected;
  };
  const Pbkdf2Case cases[] = {
      {"password", "salt", 1, 32, "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"},
      {"password", "salt", 2, 32, "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43"},
      {"password", "salt", 4096, 32, "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"},
      {"passwd", "salt", 1, 64,  // RFC 7914, two blocks
       "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
       "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.iterations);
    const std::string salt = c.salt;
    const auto derived = QORPLMHash::Pbkdf2Sha256(c.password, reinterpret_cast<const uint8_t*>(salt.data()),
                                                  salt.size(), c.iterations, c.size);
    EXPECT_EQ(c.expected, Hex(derived.data(), derived.size()));
  }
}

TEST(QORPLMCredentials, PasswordCheckTable) {
  TempFolder temp;
  std::unique_ptr<QORPLMStore> store;
  ASSERT_EQ(S_OK, QORPLMStore::Open(temp.path(), store));
  ASSERT_EQ(S_OK, store->AddAccount("alice", "Wonder land"));
  ASSERT_EQ(S_OK, store->AddAccount("bob", "Wonder land"));
  EXPECT_EQ(E_INVALIDARG, store->AddAccount("", "x"));
  struct Case {
    const char* name;
    const char* user;
    const char* password;
    HRESULT expected;
  };
  const Case cases[] = {
      {"right", "alice", "Wonder land", S_OK},
      {"other user, same password", "bob", "Wonder land", S_OK},
      {"wrong password", "alice", "wonder land", QOR_PLM_E_LOGIN_REFUSED},
      {"empty password", "alice", "", QOR_PLM_E_LOGIN_REFUSED},
      {"password with a suffix", "alice", "Wonder land!", QOR_PLM_E_LOGIN_REFUSED},
      {"unknown user", "carol", "Wonder land", QOR_PLM_E_LOGIN_REFUSED},
      {"user in another case", "Alice", "Wonder land", QOR_PLM_E_LOGIN_REFUSED},
      {"empty user", "", "", QOR_PLM_E_LOGIN_REFUSED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, store->CheckPassword(c.user, c.password));
  }

  // Only salted hashes are kept: no clear text, and the same password gives
  // different hashes for two users.
  Reader reader(store->GetFilePath());
  EXPECT_EQ(std::string::npos, reader.Snapshot().find("Wonder land"));
  EXPECT_EQ("2", reader.Value("SELECT count(DISTINCT password_hash) FROM account"));
  EXPECT_EQ("2", reader.Value("SELECT count(DISTINCT salt) FROM account"));
  EXPECT_EQ("32", reader.Value("SELECT length(password_hash) FROM account WHERE user = 'alice'"));

  // A new password replaces the old one.
  ASSERT_EQ(S_OK, store->AddAccount("alice", "new"));
  EXPECT_EQ(QOR_PLM_E_LOGIN_REFUSED, store->CheckPassword("alice", "Wonder land"));
  EXPECT_EQ(S_OK, store->CheckPassword("alice", "new"));
}

TEST(QORPLMCredentials, LoginTicketTable) {
  TempFolder temp;
  std::unique_ptr<QORPLMStore> store;
  ASSERT_EQ(S_OK, QORPLMStore::Open(temp.path(), store));
  ASSERT_EQ(S_OK, store->AddAccount("alice", "pw"));
  ASSERT_EQ(S_OK, store->AddLoginTicket("alice", "TICKET-0001-secret"));
  EXPECT_EQ(QOR_PLM_E_NOT_FOUND, store->AddLoginTicket("nobody", "TICKET-0002"));
  EXPECT_EQ(E_INVALIDARG, store->AddLoginTicket("alice", ""));
  struct Case {
    const char* name;
    const char* ticket;
    HRESULT expected;
  };
  const Case cases[] = {
      {"right", "TICKET-0001-secret", S_OK},
      {"wrong", "TICKET-0001-secreT", QOR_PLM_E_LOGIN_REFUSED},
      {"unknown account's ticket", "TICKET-0002", QOR_PLM_E_LOGIN_REFUSED},
      {"empty", "", QOR_PLM_E_LOGIN_REFUSED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string user = "untouched";
    EXPECT_EQ(c.expected, store->CheckLoginTicket(c.ticket, user));
    EXPECT_EQ(c.expected == S_OK ? "alice" : "untouched", user);
  }
  Reader reader(store->GetFilePath());
  EXPECT_EQ(std::string::npos, reader.Snapshot().find("TICKET-0001"));
  EXPECT_EQ("1", reader.Value("SELECT count(*) FROM login_ticket"));
}

// An account written before the count was raised (RFC 7914's PBKDF2 vector:
// "password", salt "salt", 4096 iterations) keeps verifying; its next password
// change stores a fresh salt and the current count.
TEST(QORPLMCredentials, AnEarlierHashKeepsVerifyingUntilThePasswordChanges) {
  TempFolder temp;
  std::unique_ptr<QORPLMStore> store;
  ASSERT_EQ(S_OK, QORPLMStore::Open(temp.path(), store));
  ASSERT_EQ(S_OK, store->AddAccount("alice", "Wonder land"));
  {
    QORPLMSqliteConnection db;
    ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(store->GetFilePath().c_str(), db.put(), SQLITE_OPEN_READWRITE, nullptr));
    ASSERT_EQ(SQLITE_OK,
              sqlite3_exec(db.get(),
                           "INSERT INTO account (user, salt, iterations, password_hash, created) VALUES "
                           "('legacy', X'73616c74', 4096, "
                           "X'c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a', 0)",
                           nullptr, nullptr, nullptr));
  }
  EXPECT_EQ(S_OK, store->CheckPassword("legacy", "password"));
  EXPECT_EQ(QOR_PLM_E_LOGIN_REFUSED, store->CheckPassword("legacy", "Password"));

  // New hashes: a 16-byte salt of their own and the store's current count.
  Reader before(store->GetFilePath());
  EXPECT_EQ("16", before.Value("SELECT length(salt) FROM account WHERE user = 'alice'"));
  const std::string count = before.Value("SELECT iterations FROM account WHERE user = 'alice'");
  EXPECT_GE(std::stoll(count), 10000);

  ASSERT_EQ(S_OK, store->AddAccount("legacy", "changed"));
  EXPECT_EQ(S_OK, store->CheckPassword("legacy", "changed"));
  EXPECT_EQ(QOR_PLM_E_LOGIN_REFUSED, store->CheckPassword("legacy", "password"));
  Reader after(store->GetFilePath());
  EXPECT_EQ(count, after.Value("SELECT iterations FROM account WHERE user = 'legacy'"));
  EXPECT_EQ("16", after.Value("SELECT length(salt) FROM account WHERE user = 'legacy'"));
}
