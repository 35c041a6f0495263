#include "QORVisChartPacker.h"

QORVisChartPacker::~QORVisChartPacker() = default;
