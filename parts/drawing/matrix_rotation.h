#pragma once

// The rotations live with the foundation's math; the parts keep this name.
#include "foundation/maths/matrix_rotation.h"
