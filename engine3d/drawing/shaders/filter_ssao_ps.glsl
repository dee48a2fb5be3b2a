// Screen-space ambient occlusion. Stage 0 the depth (view z / far in red).
// c0 = (threshold, 1 / fade length, fade end, 0), c1 = (near, far),
// c2 = (t, t × H / W, 1 / t, W / (t × H)) with t the tangent of half the
// horizontal field of view; c3..c26 the 24 offsets (view-space x, y).
// The pixel's view position P = (ndc.x × t × z, ndc.y × t H/W × z, z); each
// sample P + offset is projected back to the screen and its depth read
// there; it occludes when that depth is nearer than P by d > c0.x, with
// the weight saturate((c0.z − d) × c0.y) (1 up to c0.z − 1/c0.y, 0 from
// c0.z). The result (1, 1, 1, occluded weight / 24).

vec4 PixelMain() {
    vec2 uv = vr_T0.xy;
    float far = vr_c[1].y;
    float z = texture(vr_s0, uv).r * far;
    vec2 ndc = vec2(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0);
    vec3 P = vec3(ndc.x * vr_c[2].x * z, ndc.y * vr_c[2].y * z, z);
    float occlusion = 0.0;
    for (int i = 0; i < 24; ++i) {
        vec3 S = P + vec3(vr_c[3 + i].xy, 0.0);
        if (S.z <= 0.0)
            continue;
        vec2 sndc = vec2(S.x * vr_c[2].z, S.y * vr_c[2].w) / S.z;
        vec2 suv = vec2(sndc.x * 0.5 + 0.5, 0.5 - sndc.y * 0.5);
        float d = z - texture(vr_s0, suv).r * far;
        if (d > vr_c[0].x)
            occlusion += clamp((vr_c[0].z - d) * vr_c[0].y, 0.0, 1.0);
    }
    return vec4(1.0, 1.0, 1.0, occlusion / 24.0);
}
