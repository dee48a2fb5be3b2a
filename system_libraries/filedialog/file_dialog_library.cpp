/*
 * Gives scripts the open and the save file dialog. A call goes through the function table to
 * DialogCall, which unpacks the slots, and on to ShowDialog, which fills a dialog owned by the
 * main window and writes the chosen path back. False stands for a missing main system or window,
 * for refused arguments and for a dialog that ends without a choice alike.
 */
#include "system_libraries/filedialog/file_dialog_library.h"

#include <memory>
#include <string>

#include "foundation/app.h"
#include "foundation/text/string_wrapper.h"
#include "foundation/contracts/main_system_interfaces.h"
#include "script_vm/vm_interface.h"
#include "system_libraries/filedialog/open_file_dlg.h"
#include "system_libraries/filedialog/save_file_dlg.h"

namespace filedialog {
namespace {

// A null string object and a null buffer both read as empty, so callers need no test of their own.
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
    // Slot 0 works both ways: it brings the proposed name in and takes the chosen path back. An
    // empty value leaves the dialog's name unset; a name the dialog refuses ends the call before
    // anything is shown.
    const std::string proposed = Text(path);
    if (!proposed.empty() && !dialog->SetFileName(proposed))
        return false;
    const std::string caption = Text(title);
    if (!caption.empty())
        dialog->SetTitle(caption);

    const int count = names ? names->GetNumof() : 0;
    // The arrays run in parallel, name i with pattern i, so their lengths must match. A null array
    // counts as 0: two nulls mean no filters, one null beside a filled array is refused.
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
    // Written only after Show succeeded, so a failed call leaves the script's string as it was.
    if (path)
        path->Set(dialog->GetFileName().c_str());
    return true;
}

// Slots: ref string path, string title, string folder, string[] filter
// names, string[] filter patterns.
template <bool Save>
void DialogCall(const kolm3vm::CLibraryCall& call) {
    // Save is a template argument, so each table entry gets a function of its own with the one
    // signature the table takes.
    call.SetBool(
        ShowDialog(Save, call.String(0), call.String(1), call.String(2), call.Array(3), call.Array(4)));
}

constexpr kolm3vm::SLibraryFunction kFunctions[] = {
    {0, "OpenFileDialog", &DialogCall<false>},
    {1, "SaveFileDialog", &DialogCall<true>},
};

}  // namespace

const kolm3vm::CLibraryTable& FunctionTable() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const kolm3vm::CLibraryTable table(kFunctions);
    return table;
}

bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result) {
    return FunctionTable().Dispatch(function, arguments, result);
}

}  // namespace filedialog
