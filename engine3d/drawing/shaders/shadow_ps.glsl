// The shadow casters' pixel program: the moments (d, d²) of the light-space
// depth d = z / w, for the variance test of the material program.

vec4 PixelMain() {
    float d = vr_T0.w != 0.0 ? vr_T0.z / vr_T0.w : vr_T0.z;
    return vec4(d, d * d, 0.0, 1.0);
}
