// Registers the test components for scene files and copies.
#include "TestComponents.h"

#include "engine/scene/TypeRegistry.h"

namespace knead::test {
using TestRecorder = Recorder;
KNEAD_REGISTER_COMPONENT(TestRecorder);
}  // namespace knead::test
