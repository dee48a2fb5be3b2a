/*
 * Returns the test slowdown factor, fixed at compile time by a macro.
 */
#include "testing/time_scale.h"

namespace testsupport {

int TestTimeScale() {
    return VELTORUN_TEST_TIME_SCALE;
}

}  // namespace testsupport
