// Pixel programs of the sprite renderer, keys 0 to 127. The packing step puts
// "#version" and the key's flags in front of this text: DRAW_TYPE (0 normal,
// 1 additive, 2 multiply, 3 screen) and TRANSLUCENT, TEXTURE_ALPHA, ADDED,
// TINTED, CLIPPED (0 or 1).
// pc[0] to pc[3] are constant registers c0 to c3 of the pixel stage: c0 the
// multiply colour, c1 the add colour, c2 the clip rectangle (left, top, right,
// bottom), c3 (1 / clip texture width, 1 / clip texture height). s0 is the
// sprite's texture, s1 the alpha clipper's.
uniform vec4 pc[4];
uniform sampler2D s0;
uniform sampler2D s1;

in vec4 t0;

layout(location = 0) out vec4 o_colour;

void main() {
#if CLIPPED
    // Screen position as the pixel's integer position, top row first; the
    // device renders top row first, so this is gl_FragCoord less the centre.
    vec2 screen = gl_FragCoord.xy - 0.5;
    if (screen.x < pc[2].x || screen.x >= pc[2].z || screen.y < pc[2].y || screen.y >= pc[2].w)
        discard;
    float clipper = texture(s1, (screen - pc[2].xy) * pc[3].xy).a;
#endif
    vec4 texel = texture(s0, t0.xy);
    vec3 colour = texel.rgb;
#if TINTED
    colour *= pc[0].rgb;
#endif
#if ADDED
    colour += pc[1].rgb;
#endif
#if TEXTURE_ALPHA || !(TRANSLUCENT || CLIPPED)
    float alpha = texel.a;
#else
    float alpha = 1.0;
#endif
#if TRANSLUCENT
    alpha *= pc[0].a;
#endif
#if CLIPPED
    alpha *= clipper;
#endif
#if TRANSLUCENT || TEXTURE_ALPHA
#if DRAW_TYPE == 2
    // Multiply: fade towards white, which multiplies nothing.
    colour = alpha * (colour - 1.0) + 1.0;
#elif DRAW_TYPE == 3
    // Screen: fade towards black, which screens nothing.
    colour *= alpha;
#endif
#endif
    o_colour = vec4(colour, alpha);
}
