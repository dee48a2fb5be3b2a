// ex-compile SOURCE OUTPUT: compiles an EX source (UTF-8) into a compiled EX
// file; samples/ builds the main EX files of its games with it.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/text/sjis.h"
#include "testing/ex_compiled_writer.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: ex-compile SOURCE OUTPUT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read\n", argv[1]);
        return 1;
    }
    const std::string utf8((std::istreambuf_iterator<char>(in)), {});
    std::string source;
    testsupport::CEXCompiledWriter writer;
    if (!platform::text::TryUtf8ToSjis(utf8, source) || !writer.AddSource(source)) {
        std::fprintf(stderr, "%s: does not compile\n", argv[1]);
        return 1;
    }
    if (!writer.Save(argv[2])) {
        std::fprintf(stderr, "%s: cannot write\n", argv[2]);
        return 1;
    }
    return 0;
}
