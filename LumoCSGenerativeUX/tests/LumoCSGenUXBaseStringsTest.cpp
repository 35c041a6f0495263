// The shared key vocabulary: every member, in declaration order, with its
// exact, case-sensitive text.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "LumoCSGenUXBaseStrings.h"

namespace {

// One row of the table. The member name goes into the failure trace, value is read from the class,
// and expected is a literal typed out by hand. The last two must come from different places:
// copying value into expected would make the comparison hold whatever the class contains.
struct VocabularyRow {
  const char* member;
  const char* value;
  const char* expected;
};

// Walks the table once and checks each text in two ways: against its literal, and against the
// texts already seen. The second check matters because members sharing one text could not be told
// apart as JSON keys.
TEST(LumoCSGenUXBaseStrings, EveryMemberHoldsItsExactText) {
  // The literals cannot be derived from the member names: BOOL reads "Boolean" and INT reads
  // "Integer", while ANGLE and LENGTH stay in capitals and ID_PATH becomes "idPath". A new member
  // therefore needs its text written here, not computed.
  const VocabularyRow rows[] = {
      {"ANGLE", LumoCSGenUXBaseStrings::ANGLE, "ANGLE"},
      {"BOOL", LumoCSGenUXBaseStrings::BOOL, "Boolean"},
      {"CHILDREN", LumoCSGenUXBaseStrings::CHILDREN, "children"},
      {"CURRENT_CONTEXT_NODE", LumoCSGenUXBaseStrings::CURRENT_CONTEXT_NODE, "CurrentContextNode"},
      {"CONTEXT_ID", LumoCSGenUXBaseStrings::CONTEXT_ID, "contextID"},
      {"DATA", LumoCSGenUXBaseStrings::DATA, "Data"},
      {"DATA_BY_CONTEXT", LumoCSGenUXBaseStrings::DATA_BY_CONTEXT, "dataByContext"},
      {"DIMENSION", LumoCSGenUXBaseStrings::DIMENSION, "dimension"},
      {"FULL_MODEL_SERIALIZATION", LumoCSGenUXBaseStrings::FULL_MODEL_SERIALIZATION,
       "fullModelSerialization"},
      {"GEOMETRIC", LumoCSGenUXBaseStrings::GEOMETRIC, "Geometric"},
      {"GRAPHICAL_REP", LumoCSGenUXBaseStrings::GRAPHICAL_REP, "graphicalRep"},
      {"ID", LumoCSGenUXBaseStrings::ID, "id"},
      {"ID_PATH", LumoCSGenUXBaseStrings::ID_PATH, "idPath"},
      {"ICON", LumoCSGenUXBaseStrings::ICON, "icon"},
      {"INT", LumoCSGenUXBaseStrings::INT, "Integer"},
      {"IS_ACTIVE", LumoCSGenUXBaseStrings::IS_ACTIVE, "isActive"},
      {"IS_FAVORITE", LumoCSGenUXBaseStrings::IS_FAVORITE, "isFavorite"},
      {"IS_NOT_IN_MODEL", LumoCSGenUXBaseStrings::IS_NOT_IN_MODEL, "isNotInModel"},
      {"IS_SAVED_IN_MODEL", LumoCSGenUXBaseStrings::IS_SAVED_IN_MODEL, "isSavedInModel"},
      {"LABEL", LumoCSGenUXBaseStrings::LABEL, "label"},
      {"LENGTH", LumoCSGenUXBaseStrings::LENGTH, "LENGTH"},
      {"LINKED_OBJECTS", LumoCSGenUXBaseStrings::LINKED_OBJECTS, "linkedObjects"},
      {"LIST", LumoCSGenUXBaseStrings::LIST, "List"},
      {"MATRIX", LumoCSGenUXBaseStrings::MATRIX, "Matrix"},
      {"MUST_BE_SAVED_IN_MODEL", LumoCSGenUXBaseStrings::MUST_BE_SAVED_IN_MODEL, "mustBeSavedInModel"},
      {"NAME", LumoCSGenUXBaseStrings::NAME, "name"},
      {"MODELER", LumoCSGenUXBaseStrings::MODELER, "Modeler"},
      {"NO_GENERIC_IMPL_FOUND", LumoCSGenUXBaseStrings::NO_GENERIC_IMPL_FOUND, "NoGenericImplFound"},
      {"OBJECT_NAME", LumoCSGenUXBaseStrings::OBJECT_NAME, "objectName"},
      {"OBJECT_UUID", LumoCSGenUXBaseStrings::OBJECT_UUID, "objectUUID"},
      {"PATH", LumoCSGenUXBaseStrings::PATH, "path"},
      {"PATH_ELEMENT", LumoCSGenUXBaseStrings::PATH_ELEMENT, "pathElement"},
      {"REAL", LumoCSGenUXBaseStrings::REAL, "Real"},
      {"REMOVED_FROM_MODEL", LumoCSGenUXBaseStrings::REMOVED_FROM_MODEL, "removedFromModel"},
      {"ROLE", LumoCSGenUXBaseStrings::ROLE, "role"},
      {"SELECTED_SUGGESTION", LumoCSGenUXBaseStrings::SELECTED_SUGGESTION, "selectedSuggestion"},
      {"SEND_CHILDREN", LumoCSGenUXBaseStrings::SEND_CHILDREN, "sendChildren"},
      {"STORED_VALUE", LumoCSGenUXBaseStrings::STORED_VALUE, "storedValue"},
      {"STRING", LumoCSGenUXBaseStrings::STRING, "String"},
      {"SUGGESTION_PATH", LumoCSGenUXBaseStrings::SUGGESTION_PATH, "suggestionPath"},
      {"TO_DO_UPDATE", LumoCSGenUXBaseStrings::TO_DO_UPDATE, "toDoUpdate"},
      {"TO_REFRESH_FROM_MODEL", LumoCSGenUXBaseStrings::TO_REFRESH_FROM_MODEL, "toRefreshFromModel"},
      {"TO_REMOVE_FROM_MODEL", LumoCSGenUXBaseStrings::TO_REMOVE_FROM_MODEL, "toRemoveFromModel"},
      {"TREE_KEY", LumoCSGenUXBaseStrings::TREE_KEY, "treeKey"},
      {"TYPE", LumoCSGenUXBaseStrings::TYPE, "type"},
      {"VALUE", LumoCSGenUXBaseStrings::VALUE, "value"},
      {"VECTOR", LumoCSGenUXBaseStrings::VECTOR, "Vector"},
      {"DESIRED_DATA_NAMES", LumoCSGenUXBaseStrings::DESIRED_DATA_NAMES, "desiredDataNames"},
      {"MODEL_OBJECT_ID", LumoCSGenUXBaseStrings::MODEL_OBJECT_ID, "modelObjectID"},
      {"TO_VALIDATE", LumoCSGenUXBaseStrings::TO_VALIDATE, "toValidate"},
      {"IS_READ_ONLY", LumoCSGenUXBaseStrings::IS_READ_ONLY, "isReadOnly"},
      {"AUTHORISE_IMPLICIT_VALIDATION", LumoCSGenUXBaseStrings::AUTHORISE_IMPLICIT_VALIDATION,
       "authoriseImplicitValidation"},
      {"IS_DYNAMIC", LumoCSGenUXBaseStrings::IS_DYNAMIC, "isDynamic"},
      {"DYNAMIC_INDEX", LumoCSGenUXBaseStrings::DYNAMIC_INDEX, "dynamicIndex"},
      {"PATH_ELEMENT_JSON", LumoCSGenUXBaseStrings::PATH_ELEMENT_JSON, "pathElementJSON"},
  };
  // Guards against a row being dropped or added unnoticed. The count is that of the table, so a
  // new member of the class needs both a row above and a higher number here.
  ASSERT_EQ(std::size(rows), 55u);
  // Holds std::string copies, so two members clash when their characters are equal, even if their
  // pointers differ.
  std::set<std::string> texts;
  for (const VocabularyRow& row : rows) {
    // Adds the member's name to each failure below, since the loop would otherwise report the same
    // source line for all rows.
    SCOPED_TRACE(row.member);
    // An assertion that ends the test, because building a std::string from a null pointer in the
    // insert below is undefined behaviour.
    ASSERT_NE(row.value, nullptr);
    EXPECT_STREQ(row.value, row.expected);
    // insert answers second == false when the text is already in the set, so a clash is reported
    // at the later of the two members.
    EXPECT_TRUE(texts.insert(row.value).second) << "text shared with another member";
  }
}

// Assignment has to return its left operand, as the address comparison shows, and to leave the
// shared texts alone, of which MODELER is the sample.
TEST(LumoCSGenUXBaseStrings, AssignmentChangesNothing) {
  LumoCSGenUXBaseStrings a, b;
  EXPECT_EQ(&(a = b), &a);
  EXPECT_STREQ(LumoCSGenUXBaseStrings::MODELER, "Modeler");
}

}  // namespace
