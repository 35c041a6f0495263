/*
 * Defines the record's destructor, which is protected, so holders call Release instead of delete.
 */
#include "VisPanoramaMetadataXMP.h"

VisPanoramaMetadataXMP::~VisPanoramaMetadataXMP() = default;
