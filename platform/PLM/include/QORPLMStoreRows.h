// Rows of the PLM store, as the store reads and writes them.
//
// A product structure is made of references (versions of items), instances
// (a reference placed under an owner reference), representation references
// (3D shapes aggregated by a reference) and representation instances (a
// representation reference placed under a reference). Occurrences are not
// stored: they are instances seen from a root, built by the object layer.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "QORPLMPhysicalId.h"

enum class QORPLMComponentKind : int32_t {
  Reference = 0,
  Instance = 1,
  RepReference = 2,
  RepInstance = 3,
};

// Position of an instance: entries 0-2, 3-5 and 6-8 are the three vectors of
// the matrix, 9-11 the translation.
using QORPLMPosition = std::array<double, 12>;
inline constexpr QORPLMPosition kQORPLMIdentityPosition = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

struct QORPLMComponentRow {
  QORPLMPhysicalId physicalId;
  QORPLMComponentKind kind = QORPLMComponentKind::Reference;
  std::string knowledgeType;  // a type defined in the store
  std::string lateType;       // late type of the in-memory object
  std::string displayName;
  // The revision loaded; the store sets 1 on creation and adds 1 on every
  // save that modifies or removes the object. Ignored for new rows.
  int64_t revision = 0;
  bool deleted = false;  // set by the store when a save removes the object
  // The aggregating reference (null for a reference) and what an instance
  // instantiates (null for references and representation references).
  QORPLMPhysicalId owner;
  QORPLMPhysicalId target;
  int64_t order = 0;  // among the owner's children of the same kind
  QORPLMPosition position = kQORPLMIdentityPosition;
  bool frozen = false;
  int32_t rigidity = 1;           // 0 flexible, 1 rigid
  int32_t repositionability = 0;  // 1 cannot be repositioned, 0 can
  int32_t loadMode = 1;           // 0 PLM, 1 visu, 2 linkable, 3 edit, 4 DMU, 5 UV
  std::string cadIdentifier;      // identifier in another CAD system; empty when none
  bool embedded = false;
  bool onceInstantiable = false;
  // Editability and lock holder are kept by the store: saves do not change
  // them (see QORPLMStore::LockComponents and QORPLMStore::SetEditability).
  bool editable = true;
  std::string lockHolder;    // empty when not locked
  int64_t createdTime = 0;   // milliseconds since 1970 (UTC), set by the store
  int64_t modifiedTime = 0;  // idem
};

enum class QORPLMValueKind : int32_t {
  String = 0,
  Real = 1,
  Integer = 2,
  Boolean = 3,
  Enumeration = 4,  // text holds the value name, enumType its enumeration
};

struct QORPLMValue {
  QORPLMValueKind kind = QORPLMValueKind::String;
  std::string text;      // String, Enumeration
  double real = 0;       // Real
  int64_t integer = 0;   // Integer, Boolean (0 or 1)
  std::string enumType;  // Enumeration

  static QORPLMValue String(std::string s) { return {QORPLMValueKind::String, std::move(s), 0, 0, {}}; }
  static QORPLMValue Real(double d) { return {QORPLMValueKind::Real, {}, d, 0, {}}; }
  static QORPLMValue Integer(int64_t i) { return {QORPLMValueKind::Integer, {}, 0, i, {}}; }
  static QORPLMValue Boolean(bool b) { return {QORPLMValueKind::Boolean, {}, 0, b ? 1 : 0, {}}; }
  static QORPLMValue Enumeration(std::string type, std::string valueName) {
    return {QORPLMValueKind::Enumeration, std::move(valueName), 0, 0, std::move(type)};
  }
  friend bool operator==(const QORPLMValue&, const QORPLMValue&) = default;
};

struct QORPLMAttributeRow {
  QORPLMPhysicalId physicalId;
  std::string name;
  QORPLMValue value;
};

struct QORPLMAttributeKey {
  QORPLMPhysicalId physicalId;
  std::string name;
};

struct QORPLMAttributeDefinition {
  std::string name;
  QORPLMValueKind kind = QORPLMValueKind::String;
  std::string enumType;  // for Enumeration only
};

// A knowledge type: its super type (empty for none), the kind of component it
// types (none: any), the types it aggregates in order, and its attributes
// (its own; the super types' are read from them).
struct QORPLMKnowledgeType {
  std::string name;
  std::string superType;
  std::optional<QORPLMComponentKind> componentKind;
  std::vector<std::string> aggregatedTypes;
  std::vector<QORPLMAttributeDefinition> attributes;
};

// An enumeration type: its super type (a kind of another enumeration, such as
// "OskDicEnum"; empty for none) and its value names in order.
struct QORPLMEnumeration {
  std::string name;
  std::string superType;
  std::vector<std::string> values;
};

// A removed object and the revision loaded.
struct QORPLMRemovedRow {
  QORPLMPhysicalId physicalId;
  int64_t revision = 0;
};

// Everything one save writes, in one transaction.
struct QORPLMSaveBatch {
  std::vector<QORPLMComponentRow> created;
  std::vector<QORPLMComponentRow> modified;  // revision = the revision loaded
  std::vector<QORPLMRemovedRow> removed;
  // Attributes set (added or replaced) and removed; only on objects created
  // or modified by the same batch.
  std::vector<QORPLMAttributeRow> attributes;
  std::vector<QORPLMAttributeKey> removedAttributes;
};

// A sibling order that a save gave an object in place of its own.
struct QORPLMOrderChange {
  QORPLMPhysicalId physicalId;
  int64_t order = 0;
};

enum class QORPLMRefusalReason : int32_t {
  NotEditable = 0,      // the object (or blockedBy) is not editable
  LockedByOther = 1,    // the object (or blockedBy) is locked by lockHolder
  RevisionChanged = 2,  // saved by someone else since it was loaded
  NotFound = 3,         // the object (or blockedBy) does not exist or was removed
  AlreadyExists = 4,    // a new object whose id is taken
  StillUsed = 5,        // a removed object that a live object still owns or instantiates (blockedBy)
};

struct QORPLMRefusal {
  QORPLMPhysicalId physicalId;  // the object of the batch that was refused
  QORPLMRefusalReason reason = QORPLMRefusalReason::NotEditable;
  QORPLMPhysicalId blockedBy;  // the object that caused it when not the object itself
  std::string lockHolder;      // for LockedByOther
};
