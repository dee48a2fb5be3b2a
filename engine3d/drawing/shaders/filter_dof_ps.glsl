// Depth of field. Stage 0 the sharp image, stage 1 its blur, stage 2 the
// depth (view z / far in red). c0 = (far, focus distance, strength, 0):
// z = depth × far, b = saturate(strength × |z − focus| / max(z, 1e-4) / 10),
// the colour mix(sharp, blurred, b) with alpha 1.

vec4 PixelMain() {
    float z = texture(vr_s2, vr_T0.xy).r * vr_c[0].x;
    float b = clamp(vr_c[0].z * abs(z - vr_c[0].y) / max(z, 1e-4) / 10.0, 0.0, 1.0);
    vec3 colour = mix(texture(vr_s0, vr_T0.xy).rgb, texture(vr_s1, vr_T0.xy).rgb, b);
    return vec4(colour, 1.0);
}
