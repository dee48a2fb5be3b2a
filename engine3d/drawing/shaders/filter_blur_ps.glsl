// One direction of the separable blur. The text of each program of the
// family starts with kTaps (k) and kGaussian. Taps c0..c(k-1) are (offset
// in texture units, 0 or its vertical twin, weight, 0) on stage 0; a weight
// of 0 counts as 1 (the plain taps). The gaussian form also weighs tap i by
// the binomial C(k - 1, i) (1, 4, 6, 4, 1 for k = 5). The weights are
// normalised by their sum; all four channels are filtered.

float TapWeight(int i) {
    float w = vr_c[i].z == 0.0 ? 1.0 : vr_c[i].z;
    if (kGaussian == 1) {
        float b = 1.0;
        for (int j = 0; j < i; ++j)
            b = b * float(kTaps - 1 - j) / float(j + 1);
        w *= b;
    }
    return w;
}

vec4 PixelMain() {
    vec4 sum = vec4(0.0);
    float total = 0.0;
    for (int i = 0; i < kTaps; ++i) {
        float w = TapWeight(i);
        sum += texture(vr_s0, vr_T0.xy + vr_c[i].xy) * w;
        total += w;
    }
    return sum / total;
}
