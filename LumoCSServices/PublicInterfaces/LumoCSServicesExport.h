// Export macro of LumoCSServices: it builds with hidden visibility, so only
// what carries this macro is its interface.
#pragma once

#define LUMO_CS_SERVICES_API __attribute__((visibility("default")))
