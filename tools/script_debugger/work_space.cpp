/*
 * Fills the function tree and the class tree from the debug records and takes the user from a tree
 * item to its source line. Build sorts the records into folders made from their file paths, with
 * methods below their class. The link between a tree item and its source is an SItemData, owned by
 * m_items and stored in the item as a raw pointer, so the items must be deleted before m_items is
 * cleared. The message handlers first find out which tree sent the message, then read that data to
 * jump to the source or to offer opening it.
 */
#include "tools/script_debugger/work_space.h"

#include <cstring>

#include "foundation/text/path_functions.h"
#include "foundation/text/sjis_literal.h"
#include "platform/window/window.h"
#include "tools/script_debugger/shared_state.h"
#include "tools/script_debugger/source_wnd.h"
#include "tools/script_debugger/window_ids.h"

namespace dpanalysis {
namespace {

namespace pw = platform::window;

// The first '@' outside double-byte characters; npos for none.
std::size_t FindAt(const std::string& name) {
    // The second byte of a Shift-JIS character can itself be 0x40, the code of '@', as in 0x83
    // 0x40. A lead byte therefore skips the byte after it; one at the very end simply ends the
    // loop.
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (common::IsLeadByte(static_cast<unsigned char>(name[i])))
            ++i;
        else if (name[i] == '@')
            return i;
    }
    return std::string::npos;
}

std::string ReturnPrefix(std::int32_t type, const std::string& structName) {
    switch (type) {
        case 0: return "void ";
        case 10: return "int ";
        case 11: return "float ";
        case 12: return "string ";
        case 13: return structName + " ";
        case 18: return "ref int ";
        case 19: return "ref float ";
        case 20: return "ref string ";
        case 21: return "ref " + structName + " ";
        case 47: return "bool ";
        case 51: return "ref bool ";
        default: return "";
    }
}

std::string ArgumentType(const SArgumentInfo& argument) {
    const std::string& name = argument.structName;
    std::string text;
    // Set for the types whose rank may be added to the text below.
    bool array = false;
    switch (argument.type) {
        case 10: text = "int"; break;
        case 11: text = "float"; break;
        case 12: text = "string"; break;
        case 13: text = name; break;
        case 14: text = "array@int", array = true; break;
        case 15: text = "array@float", array = true; break;
        case 16: text = "array@string", array = true; break;
        case 17: text = "array@" + name, array = true; break;
        case 18: text = "ref int"; break;
        case 19: text = "ref float"; break;
        case 20: text = "ref string"; break;
        case 21: text = "ref " + name; break;
        case 22: text = "ref array@int", array = true; break;
        case 23: text = "ref array@float", array = true; break;
        case 24: text = "ref array@string", array = true; break;
        case 25: text = "ref array@" + name, array = true; break;
        case 27: text = name; break;
        case 30: text = "array@" + name, array = true; break;
        case 31: text = "ref " + name; break;
        case 32: text = "ref array@" + name, array = true; break;
        case 47: text = "bool"; break;
        case 50: text = "array@bool", array = true; break;
        case 51: text = "ref bool"; break;
        case 52: text = "ref array@bool", array = true; break;
        case 63: text = name; break;
        case 66: text = "array@" + name; break;
        case 67: text = "ref " + name; break;
        case 68: text = "ref array@" + name; break;
        default: text = "???"; break;
    }
    // A single dimension goes unmentioned: type 14 gives "array@int" for rank 1 and "array@int@2"
    // for rank 2.
    if (array && argument.rank > 1)
        text.append(1, '@').append(std::to_string(argument.rank));
    return text;
}

}  // namespace

// Both results hold the name and the argument list; withType puts the return type in front. A
// function with a hash mark gets "#" and no return type, and its name is not split at '@'.
void CWorkSpace::FunctionLabel(const SFunctionInfo& record, std::string& label, std::string& withType) {
    std::string prefix;
    if (record.hashMark != 0) {
        label = "#" + record.name;
    } else {
        prefix = ReturnPrefix(record.returnType, record.returnStructName);
        const std::size_t at = FindAt(record.name);
        if (at == std::string::npos) {
            label = record.name;
        } else {
            // The part before '@' is the class: "Foo@0" becomes "Foo", "Foo@1" becomes "~Foo" and
            // "Foo@Bar" becomes "Bar".
            const std::string before = record.name.substr(0, at);
            // For a name that ends in '@' this is '\0', and the last branch then takes an empty
            // rest, which substr allows at exactly the string's length.
            const char next = at + 1 < record.name.size() ? record.name[at + 1] : '\0';
            if (next == '0')
                label = before;
            else if (next == '1')
                label = "~" + before;
            else
                label = record.name.substr(at + 1);
        }
    }
    label += "(";
    for (std::size_t i = 0; i < record.arguments.size(); ++i) {
        if (i > 0)
            label += ", ";
        label += ArgumentType(record.arguments[i]) + " " + record.arguments[i].name;
    }
    label += ")";
    withType = prefix + label;
}

