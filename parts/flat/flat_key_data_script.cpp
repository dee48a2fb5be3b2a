/*
 * Walks a list of ints until a 0 closes it, leaving a jump target and a stop flag in the key.
 */
#include "parts/flat/flat_key_data_script.h"

#include <cstdint>

#include "foundation/files/file_image_analyser.h"

namespace partsengine {

bool CFlatKeyDataScript::Read(fileimage::CFileImageAnalyser& reader, CFlatKeyDataScript& key) {
    key.m_jumpTarget = -1;
    key.m_stop = 0;
    for (;;) {
        std::int32_t command = 0;
        if (!reader.ReadInt(command))
            return false;
        if (command == 0)
            return true;
        if (command == 1) {
            std::int32_t target = 0;
            if (!reader.ReadInt(target))
                return false;
            // The last jump wins: 1 5 1 9 0 leaves 9.
            key.m_jumpTarget = target;
        } else if (command == 2) {
            key.m_stop = 1;
        }
    }
}

}  // namespace partsengine
