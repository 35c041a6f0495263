/*
 * Gives the results type for booleans its construction, copying and destruction, all defaulted, so
 * that a copy takes each member as it is.
 */
#include "LumoCSGenUXBooleanSemanticsResults.h"

LumoCSGenUXBooleanSemanticsResults::LumoCSGenUXBooleanSemanticsResults() = default;
LumoCSGenUXBooleanSemanticsResults::LumoCSGenUXBooleanSemanticsResults(
    const LumoCSGenUXBooleanSemanticsResults& other) = default;
LumoCSGenUXBooleanSemanticsResults& LumoCSGenUXBooleanSemanticsResults::operator=(
    const LumoCSGenUXBooleanSemanticsResults& other) = default;
LumoCSGenUXBooleanSemanticsResults::~LumoCSGenUXBooleanSemanticsResults() = default;
