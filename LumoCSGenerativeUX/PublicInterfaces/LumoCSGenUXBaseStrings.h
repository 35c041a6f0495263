// The vocabulary of JSON keys and type names shared by the generative-UX
// libraries and the modelers that implement their interfaces. Every
// deliverable reads these exported members; none keeps a copy of a value.
#pragma once

#include "LumoCSGenUXServicesExport.h"

// The members are only declared here, so each new one also needs a definition in the library, or
// the code that uses it fails to link. As the texts are not visible to the compiler through this
// header, they cannot serve as constant expressions. Being static, the members take no room in an
// object, and their order carries no meaning.
class LUMO_GENUX_SERVICES_API LumoCSGenUXBaseStrings {
 public:
  // These are plain C strings: == between two of them, or with a key read from JSON as a char
  // pointer, compares addresses, so compare the text instead.
  static const char* const ANGLE;
  // Inside the class this name and INT hide global types of the same name, such as those of the
  // Windows headers.
  static const char* const BOOL;
  static const char* const CHILDREN;
  static const char* const CURRENT_CONTEXT_NODE;
  static const char* const CONTEXT_ID;
  static const char* const DATA;
  static const char* const DATA_BY_CONTEXT;
  static const char* const DIMENSION;
  static const char* const FULL_MODEL_SERIALIZATION;
  static const char* const GEOMETRIC;
  static const char* const GRAPHICAL_REP;
  static const char* const ID;
  static const char* const ID_PATH;
  static const char* const ICON;
  static const char* const INT;
  static const char* const IS_ACTIVE;
  static const char* const IS_FAVORITE;
  static const char* const IS_NOT_IN_MODEL;
  static const char* const IS_SAVED_IN_MODEL;
  static const char* const LABEL;
  static const char* const LENGTH;
  static const char* const LINKED_OBJECTS;
  static const char* const LIST;
  static const char* const MATRIX;
  static const char* const MUST_BE_SAVED_IN_MODEL;
  static const char* const NAME;
  static const char* const MODELER;
  static const char* const NO_GENERIC_IMPL_FOUND;
  static const char* const OBJECT_NAME;
  static const char* const OBJECT_UUID;
  static const char* const PATH;
  static const char* const PATH_ELEMENT;
  static const char* const REAL;
  static const char* const REMOVED_FROM_MODEL;
  static const char* const ROLE;
  static const char* const SELECTED_SUGGESTION;
  static const char* const SEND_CHILDREN;
  static const char* const STORED_VALUE;
  static const char* const STRING;
  static const char* const SUGGESTION_PATH;
  static const char* const TO_DO_UPDATE;
  static const char* const TO_REFRESH_FROM_MODEL;
  static const char* const TO_REMOVE_FROM_MODEL;
  static const char* const TREE_KEY;
  static const char* const TYPE;
  static const char* const VALUE;
  static const char* const VECTOR;
  static const char* const DESIRED_DATA_NAMES;
  static const char* const MODEL_OBJECT_ID;
  static const char* const TO_VALIDATE;
  static const char* const IS_READ_ONLY;
  static const char* const AUTHORISE_IMPLICIT_VALIDATION;
  static const char* const IS_DYNAMIC;
  static const char* const DYNAMIC_INDEX;
  static const char* const PATH_ELEMENT_JSON;

  // Does nothing: the class holds no data.
  LumoCSGenUXBaseStrings& operator=(const LumoCSGenUXBaseStrings&);
};
