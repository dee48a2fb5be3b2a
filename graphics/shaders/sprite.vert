// Vertex programs of the sprite renderer, keys 128 to 131. The packing step
// puts "#version", TRANSFORMED and CLIPPED (0 or 1) in front of this text.
// Inputs by usage: POSITION 0 (clip space), TEXCOORD 0 (u, v) and, for
// transformed sprites, the homogeneous w in TEXCOORD 1's first component.
// vc[0] is constant register c0 of the vertex stage: (screen width / 2,
// -screen height / 2, screen width / 2, screen height / 2) for clipped keys.
in vec4 in_POSITION0;
in vec4 in_TEXCOORD0;
in vec4 in_TEXCOORD1;

uniform vec4 vc[1];

out vec4 t0;

void main() {
    vec4 position = in_POSITION0;
#if TRANSFORMED
    position.w = in_TEXCOORD1.x;
#endif
    t0 = vec4(in_TEXCOORD0.xy, 0.0, 0.0);
#if CLIPPED
    // The pixel's screen position in pixels, y growing downwards.
#if TRANSFORMED
    t0.zw = position.xy / position.w * vc[0].xy + vc[0].zw;
#else
    t0.zw = position.xy * vc[0].xy + vc[0].zw;
#endif
#endif
    gl_Position = position;
}
