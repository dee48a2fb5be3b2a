#pragma once

#include "parts/flat/flat_key_data.h"

namespace fileimage {
class CFileImageAnalyser;
}

namespace partsengine {

// A script key: a jump of the playhead or a stop.
class CFlatKeyDataScript : public CFlatKeyData {
public:
    int GetKind() const override { return kKindScript; }

    // The command list: ints up to a 0; 1 takes the next int as the jump
    // target, 2 sets the stop flag, other commands are ignored. False when
    // the list ends before its 0.
    static bool Read(fileimage::CFileImageAnalyser& reader, CFlatKeyDataScript& key);

    int m_jumpTarget = -1;
    int m_stop = 0;
};

}  // namespace partsengine
