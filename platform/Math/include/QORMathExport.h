// Export macro of the mathematics values.
#pragma once

#define QOR_MATH_API __attribute__((visibility("default")))
