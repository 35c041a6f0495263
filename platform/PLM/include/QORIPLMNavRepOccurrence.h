// The representation occurrence interface is declared with the occurrence's
// (QORIPLMNavOccurrence.h), which it refers to.
#pragma once

#include "QORIPLMNavOccurrence.h"
