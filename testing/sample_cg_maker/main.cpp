// sample-cg-maker FOLDER PREFIX: writes the sample game's CG archive.
#include <cstdio>
#include <string>

#include "testing/sample_pictures.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: sample-cg-maker FOLDER PREFIX\n");
        return 2;
    }
    std::string error;
    if (!testsupport::WriteSampleCGArchive(argv[1], argv[2], error)) {
        std::fprintf(stderr, "sample-cg-maker: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