// The data is allocated on its own because the tree keeps its address. Held by value in m_items,
// it would move when the vector grows and leave the older items with dangling pointers.
TreeItem CWorkSpace::Insert(CTreeView& tree, TreeItem parent, const std::string& text, int image, SItemData data) {
    m_items.push_back(std::make_unique<SItemData>(std::move(data)));
    return tree.InsertItem(parent, text, image, reinterpret_cast<std::uintptr_t>(m_items.back().get()));
}

// Searches the whole subtree depth first, so a match may lie several levels down. A child is
// tested before its own descendants, the first match wins, and 0 means none.
TreeItem CWorkSpace::FindNode(CTreeView& tree, TreeItem node, const std::string& name) const {
    for (TreeItem child : tree.GetChildren(node)) {
        const SItemData* data = GetData(child, tree);
        // Only folders and classes are nodes; leaves never match.
        if (data && (data->kind == kFolder || data->kind == kClass) && tree.GetText(child) == name)
            return child;
        if (const TreeItem found = FindNode(tree, child, name))
            return found;
    }
    return 0;
}

// Goes down one folder at a time, using up its own copy of the path, until GetFirstDirectory finds
// no more. A path without folders gives 0, the root. With create false, a missing folder also
// gives 0.
TreeItem CWorkSpace::WalkFolders(CTreeView& tree, std::string path, bool create) {
    TreeItem current = 0;
    for (std::string folder = common::GetFirstDirectory(path); !folder.empty();
         folder = common::GetFirstDirectory(path)) {
        TreeItem found = FindNode(tree, current, folder);
        if (found == 0) {
            if (!create)
                return 0;
            found = Insert(tree, current, folder, 5, SItemData{kFolder, folder, folder, 0});
        }
        current = found;
        path = common::RemoveFirstDirectory(path);
    }
    return current;
}

bool CWorkSpace::Build(CTreeView& functions, CTreeView& classes, const std::vector<SFunctionInfo>& functionRecords,
                       const std::vector<SClassInfo>& classRecords) {
    // Makes Build repeatable. It must come before the tree pointers are replaced, as Clear empties
    // the trees they still point to.
    Clear();
    m_functionTree = &functions;
    m_classTree = &classes;
    m_functions = functionRecords;
    m_classes = classRecords;
    functions.m_treeCallback = this;
    classes.m_treeCallback = this;
    for (const SFunctionInfo& record : m_functions) {
        // Names with '@' are methods, which belong in the class tree.
        if (FindAt(record.name) != std::string::npos || record.name == "NULL" || record.name == "0")
            continue;
        // The record's first folder is left out of the tree. SourceOf drops it as well before its
        // lookup.
        const std::string path = common::RemoveFirstDirectory(record.file);
        WalkFolders(functions, path, true);
        const TreeItem target = WalkFolders(functions, path, false);
        std::string label, withType;
        FunctionLabel(record, label, withType);
        Insert(functions, target, label, record.hashMark != 0 ? 7 : 6,
               SItemData{kFunction, record.name, record.file, record.line});
    }
    // One pass after all insertions, so the records may come in any order.
    Sort(functions, 0);
    for (const SClassInfo& record : m_classes) {
        const std::string path = common::RemoveFirstDirectory(record.file);
        WalkFolders(classes, path, true);
        const TreeItem target = WalkFolders(classes, path, false);
        Insert(classes, target, record.name, 0, SItemData{kClass, record.name, record.file, record.line});
        for (const SFunctionInfo& method : record.methods) {
            std::string label, withType;
            FunctionLabel(method, label, withType);
            std::int32_t kind = kFunction;
            int image = 6;
            // The kind is read from the finished label: in class Foo, "Foo(...)" is taken as the
            // constructor and "~Foo(...)" as the destructor. It chooses the icon and, in Sort, the
            // place among the siblings.
            if (label.compare(0, record.name.size(), record.name) == 0)
                kind = kConstructor, image = 3;
            else if (!label.empty() && label[0] == '~')
                kind = kDestructor, image = 4;
            const TreeItem owner = FindNode(classes, target, record.name);
            if (owner == 0)
                continue;
            // A method's data carries the label as its name, so methods are sorted by what the
            // tree shows. A plain function keeps its record name.
            Insert(classes, owner, label, image, SItemData{kind, label, method.file, method.line});
        }
    }
    Sort(classes, 0);
    return true;
}

