/*
 * Reads a table back through its loader while fuzzing; the results go nowhere but a volatile sink,
 * which keeps the compiler from removing the reads.
 */
#include "fuzz/xxi_queries.h"

#include <algorithm>
#include <cstring>

#include "data_files/xxi/xxi_loader_interface.h"

namespace fuzzsupport {

void QueryXXITable(IXXILoader& loader) {
    volatile std::size_t sink = 0;
    loader.GetVersion();
    // Declared counts may exceed the rows held; the cells answer either way.
    const int rows = std::min(loader.GetNumofLink(), 256);
    const int dwords = std::min(loader.GetNumofDWORD(), 64);
    const int strings = std::min(loader.GetNumofString(), 64);
    // With 3 rows this runs from -1 to 3, one step outside at both ends; a count above 256 is cut
    // short.
    for (int row = -1; row <= rows; ++row) {
        for (int column = -1; column <= dwords; ++column)
            sink = sink + loader.GetDWORD(row, column);
        for (int column = -1; column <= strings; ++column) {
            if (const char* text = loader.GetString(row, column)) {
                // strlen reads up to the terminator, so the whole string is touched, not just its
                // pointer.
                sink = sink + std::strlen(text);
                loader.Find(text);
            }
        }
    }
    loader.Find("");
    loader.Find(nullptr);
    loader.Reserved(0);
}

}  // namespace fuzzsupport
