#include "LumoCSGenUXRatioSemanticsResults.h"

LumoCSGenUXRatioSemanticsResults::LumoCSGenUXRatioSemanticsResults() = default;
LumoCSGenUXRatioSemanticsResults::LumoCSGenUXRatioSemanticsResults(
    const LumoCSGenUXRatioSemanticsResults& other) = default;
LumoCSGenUXRatioSemanticsResults& LumoCSGenUXRatioSemanticsResults::operator=(
    const LumoCSGenUXRatioSemanticsResults& other) = default;
LumoCSGenUXRatioSemanticsResults::~LumoCSGenUXRatioSemanticsResults() = default;
