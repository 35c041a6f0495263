// The PLM store: one SQLite file per repository folder, holding the product
// structure (components), their attributes, knowledge types and enumerations,
// accounts and login tickets, and local-save slots.
//
// A store is used by one thread at a time. Every failure returns an HRESULT;
// a failure of SQLite keeps SQLite's code in it (QORPLMStoreErrors.h) and
// GetLastError tells the operation and SQLite's message. A failed call leaves
// the store file unchanged and its out-parameters untouched, except the
// refusal lists that report why a save or a lock failed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "QORPLMExport.h"
#include "QORPLMPhysicalId.h"
#include "QORPLMStoreErrors.h"
#include "QORPLMStoreRows.h"
#include "QORTypes.h"

// Takers of the rows of a subtree as QORPLMStore::ReadSubtreeEach reads them.
using QORPLMSubtreeRowSink = std::function<HRESULT(QORPLMComponentRow&)>;
using QORPLMSubtreeAttributeSink = std::function<HRESULT(QORPLMAttributeRow&)>;

class QOR_PLM_API QORPLMStore {
 public:
  // The store file inside a repository folder.
  static constexpr const char* kFileName = "plmstore.sqlite";
  // Schema version written in the file (PRAGMA user_version).
  static constexpr int kSchemaVersion = 1;

  QORPLMStore(const QORPLMStore&) = delete;
  QORPLMStore& operator=(const QORPLMStore&) = delete;
  ~QORPLMStore();

  // Opens the store of a repository folder, creating the folder, the file
  // and its schema when missing. The folder is checked first
  // (QORPLMStoreLocation::CheckFolder). On success store holds the new store
  // (the caller owns it); on failure store is untouched. Failures:
  // QOR_PLM_E_BAD_FOLDER, QOR_PLM_E_NOT_A_STORE (an SQLite file of something
  // else, or of a newer schema), an SQLite code. lastError, when given,
  // receives the failure's details.
  static HRESULT Open(const std::filesystem::path& folder, std::unique_ptr<QORPLMStore>& store,
                      QORPLMStoreError* lastError = nullptr);

  const std::filesystem::path& GetFilePath() const { return filePath_; }
  // The details of the last failure of this store (kept until the next one).
  const QORPLMStoreError& GetLastError() const;

  // --- Product structure -------------------------------------------------

  // One component, also a removed one (its deleted flag is set).
  // QOR_PLM_E_NOT_FOUND when no such id.
  HRESULT ReadComponent(const QORPLMPhysicalId& id, QORPLMComponentRow& row);

  // A component and everything below it, read in one read transaction (one
  // indexed read per owner): the instances and
  // representation instances it owns, the representation references it
  // aggregates, what those instances instantiate, and so on down. Each
  // component comes once (a reference instantiated twice is read once);
  // removed components are left out. The root comes first, then the others by
  // owner and order. On success rows is replaced. QOR_PLM_E_NOT_FOUND when the
  // root does not exist or was removed.
  HRESULT ReadSubtree(const QORPLMPhysicalId& root, std::vector<QORPLMComponentRow>& rows);

  // The attributes of one component, by name (replaces attributes). A
  // component without attributes gives S_OK and an empty vector.
  HRESULT ReadAttributes(const QORPLMPhysicalId& id, std::vector<QORPLMAttributeRow>& attributes);
  // The attributes of every component that ReadSubtree gives, by component then name.
  HRESULT ReadSubtreeAttributes(const QORPLMPhysicalId& root, std::vector<QORPLMAttributeRow>& attributes);
  // Both at once, from the same reads (what an open needs), in read order:
  // the root first, then each owner's children by order, owners breadth
  // first; attributes grouped by component. Reaches the test seam as both
  // operations. On failure neither vector is touched.
  HRESULT ReadSubtreeWithAttributes(const QORPLMPhysicalId& root, std::vector<QORPLMComponentRow>& rows,
                                    std::vector<QORPLMAttributeRow>& attributes);
  // The same reads, each row and attribute handed to a sink as it is read,
  // in the same order, for the sink to take (move from); each attribute
  // follows its component's row. A sink's failure code ends the read and is
  // returned. On any failure the sinks may have had part of the subtree.
  HRESULT ReadSubtreeEach(const QORPLMPhysicalId& root, const QORPLMSubtreeRowSink& onRow,
                          const QORPLMSubtreeAttributeSink& onAttribute);

