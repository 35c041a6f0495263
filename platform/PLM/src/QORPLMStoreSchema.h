// The store's schema, created in one transaction when a store file is new.
#pragma once

#include <cstdint>

// Marks a PLM store file (PRAGMA application_id): "QPLM".
constexpr int32_t kQORPLMStoreApplicationId = 0x51504C4D;

extern const char* const kQORPLMStoreSchema;
