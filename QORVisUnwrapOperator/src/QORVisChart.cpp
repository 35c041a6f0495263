#include "QORVisChart.h"

QORVisChart::~QORVisChart() = default;
