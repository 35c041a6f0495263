#include "QORPLMStoreSchema.h"

// Physical ids are 32 upper-case hexadecimal digits. Owner and target links
// are checked when the transaction commits, so a save may write a new
// instance before the new reference it instantiates. Removed components stay
// (deleted = 1), so links to them never dangle.
const char* const kQORPLMStoreSchema = R"SQL(
CREATE TABLE knowledge_type (
  name TEXT PRIMARY KEY NOT NULL CHECK (length(name) > 0),
  super_type TEXT REFERENCES knowledge_type(name),
  component_kind INTEGER CHECK (component_kind BETWEEN 0 AND 3)
);

CREATE TABLE knowledge_type_aggregate (
  type TEXT NOT NULL REFERENCES knowledge_type(name) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  aggregated_type TEXT NOT NULL REFERENCES knowledge_type(name),
  PRIMARY KEY (type, position)
) WITHOUT ROWID;

CREATE TABLE enum_type (
  name TEXT PRIMARY KEY NOT NULL CHECK (length(name) > 0),
  super_type TEXT REFERENCES enum_type(name)
);

CREATE TABLE enum_value (
  enum_type TEXT NOT NULL REFERENCES enum_type(name) ON DELETE CASCADE,
  value_name TEXT NOT NULL CHECK (length(value_name) > 0),
  position INTEGER NOT NULL,
  PRIMARY KEY (enum_type, value_name)
) WITHOUT ROWID;

CREATE TABLE attribute_def (
  type TEXT NOT NULL REFERENCES knowledge_type(name) ON DELETE CASCADE,
  name TEXT NOT NULL CHECK (length(name) > 0),
  value_kind INTEGER NOT NULL CHECK (value_kind BETWEEN 0 AND 4),
  enum_type TEXT REFERENCES enum_type(name),
  position INTEGER NOT NULL,
  PRIMARY KEY (type, name),
  CHECK ((value_kind = 4) = (enum_type IS NOT NULL))
) WITHOUT ROWID;

CREATE TABLE component (
  physical_id TEXT PRIMARY KEY NOT NULL
    CHECK (length(physical_id) = 32 AND NOT physical_id GLOB '*[^0-9A-F]*'),
  kind INTEGER NOT NULL CHECK (kind BETWEEN 0 AND 3),
  knowledge_type TEXT NOT NULL REFERENCES knowledge_type(name),
  late_type TEXT NOT NULL,
  display_name TEXT NOT NULL,
  revision INTEGER NOT NULL CHECK (revision >= 1),
  deleted INTEGER NOT NULL DEFAULT 0 CHECK (deleted IN (0, 1)),
  owner TEXT REFERENCES component(physical_id) DEFERRABLE INITIALLY DEFERRED,
  target TEXT REFERENCES component(physical_id) DEFERRABLE INITIALLY DEFERRED,
  sibling_order INTEGER NOT NULL DEFAULT 0,
  pos0 REAL NOT NULL, pos1 REAL NOT NULL, pos2 REAL NOT NULL,
  pos3 REAL NOT NULL, pos4 REAL NOT NULL, pos5 REAL NOT NULL,
  pos6 REAL NOT NULL, pos7 REAL NOT NULL, pos8 REAL NOT NULL,
  pos9 REAL NOT NULL, pos10 REAL NOT NULL, pos11 REAL NOT NULL,
  frozen INTEGER NOT NULL CHECK (frozen IN (0, 1)),
  rigidity INTEGER NOT NULL CHECK (rigidity IN (0, 1)),
  repositionability INTEGER NOT NULL CHECK (repositionability IN (0, 1)),
  load_mode INTEGER NOT NULL CHECK (load_mode BETWEEN 0 AND 5),
  cad_identifier TEXT,
  embedded INTEGER NOT NULL CHECK (embedded IN (0, 1)),
  once_instantiable INTEGER NOT NULL CHECK (once_instantiable IN (0, 1)),
  editable INTEGER NOT NULL DEFAULT 1 CHECK (editable IN (0, 1)),
  lock_holder TEXT,
  created INTEGER NOT NULL,
  modified INTEGER NOT NULL,
  -- instances instantiate something; references and representations do not
  CHECK ((kind IN (1, 3)) = (target IS NOT NULL)),
  -- instances have an owner, references never
  CHECK (kind NOT IN (1, 3) OR owner IS NOT NULL),
  CHECK (kind <> 0 OR owner IS NULL)
);
CREATE INDEX component_owner ON component(owner, sibling_order);
CREATE INDEX component_target ON component(target);

CREATE TABLE attribute (
  physical_id TEXT NOT NULL REFERENCES component(physical_id),
  name TEXT NOT NULL CHECK (length(name) > 0),
  value_kind INTEGER NOT NULL CHECK (value_kind BETWEEN 0 AND 4),
  value NOT NULL,
  enum_type TEXT,
  PRIMARY KEY (physical_id, name),
  -- an enumeration value must be one of its type's values
  FOREIGN KEY (enum_type, value) REFERENCES enum_value(enum_type, value_name) DEFERRABLE INITIALLY DEFERRED,
  CHECK (CASE value_kind
           WHEN 0 THEN typeof(value) = 'text' AND enum_type IS NULL
           WHEN 1 THEN typeof(value) = 'real' AND enum_type IS NULL
           WHEN 2 THEN typeof(value) = 'integer' AND enum_type IS NULL
           WHEN 3 THEN typeof(value) = 'integer' AND value IN (0, 1) AND enum_type IS NULL
           WHEN 4 THEN typeof(value) = 'text' AND enum_type IS NOT NULL
         END)
) WITHOUT ROWID;

CREATE TABLE account (
  user TEXT PRIMARY KEY NOT NULL CHECK (length(user) > 0),
  salt BLOB NOT NULL,
  iterations INTEGER NOT NULL CHECK (iterations > 0),
  password_hash BLOB NOT NULL,
  created INTEGER NOT NULL
);

CREATE TABLE login_ticket (
  ticket_hash BLOB PRIMARY KEY NOT NULL,
  user TEXT NOT NULL REFERENCES account(user) ON DELETE CASCADE,
  created INTEGER NOT NULL
) WITHOUT ROWID;

CREATE TABLE local_save_slot (
  slot TEXT PRIMARY KEY NOT NULL CHECK (length(slot) > 0),
  data BLOB NOT NULL,
  modified INTEGER NOT NULL
);
)SQL";
