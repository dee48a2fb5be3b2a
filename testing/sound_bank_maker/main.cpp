// sound-bank-maker FOLDER PREFIX: writes the sample game's sound banks.
#include <cstdio>
#include <string>

#include "testing/sample_sound_banks.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: sound-bank-maker FOLDER PREFIX\n");
        return 2;
    }
    std::string error;
    if (!testsupport::WriteSampleSoundBanks(argv[1], argv[2], error)) {
        std::fprintf(stderr, "sound-bank-maker: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
