#include "LumoCSGenUXMatrixSemanticsResults.h"

LumoCSGenUXMatrixSemanticsResults::LumoCSGenUXMatrixSemanticsResults() = default;
LumoCSGenUXMatrixSemanticsResults::LumoCSGenUXMatrixSemanticsResults(
    const LumoCSGenUXMatrixSemanticsResults& other) = default;
LumoCSGenUXMatrixSemanticsResults& LumoCSGenUXMatrixSemanticsResults::operator=(
    const LumoCSGenUXMatrixSemanticsResults& other) = default;
LumoCSGenUXMatrixSemanticsResults::~LumoCSGenUXMatrixSemanticsResults() = default;
