#include "system_libraries/filedialog/file_dialog_library.h"

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/app.h"
#include "foundation/string_wrapper.h"
#include "main_system/main_system_interfaces.h"
#include "script_vm/vm_interface.h"
#include "system_libraries/filedialog/open_file_dlg.h"
#include "system_libraries/filedialog/save_file_dlg.h"

namespace filedialog {
namespace {

std::string Text(IString* text) {
    return text && text->Get() ? std::string(text->Get()) : std::string();
}

bool ShowDialog(bool save, IString* path, IString* title, IString* folder, IVMArray* names,
                IVMArray* patterns) {
    IMainSystem* mainSystem = mainsystem::GetMainSystem();
    if (!mainSystem)
        return false;
    auto* mainWindow = static_cast<IMainWindow2*>(mainSystem->QueryInterface(mainsystem::kIID_MainWindow2));
    if (!mainWindow)
        return false;
    std::unique_ptr<CFileDlg> dialog;
    if (save)
        dialog = std::make_unique<CSaveFileDlg>();
    else
        dialog = std::make_unique<COpenFileDlg>();
    dialog->SetOwner(mainWindow->GetHWND());

    std::string first = Text(folder);
    if (!first.empty()) {
        if (first.back() == '\\')
            first.pop_back();
        if (!dialog->SetFolder(first))
            return false;
    }
    const std::string proposed = Text(path);
    if (!proposed.empty() && !dialog->SetFileName(proposed))
        return false;
    const std::string caption = Text(title);
    if (!caption.empty())
        dialog->SetTitle(caption);

    const int count = names ? names->GetNumof() : 0;
    if (count != (patterns ? patterns->GetNumof() : 0))
        return false;
    for (int i = 0; i < count; ++i) {
        IString* name = names->GetString(i);
        IString* pattern = patterns->GetString(i);
        if (!name || !pattern)
            return false;
        if (!AddFilter(*dialog, Text(name), Text(pattern)))
            return false;
    }
    if (!dialog->Show())
        return false;
    if (path)
        path->Set(dialog->GetFileName().c_str());
    return true;
}

}  // namespace

bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result) {
    if (function < 0 || function > 1)
        return false;
    const bool ok =
        ShowDialog(function == 1, reinterpret_cast<IString*>(arguments[0]),
                   reinterpret_cast<IString*>(arguments[1]), reinterpret_cast<IString*>(arguments[2]),
                   reinterpret_cast<IVMArray*>(arguments[3]), reinterpret_cast<IVMArray*>(arguments[4]));
    if (result)
        *result = ok ? 1 : 0;
    return true;
}

}  // namespace filedialog
