// The platform's vector of components: each element held with a reference,
// copied by value.
#pragma once

#include <vector>

#include "QORBaseUnknown.h"

using QORListValQORBaseUnknown_var = std::vector<QORBaseUnknown_var>;