  // Writes a batch in one transaction, as user: new rows get revision 1,
  // modified and removed rows their loaded revision plus 1 (removed rows are
  // kept with their deleted flag set). A row is refused when the stored
  // object is not editable, is locked by another user, was saved since it was
  // loaded, is missing or removed; a new row when its id is taken or its owner
  // is refused so; a new or moved row whose target is removed; a removed row
  // that a live object still owns or instantiates. Any refusal writes nothing
  // of the batch: refused lists every refused row and the result is
  // QOR_PLM_E_SAVE_REFUSED. E_INVALIDARG (nothing written, refused empty)
  // for a malformed batch: a null or repeated id, an unknown kind, a field out
  // of range, a position that is not finite, an instance without owner or
  // target, an attribute of an object the batch neither creates nor modifies.
  // An SQLite failure (for instance an unknown knowledge type or owner) rolls
  // the whole batch back. refused is emptied first. Sibling orders stay
  // unique among the live children of one kind of an owner, also when
  // another session saved children there since: a written instance or
  // representation instance whose order is taken (or that would no longer
  // follow the batch's sibling before it) is given the order after every
  // live sibling's; renumbered, when given, receives those new orders
  // (emptied first, filled only on success).
  HRESULT SaveBatch(const QORPLMSaveBatch& batch, std::string_view user, std::vector<QORPLMRefusal>& refused,
                    std::vector<QORPLMOrderChange>* renumbered = nullptr);

  // Locks components for user (check and lock): all are locked, or none is and
  // refused lists why (QOR_PLM_E_LOCK_REFUSED). A component already locked by
  // user stays locked. refused is emptied first. taken, when given, receives
  // (on success only; emptied first) the ids this call locked, those that
  // were not user's already, so that the caller can give back just those.
  HRESULT LockComponents(const std::vector<QORPLMPhysicalId>& ids, std::string_view user,
                         std::vector<QORPLMRefusal>& refused, std::vector<QORPLMPhysicalId>* taken = nullptr);
  // Releases the locks that user holds on these components; others are left.
  HRESULT UnlockComponents(const std::vector<QORPLMPhysicalId>& ids, std::string_view user);
  // The same for one component, without a list to make.
  HRESULT UnlockComponent(const QORPLMPhysicalId& id, std::string_view user);
  // Seeding and administration: sets the editable flag and lock holder (empty:
  // none) of a component. QOR_PLM_E_NOT_FOUND when no such id.
  HRESULT SetEditability(const QORPLMPhysicalId& id, bool editable, std::string_view lockHolder);
  // The load mode of a live representation reference (0..5), kept by the
  // store like editability: a save does not change it and it changes no
  // revision. E_INVALIDARG outside 0..5; QOR_PLM_E_NOT_FOUND when no live
  // representation reference has that id.
  HRESULT SetLoadMode(const QORPLMPhysicalId& id, int32_t loadMode);

  // --- Knowledge types and enumerations ----------------------------------

  // Adds or replaces a type (its aggregated types and attributes replaced
  // whole). Types named as super or aggregated types, and enumerations named
  // by attributes, must exist already (else an SQLite constraint code).
  HRESULT DefineKnowledgeType(const QORPLMKnowledgeType& type);
  HRESULT ReadKnowledgeType(std::string_view name, QORPLMKnowledgeType& type);
  // Adds or replaces an enumeration; its values are replaced whole, so a value
  // still used by an attribute cannot be dropped (SQLite constraint code).
  HRESULT DefineEnumeration(const QORPLMEnumeration& enumeration);
  HRESULT ReadEnumeration(std::string_view name, QORPLMEnumeration& enumeration);

  // --- Accounts and login tickets ----------------------------------------

  // Adds an account, or sets a new password for an existing one. Only a
  // salted, iterated hash of the password is stored. E_INVALIDARG for an
  // empty user.
  HRESULT AddAccount(std::string_view user, std::string_view password);
  // S_OK when the password is the user's; QOR_PLM_E_LOGIN_REFUSED for a wrong
  // password or an unknown user alike.
  HRESULT CheckPassword(std::string_view user, std::string_view password);
  // Records a login ticket for an existing account; only its hash is stored.
  // E_INVALIDARG for an empty ticket.
  HRESULT AddLoginTicket(std::string_view user, std::string_view ticket);
  // S_OK and the ticket's user, or QOR_PLM_E_LOGIN_REFUSED (user untouched).
  HRESULT CheckLoginTicket(std::string_view ticket, std::string& user);

  // --- Local save ----------------------------------------------------------

  // Stores bytes under a slot name (replacing what was there).
  HRESULT PutLocalSave(std::string_view slot, const std::vector<uint8_t>& data);
  // The bytes of a slot; QOR_PLM_E_NOT_FOUND when the slot is empty.
  HRESULT GetLocalSave(std::string_view slot, std::vector<uint8_t>& data);

 private:
  class Impl;
  explicit QORPLMStore(std::unique_ptr<Impl> impl, std::filesystem::path filePath);
  HRESULT Unlock(const QORPLMPhysicalId* ids, size_t count, std::string_view user);

  std::unique_ptr<Impl> impl_;
  std::filesystem::path filePath_;
};
