#include "QORVisChartGenerator.h"

QORVisChartGenerator::~QORVisChartGenerator() = default;
