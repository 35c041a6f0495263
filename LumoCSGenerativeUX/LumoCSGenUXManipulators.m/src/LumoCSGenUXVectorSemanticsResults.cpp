/*
 * Defines construction, copying and destruction of a vector result outside its class; all four are
 * defaulted, so copying goes member by member.
 */
#include "LumoCSGenUXVectorSemanticsResults.h"

LumoCSGenUXVectorSemanticsResults::LumoCSGenUXVectorSemanticsResults() = default;
LumoCSGenUXVectorSemanticsResults::LumoCSGenUXVectorSemanticsResults(
    const LumoCSGenUXVectorSemanticsResults& other) = default;
LumoCSGenUXVectorSemanticsResults& LumoCSGenUXVectorSemanticsResults::operator=(
    const LumoCSGenUXVectorSemanticsResults& other) = default;
LumoCSGenUXVectorSemanticsResults::~LumoCSGenUXVectorSemanticsResults() = default;
