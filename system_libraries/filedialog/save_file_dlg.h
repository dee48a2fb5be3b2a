#pragma once

#include "system_libraries/filedialog/file_dlg.h"

namespace filedialog {

// The save-file dialog: asks before replacing an existing file.
class CSaveFileDlg : public CFileDlg {
public:
    CSaveFileDlg() : CFileDlg(true) {}
    ~CSaveFileDlg() override = default;
};

}  // namespace filedialog
