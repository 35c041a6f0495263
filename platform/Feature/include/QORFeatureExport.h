// Export macro of the feature-modeler stand-in.
#pragma once

#define QOR_FEATURE_API __attribute__((visibility("default")))
