/*
 * Gives the results type for angles its construction, copying and destruction, all defaulted, so a
 * copy is made member by member with no extra step.
 */
#include "LumoCSGenUXAngleSemanticsResults.h"

LumoCSGenUXAngleSemanticsResults::LumoCSGenUXAngleSemanticsResults() = default;
LumoCSGenUXAngleSemanticsResults::LumoCSGenUXAngleSemanticsResults(
    const LumoCSGenUXAngleSemanticsResults& other) = default;
LumoCSGenUXAngleSemanticsResults& LumoCSGenUXAngleSemanticsResults::operator=(
    const LumoCSGenUXAngleSemanticsResults& other) = default;
LumoCSGenUXAngleSemanticsResults::~LumoCSGenUXAngleSemanticsResults() = default;
