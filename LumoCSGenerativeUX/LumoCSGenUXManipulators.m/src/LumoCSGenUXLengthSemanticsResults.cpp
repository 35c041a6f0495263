/*
 * Defines the constructors, copy assignment and destructor of the length results out of line, all
 * defaulted, so a copy is made member by member.
 */
#include "LumoCSGenUXLengthSemanticsResults.h"

LumoCSGenUXLengthSemanticsResults::LumoCSGenUXLengthSemanticsResults() = default;
LumoCSGenUXLengthSemanticsResults::LumoCSGenUXLengthSemanticsResults(
    const LumoCSGenUXLengthSemanticsResults& other) = default;
LumoCSGenUXLengthSemanticsResults& LumoCSGenUXLengthSemanticsResults::operator=(
    const LumoCSGenUXLengthSemanticsResults& other) = default;
LumoCSGenUXLengthSemanticsResults::~LumoCSGenUXLengthSemanticsResults() = default;
