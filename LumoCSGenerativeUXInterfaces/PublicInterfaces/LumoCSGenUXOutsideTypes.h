// Types that the generative-UX interfaces name but that other components
// define: the geometric modeler's body, the feature modeler's container, and
// the semantics, manipulator and result classes of the manipulators library.
// Only references and pointers to them cross the interfaces.
#pragma once

#include "QORBaseUnknown.h"

class QORBody;
extern const IID IID_QORBody;  // defined by the geometric modeler
QOR_DECLARE_VAR(QORBody);

class QORIContainer;
extern const IID IID_QORIContainer;  // defined by the feature modeler
QOR_DECLARE_VAR(QORIContainer);

class LumoCSGenUXRootSemanticsObject;
class LumoCSGenUXBaseSemanticsResults;
class LumoCSGenUXBaseManipulator;
