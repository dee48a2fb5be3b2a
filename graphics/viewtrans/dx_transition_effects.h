#pragma once

// The numbered screen-transition effects. A is the new picture, B the old
// one; every effect shows B at progress 0 and A at progress 1.
#include "graphics/viewtrans/dx_transition_blind.h"
#include "graphics/viewtrans/dx_transition_cross_fade.h"
#include "graphics/viewtrans/dx_transition_cross_fade_uneune_y.h"
#include "graphics/viewtrans/dx_transition_poly_explosion.h"
#include "graphics/viewtrans/dx_transition_rotate.h"
#include "graphics/viewtrans/dx_transition_rotate_z.h"
#include "graphics/viewtrans/dx_transition_soft_wipe.h"
#include "graphics/viewtrans/dx_transition_stretch_lr.h"
#include "graphics/viewtrans/dx_transition_zoom_in_cross_fade.h"
#include "graphics/viewtrans/dx_transition_zoom_star.h"
