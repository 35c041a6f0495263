// Export macro of the geometric modeler stand-in.
#pragma once

#define QOR_GEOMETRY_API __attribute__((visibility("default")))
