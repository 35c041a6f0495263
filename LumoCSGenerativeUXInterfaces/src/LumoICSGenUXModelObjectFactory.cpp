#include "LumoICSGenUXModelObjectFactory.h"

#include "LumoCSGenUXInterfaceDefinition.h"

// Fixed for good: modeler libraries query by it.
const IID IID_LumoICSGenUXModelObjectFactory = {
    0x4c756d6f, 0x2101, 0x4a00, {0x9e, 0x51, 0x6c, 0x75, 0x6d, 0x6f, 0x00, 0x04}};

LUMO_GENUX_DEFINE_INTERFACE(LumoICSGenUXModelObjectFactory)
