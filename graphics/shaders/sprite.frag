// Pixel programs of the sprite renderer, keys 0 to 127, as bodies for the
// device's pixel prelude. The packing step puts the key's flags in front of
// this text: DRAW_TYPE (0 normal, 1 additive, 2 multiply, 3 screen) and
// TRANSLUCENT, TEXTURE_ALPHA, ADDED, TINTED, CLIPPED (0 or 1).
// vr_c[0] to vr_c[3] are constant registers c0 to c3: c0 the multiply colour,
// c1 the add colour, c2 the clip rectangle (left, top, right, bottom), c3
// (1 / clip texture width, 1 / clip texture height). Sampler 0 is the
// sprite's texture, sampler 1 the alpha clipper's.
vec4 PixelMain() {
#if CLIPPED
    // The screen position is the pixel's integer position, top row first.
    vec2 screen = vr_FragCoord().xy - 0.5;
    if (screen.x < vr_c[2].x || screen.x >= vr_c[2].z || screen.y < vr_c[2].y || screen.y >= vr_c[2].w)
        discard;
    float clipper = texture(vr_s1, (screen - vr_c[2].xy) * vr_c[3].xy).a;
#endif
    vec4 texel = texture(vr_s0, vr_T0.xy);
    vec3 colour = texel.rgb;
#if TINTED
    colour *= vr_c[0].rgb;
#endif
#if ADDED
    colour += vr_c[1].rgb;
#endif
#if TEXTURE_ALPHA || !(TRANSLUCENT || CLIPPED)
    float alpha = texel.a;
#else
    float alpha = 1.0;
#endif
#if TRANSLUCENT
    alpha *= vr_c[0].a;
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
    return vec4(colour, alpha);
}