// Orders every level below the node, the deepest first. The kind decides before the name, which
// keeps folders, classes and functions in separate groups.
void CWorkSpace::Sort(CTreeView& tree, TreeItem node) {
    for (TreeItem child : tree.GetChildren(node))
        Sort(tree, child);
    tree.SortChildren(node, [](std::uintptr_t a, std::uintptr_t b) {
        const auto* left = reinterpret_cast<const SItemData*>(a);
        const auto* right = reinterpret_cast<const SItemData*>(b);
        // An item without data comes before one with data, and two without count as equal, as a
        // sort predicate requires.
        if (!left || !right)
            return !left && right;
        if (left->kind != right->kind)
            return left->kind < right->kind;
        // Bytes compared as unsigned values, a prefix first.
        return std::lexicographical_compare(
            left->name.begin(), left->name.end(), right->name.begin(), right->name.end(),
            [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
    });
}

// The trees go first because their items point into m_items. Before the first Build both tree
// pointers are null and are skipped.
void CWorkSpace::Clear() {
    for (CTreeView* tree : {m_functionTree, m_classTree})
        if (tree)
            tree->DeleteAll();
    m_items.clear();
}

const CWorkSpace::SItemData* CWorkSpace::GetData(TreeItem item, const CTreeView& tree) const {
    return item == 0 ? nullptr : reinterpret_cast<const SItemData*>(tree.GetParam(item));
}

// Both trees share this callback, so the window handle is what tells them apart. Null means the
// message came from neither, or that Build has not run.
CTreeView* CWorkSpace::TreeOf(WindowHandle window) const {
    for (CTreeView* tree : {m_functionTree, m_classTree})
        if (tree && tree->GetHandle() == window)
            return tree;
    return nullptr;
}

// A negative result means that no source matches; the callers test for it.
std::int32_t CWorkSpace::SourceOf(const SItemData& data) const {
    return FindSourceIndex(common::RemoveFirstDirectory(data.file));
}

bool CWorkSpace::OnCommand(WindowHandle, WParam, LParam) {
    return true;
}

bool CWorkSpace::OnActivateItem(WindowHandle window, WParam, LParam) {
    CTreeView* tree = TreeOf(window);
    const SItemData* data = tree ? GetData(tree->GetCaret(), *tree) : nullptr;
    if (!data)
        return false;
    // Folders get this far too, with their own name in the file field. The negative index is what
    // turns away an item that has no source.
    const std::int32_t source = SourceOf(*data);
    if (source < 0 || !m_source)
        return false;
    m_source->ShowLocation(data->line, source);
    return true;
}

bool CWorkSpace::OnDestroy(WindowHandle window, WParam, LParam) {
    // m_items is left alone here, since it also holds the data that the class tree's items point
    // to.
    if (CTreeView* tree = TreeOf(window); tree && tree == m_functionTree)
        tree->DeleteAll();
    return true;
}

bool CWorkSpace::OnContextMenu(WindowHandle window, WParam, LParam second) {
    CTreeView* tree = TreeOf(window);
    if (!tree)
        return false;
    // The message gives screen coordinates, while HitTest wants them relative to the tree.
    pw::Point point{pw::PointX(second), pw::PointY(second)};
    pw::ScreenToClient(window, point);
    const TreeItem item = tree->HitTest(point.x, point.y);
    if (item == 0)
        return false;
    // A right click does not move the selection by itself; this makes the highlighted item the one
    // the menu is about.
    tree->Select(item);
    const SItemData* data = GetData(item, *tree);
    // Missing data also gives -1, so data is not null once the test below has passed.
    const std::int32_t source = data ? SourceOf(*data) : -1;
    if (source < 0)
        return false;
    CSharedState& state = SharedState();
    // Stored before the menu opens, because the command carries just an id and cannot say which
    // file and line were meant.
    state.m_openRequestFile = source;
    state.m_openRequestLine = data->line;
    pw::MenuHandle menu = pw::CreatePopupMenu();
    pw::AppendMenuItem(menu, pw::menuflag::kString, kCommandOpenInIDE, common::SJ("ｿｰｽﾌｧｲﾙを開く(&F)"));
    const pw::Point cursor = pw::GetCursorPos();
    // Container, tab window, outer splitter, main window.
    const WindowHandle owner = pw::GetParent(pw::GetParent(pw::GetParent(pw::GetParent(window))));
    // The menu goes to the main window since that is where kCommandOpenInIDE is handled. The popup
    // belongs to no menu bar, so it has to be destroyed here.
    pw::TrackPopupMenu(menu, owner, cursor.x, cursor.y);
    pw::DestroyMenu(menu);
    return false;
}

}  // namespace dpanalysis
