// Vertex programs of the sprite renderer, keys 128 to 131, as bodies for the
// device's vertex prelude. The packing step puts TRANSFORMED and CLIPPED (0 or
// 1) in front of this text. Inputs by usage: POSITION 0 (clip space),
// TEXCOORD 0 (u, v) and, for transformed sprites, the homogeneous w in the
// first component of TEXCOORD 1. vr_c[0] is constant register c0: (screen
// width / 2, -screen height / 2, screen width / 2, screen height / 2) for the
// clipped keys.
vec4 VertexMain() {
    vec4 position = vr_inPosition;
#if TRANSFORMED
    position.w = vr_inTexCoord1.x;
#endif
    vr_T0 = vec4(vr_inTexCoord0.xy, 0.0, 0.0);
#if CLIPPED
    // The pixel's screen position in pixels, y growing downwards.
#if TRANSFORMED
    vr_T0.zw = position.xy / position.w * vr_c[0].xy + vr_c[0].zw;
#else
    vr_T0.zw = position.xy * vr_c[0].xy + vr_c[0].zw;
#endif
#endif
    return position;
}
