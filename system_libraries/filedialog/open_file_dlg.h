#pragma once

#include "system_libraries/filedialog/file_dlg.h"

namespace filedialog {

// The open-file dialog: only an existing file is accepted.
class COpenFileDlg : public CFileDlg {
public:
    COpenFileDlg() : CFileDlg(false) {}
    ~COpenFileDlg() override = default;
};

}  // namespace filedialog
