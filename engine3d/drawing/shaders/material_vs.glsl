// The material vertex program. The key's prelude (const int options) comes
// first; the device adds the inputs, vr_c, the outputs and main.
//
// Registers: c0-c3 world W, c4-c7 W x view, c8-c11 W x view x projection,
// c12-c15 W x shadow texture matrix (columns, one a register), c16 colour A,
// c17 colour B, c18 eye, c19-c24 fog, c25 UV scroll, c26-c29 W x view x
// projection x screen mapping, c30 edge, c32 onwards the bone palette (the
// rotation and the dual part of slot n in c32 + 2n and c33 + 2n).
//
// Outputs (what material_ps.glsl reads):
//   vr_Color0  vertex colour, alpha x colour A alpha
//   vr_Color1  colour A rgb, second vertex colour's alpha (lapping weight)
//   vr_T0      first UV set, UV scroll
//   vr_T1      second UV set, third UV set
//   vr_T2      world normal, environment u
//   vr_T3      world tangent, environment v
//   vr_T4      world position, view z
//   vr_T5      colour B after fog plus the in-scattered light, fog extinction E
//   vr_T6      shadow texture coordinates (projective)
//   vr_T7      screen coordinates of the soft fog edge (projective)

// p x M for the matrix whose columns start at register `base`.
vec4 Transform(vec4 p, int base) {
    return vec4(dot(p, vr_c[base]), dot(p, vr_c[base + 1]), dot(p, vr_c[base + 2]), dot(p, vr_c[base + 3]));
}

vec3 SafeNormalize(vec3 v) {
    float l = length(v);
    return l > 0.0 ? v / l : v;
}

// v rotated by the unit quaternion q (x, y, z, w): q v q*.
vec3 Rotate(vec4 q, vec3 v) {
    return v + 2.0 * cross(q.xyz, cross(q.xyz, v) + q.w * v);
}

vec4 VertexMain() {
    vec3 position = vr_inPosition.xyz;
    vec3 normal = vr_inNormal.xyz;
    vec3 tangent = vr_inTangent.xyz;

    if (nVertexOperation == 1) {
        // Dual-quaternion blend of four palette slots, each entry turned to
        // the first one's side (q and -q are the same rotation), then
        // normalised by the length of the rotation part.
        ivec4 slot = clamp(ivec4(vr_inBlendIndices + 0.5), 0, 111);
        vec4 first = vr_c[32 + 2 * slot.x];
        vec4 real = vec4(0.0);
        vec4 dual = vec4(0.0);
        for (int k = 0; k < 4; ++k) {
            vec4 r = vr_c[32 + 2 * slot[k]];
            vec4 d = vr_c[33 + 2 * slot[k]];
            float w = dot(r, first) < 0.0 ? -vr_inBlendWeight[k] : vr_inBlendWeight[k];
            real += w * r;
            dual += w * d;
        }
        float l = length(real);
        if (l > 0.0) {
            real /= l;
            dual /= l;
        }
        // Translation 2 (dual x real*).
        vec3 t = 2.0 * (real.w * dual.xyz - dual.w * real.xyz + cross(real.xyz, dual.xyz));
        position = Rotate(real, position) + t;
        normal = Rotate(real, normal);
        tangent = Rotate(real, tangent);
    }

    if (Edge == 1) {
        // The outline pass: pushed out along the normal, wider with the
        // distance when c30.z says so.
        float viewZ = Transform(vec4(position, 1.0), 4).z;
        float grow = vr_c[30].y != 0.0 ? vr_c[30].z * viewZ / vr_c[30].y : 0.0;
        position += normal * vr_c[30].x * (1.0 + grow);
    }
    if (SkyDome == 1)
        position += vr_c[18].xyz;  // the dome travels with the eye

    vec4 p = vec4(position, 1.0);
    vec4 world = Transform(p, 0);
    vec4 view = Transform(p, 4);
    vec4 clip = Transform(p, 8);
    if (SkyDome == 1)
        clip.z = clip.w;  // on the far plane
    if (ZOffset == 1)
        clip.z -= 0.0005 * clip.w;

    vec3 worldNormal = SafeNormalize(Transform(vec4(normal, 0.0), 0).xyz);
    vec3 worldTangent = SafeNormalize(Transform(vec4(tangent, 0.0), 0).xyz);
    vec2 environment = vec2(0.0);
    if (nEnvMapping == 1)
        environment = SafeNormalize(Transform(vec4(normal, 0.0), 4).xyz).xy * 0.5 + 0.5;

    vr_Color0 = vec4(vr_inColor0.rgb, vr_inColor0.a * vr_c[16].a);
    vr_Color1 = vec4(vr_c[16].rgb, vr_inColor1.a);
    vec2 scroll = (nTexture == 1 && nEnvMapping == 0) ? vr_c[25].xy : vec2(0.0);
    vr_T0 = vec4(vr_inTexCoord0.xy, scroll);
    vr_T1 = vec4(vr_inTexCoord1.xy, vr_inTexCoord2.xy);
    vr_T2 = vec4(worldNormal, environment.x);
    vr_T3 = vec4(worldTangent, environment.y);
    vr_T4 = vec4(world.xyz, view.z);

    vr_T5 = vec4(vr_c[17].rgb, 1.0);
    if (nFog == 1) {
        // Extinction over the scaled distance and in-scattering of the sun
        // (Rayleigh plus Henyey-Greenstein terms by the view ray's angle to
        // the sun direction c22).
        vec3 ray = world.xyz - vr_c[18].xyz;
        float scaled = length(ray) * vr_c[21].w;
        float E = exp(vr_c[24].y * scaled);
        float mu = dot(SafeNormalize(ray), vr_c[22].xyz);
        float phase = vr_c[23].x * (1.0 + mu * mu) +
                      vr_c[23].w / pow(max(vr_c[23].z + vr_c[23].y * mu, 1e-6), 1.5);
        vec3 inscatter = phase * vr_c[24].x * vr_c[19].rgb * (1.0 - E);
        vr_T5 = vec4(vr_c[17].rgb * E + inscatter * vr_c[20].rgb, E);
    }
    if (nShadowMode == 1)
        vr_T6 = Transform(p, 12);
    if (nSoftFogEdge == 1)
        vr_T7 = Transform(p, 26);
    return clip;
}
