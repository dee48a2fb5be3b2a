// The material pixel program. The key's prelude (const int options) comes
// first; the device adds the inputs, vr_c, the samplers and main. What the
// vertex program hands over is listed in material_vs.glsl.
//
// Registers: c0 direction towards the light, c1 light colour, c2 sky and
// c3 ground ambient, c4 (direct scale, ambient scale, -, wrap), c6 (eye,
// far), c7 (texture factors of the first UV set, of the third), c8
// (parallax scale, relief scale, grayscale), c9 (shadow strength), c10
// (specular colour, power / 32), c11 (soft fog edge distance, its inverse),
// c12 edge colour. c4.z and c5 are uploaded but not read.
// Stages: 0 base (or environment), 1 light map, 2 normal map (alpha:
// height), 3 and 4 lapping, 5 shadow moments, 6 screen depth, 7 specular
// table.

vec3 SafeNormalize(vec3 v) {
    float l = length(v);
    return l > 0.0 ? v / l : v;
}

// Variance shadow test: 1 lit, towards 1 - c9.x in shadow. The map knows
// nothing outside its square, and its cleared texels say "nothing nearer
// than depth 1": a point off the square is lit, and a point beyond depth 1
// (further along the light than the fit's far end) is tested as at depth 1,
// so it is shadowed under a caster and lit where the map is clear.
float ShadowFactor() {
    if (nShadowMode != 1 || vr_T6.w == 0.0)
        return 1.0;
    vec2 uv = vr_T6.xy / vr_T6.w;
    if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0)
        return 1.0;
    float depth = min(vr_T6.z / vr_T6.w, 1.0);
    vec2 moments = texture(vr_s5, uv).rg;
    float variance = max(moments.y - moments.x * moments.x, 1e-5);
    float excess = depth - moments.x;
    float lit = depth <= moments.x ? 1.0 : variance / (variance + excess * excess);
    return 1.0 - vr_c[9].x * (1.0 - lit);
}

vec4 PixelMain() {
    vec3 N = SafeNormalize(vr_T2.xyz);
    vec3 V = SafeNormalize(vr_c[6].xyz - vr_T4.xyz);
    vec2 uv = vr_T0.xy * vr_c[7].xy + vr_T0.zw;
    vec2 lapUV = vr_T1.zw * vr_c[7].zw;

    if (nBumpMode > 0) {
        vec3 T = SafeNormalize(vr_T3.xyz);
        vec3 B = cross(N, T);
        vec3 Vt = vec3(dot(V, T), dot(V, B), dot(V, N));
        vec2 dx = dFdx(uv), dy = dFdy(uv);
        if (nBumpMode == 2) {
            // Parallax: high texels (alpha 1) move towards the eye.
            uv += Vt.xy * (vr_c[8].x * texture(vr_s2, uv).a);
        } else if (nBumpMode == 3) {
            // Relief: march the view ray into the height field (depth 1 -
            // alpha) in 16 steps, then halve the last interval 4 times.
            vec2 dir = -Vt.xy / max(Vt.z, 0.05) * vr_c[8].y;
            float lo = 0.0, hi = 1.0;
            for (int i = 1; i <= 16; ++i) {
                float depth = float(i) / 16.0;
                if (depth >= 1.0 - textureGrad(vr_s2, uv + dir * depth, dx, dy).a) {
                    hi = depth;
                    lo = depth - 1.0 / 16.0;
                    break;
                }
            }
            for (int i = 0; i < 4; ++i) {
                float mid = (lo + hi) * 0.5;
                if (mid >= 1.0 - textureGrad(vr_s2, uv + dir * mid, dx, dy).a)
                    hi = mid;
                else
                    lo = mid;
            }
            uv += dir * hi;
        }
        vec3 tn = textureGrad(vr_s2, uv, dx, dy).rgb * 2.0 - 1.0;
        if (TextureLapping == 2 || TextureLapping == 3)
            tn = mix(tn, texture(vr_s4, lapUV).rgb * 2.0 - 1.0, vr_Color1.a);
        N = SafeNormalize(T * tn.x + B * tn.y + N * tn.z);
    }

    if (nZ == 1)
        return vec4(vr_c[6].w != 0.0 ? vr_T4.w / vr_c[6].w : 0.0, 0.0, 0.0, 1.0);
    if (nDebug == 1)
        return vec4(N * 0.5 + 0.5, 1.0);

    vec4 C = vec4(1.0);
    if (nTexture == 1) {
        C = texture(vr_s0, nEnvMapping == 1 ? vec2(vr_T2.w, vr_T3.w) : uv);
        if (TextureLapping == 1 || TextureLapping == 2)
            C = mix(C, texture(vr_s3, lapUV), vr_Color1.a);
    }
    C *= vr_Color0;
    if (nLightMap == 1)
        C.rgb *= texture(vr_s1, vr_T1.xy).rgb;

    vec3 rgb = C.rgb;
    if (nLighting == 1) {
        float s = ShadowFactor();
        vec3 L = vr_c[0].xyz;
        float d = clamp((dot(N, L) + vr_c[4].w) / max(1.0 + vr_c[4].w, 1e-6), 0.0, 1.0);
        vec3 ambient = mix(vr_c[3].rgb, vr_c[2].rgb, N.y * 0.5 + 0.5);
        vec3 specular = vec3(0.0);
        if (nSpecularMode == 1) {
            vec3 H = SafeNormalize(L + V);
            float power = texture(vr_s7, vec2(clamp(dot(N, H), 0.0, 1.0), vr_c[10].w)).r;
            specular = vr_c[10].rgb * power * vr_c[1].rgb * s;
        }
        rgb = rgb * (vr_c[1].rgb * d * vr_c[4].x * s + ambient * vr_c[4].y) + specular;
    }
    // x colour A, + colour B, through the fog (E = 1 and no in-scattering
    // without it).
    rgb = rgb * vr_Color1.rgb * vr_T5.a + vr_T5.rgb;

    if (Edge == 1)
        rgb = vr_c[12].rgb;
    if (Grayscale == 1)
        rgb = mix(rgb, vec3(dot(rgb, vec3(0.299, 0.587, 0.114))), vr_c[8].z);

    float alpha = C.a;
#ifdef SOFTFOGEDGE
    // Fades where the surface comes near what the screen depth holds.
    if (vr_T7.w != 0.0 && vr_c[6].w != 0.0) {
        float scene = texture(vr_s6, vr_T7.xy / vr_T7.w).r;
        float own = vr_T4.w / vr_c[6].w;
        alpha *= clamp((scene - own) * vr_c[6].w * vr_c[11].y, 0.0, 1.0);
    }
#endif
    return vec4(rgb, alpha);
}
