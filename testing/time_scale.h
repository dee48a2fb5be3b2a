#pragma once

namespace testsupport {

// How many times slower than the plain build this build runs the tests: the
// sanitizer builds scale every test's time limit by it, and so do the tests'
// own bounded waits and the work they do under a limit.
int TestTimeScale();

}  // namespace testsupport
