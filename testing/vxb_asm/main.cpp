// vxb-asm SOURCE OUTPUT: assembles a test-script source into a compiled script.

#include <cstdio>
#include <string>

#include "testing/vxb_assembler.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vxb-asm SOURCE OUTPUT\n");
        return 2;
    }
    std::string error;
    if (!testsupport::AssembleFile(argv[1], argv[2], error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    return 0;
}
