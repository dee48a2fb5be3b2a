/* A patch library for tests without the RunPatch export. */
__attribute__((visibility("default"))) int NotRunPatch(void) {
    return 7;
}
