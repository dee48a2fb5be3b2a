// The shadow casters' vertex program, seen from the light. The text starts
// with kSkinned. c0-c3: world × light view-projection (columns, one a
// register). Skinned (key 0x4002): the bone palette from c4 on, the rotation
// and dual part of slot n in c4 + 2n and c5 + 2n, blended as in the
// material program. vr_T0 hands the light-space position to the pixel
// program.

vec4 Transform(vec4 p, int base) {
    return vec4(dot(p, vr_c[base]), dot(p, vr_c[base + 1]), dot(p, vr_c[base + 2]), dot(p, vr_c[base + 3]));
}

vec3 Rotate(vec4 q, vec3 v) {
    return v + 2.0 * cross(q.xyz, cross(q.xyz, v) + q.w * v);
}

vec4 VertexMain() {
    vec3 position = vr_inPosition.xyz;
    if (kSkinned == 1) {
        ivec4 slot = clamp(ivec4(vr_inBlendIndices + 0.5), 0, 125);
        vec4 first = vr_c[4 + 2 * slot.x];
        vec4 real = vec4(0.0);
        vec4 dual = vec4(0.0);
        for (int k = 0; k < 4; ++k) {
            vec4 r = vr_c[4 + 2 * slot[k]];
            vec4 d = vr_c[5 + 2 * slot[k]];
            float w = dot(r, first) < 0.0 ? -vr_inBlendWeight[k] : vr_inBlendWeight[k];
            real += w * r;
            dual += w * d;
        }
        float l = length(real);
        if (l > 0.0) {
            real /= l;
            dual /= l;
        }
        vec3 t = 2.0 * (real.w * dual.xyz - dual.w * real.xyz + cross(real.xyz, dual.xyz));
        position = Rotate(real, position) + t;
    }
    vec4 clip = Transform(vec4(position, 1.0), 0);
    vr_Color0 = vec4(1.0);
    vr_Color1 = vec4(1.0);
    vr_T0 = clip;
    return clip;
}
