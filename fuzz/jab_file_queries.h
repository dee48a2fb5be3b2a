#pragma once

namespace kolm3vm {
class CJabFile;
}

namespace fuzzsupport {

// Asks a loaded compiled script everything the machine asks of it at run time.
void QueryJabFile(kolm3vm::CJabFile& file);

}  // namespace fuzzsupport
