/*
 * Gives the base results type its construction, copying and destruction, all defaulted, so copies
 * are plain member by member copies.
 */
#include "LumoCSGenUXBaseSemanticsResults.h"

LumoCSGenUXBaseSemanticsResults::LumoCSGenUXBaseSemanticsResults() = default;
LumoCSGenUXBaseSemanticsResults::LumoCSGenUXBaseSemanticsResults(
    const LumoCSGenUXBaseSemanticsResults& other) = default;
LumoCSGenUXBaseSemanticsResults& LumoCSGenUXBaseSemanticsResults::operator=(
    const LumoCSGenUXBaseSemanticsResults& other) = default;
LumoCSGenUXBaseSemanticsResults::~LumoCSGenUXBaseSemanticsResults() = default;
