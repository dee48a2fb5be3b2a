#pragma once

class IXXILoader;

namespace fuzzsupport {

// Reads back a loaded table: counts, cells in and just outside it, keys.
void QueryXXITable(IXXILoader& loader);

}  // namespace fuzzsupport
