// The store's queries: by handle, by array index, by table cell and by tree path.
#include "data_files/ex/define_data_factory.h"
#include "data_files/exstore/ex_file.h"
#include "foundation/text/path_functions.h"

namespace exfile {

namespace {

// The text of an argument; false for a missing object.
bool TextOf(IString* text, std::string& out) {
    if (!text)
        return false;
    // A null text inside an existing object counts as empty and still succeeds; only a missing
    // object makes the query fail.
    const char* bytes = text->Get();
    out = bytes ? bytes : "";
    return true;
}

// The type must match exactly and nothing is converted: a float 1.5 asked for as an int gives 0,
// not 1.
int IntOf(const CDefineData* data) {
    return data && data->Type() == CDefineData::kInt ? data->GetInt() : 0;
}

// An int is not widened either: a stored int 3 read as a float gives 0.0.
float FloatOf(const CDefineData* data) {
    return data && data->Type() == CDefineData::kFloat ? data->GetFloat() : 0.0f;
}

// On a missing value or another type the caller's string keeps its old text, so a default set
// beforehand survives.
void StringOf(const CDefineData* data, IString* out) {
    if (data && out && data->Type() == CDefineData::kString)
        out->Set(data->GetString().c_str());
}

// 0 can stand for a miss because handles start at 1.
int HandleOf(const CDefineData* data) {
    return data ? data->Handle() : 0;
}

int TypeOf(const CDefineData* data) {
    return data ? data->Type() : 0;
}

}  // namespace

// Copies the text byte by byte and leaves out bare quotes, so a"b.c"d becomes ab.cd. GetIndex uses
// it on whole names and SplitTreePath on each segment.
std::string CEXFile::RemoveQuotes(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A Shift-JIS trail byte can have the value of a backslash, so a two-byte character must
        // be taken whole; otherwise its second half would be read as an escape and protect a quote
        // that follows.
        const bool pair = common::IsLeadByte(static_cast<unsigned char>(c)) || c == '\\';
        // A lead byte or backslash at the very end has no partner and is copied alone by the
        // branch below.
        if (pair && i + 1 < text.size()) {
            out += c;
            out += text[++i];
        } else if (c != '"') {
            out += c;
        }
    }
    return out;
}

// Scans once, with the quoted flag deciding whether a period splits. The path a."b.c".d gives a,
// b.c and d; a..b gives an empty middle segment, and an empty path gives no segments.
std::vector<std::string> CEXFile::SplitTreePath(const std::string& path) {
    std::vector<std::string> segments;
    std::string current;
    bool quoted = false;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        // Tested before the quote state, because a trail byte equal to a backslash would otherwise
        // count as an escape inside quotes and swallow the closing quote.
        if (common::IsLeadByte(static_cast<unsigned char>(c)) && i + 1 < path.size()) {
            current += c;
            current += path[++i];
        } else if (quoted) {
            current += c;
            // Inside quotes a backslash takes the next byte with it, so an escaped quote does not
            // end the quoted part.
            if (c == '\\' && i + 1 < path.size()) {
                current += path[++i];
            } else if (c == '"') {
                quoted = false;
            }
        } else if (c == '"') {
            // The quote stays in the segment for now; RemoveQuotes takes it out once the splitting
            // is done.
            current += c;
            quoted = true;
        } else if (c == '.') {
            segments.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // A period at the end adds no empty segment, so a.b. names the same node as a.b does.
    if (!current.empty())
        segments.push_back(current);
    // Quotes go last, since they are what tells a period inside a name from a separator during the
    // scan.
    for (std::string& segment : segments)
        segment = RemoveQuotes(segment);
    return segments;
}

// Handle queries and name lookups all reach their value through here, and callers must test the
// result for null.
CDefineData* CEXFile::Find(int handle) const {
    return m_list.Factory().Get(handle);
}

CDefineData* CEXFile::FindOfType(int handle, int type) const {
    CDefineData* data = Find(handle);
    return data && data->Type() == type ? data : nullptr;
}

// Valid indexes run from 0 to the element count less one; a handle that is not an array fails the
// same way as a bad index.
CDefineData* CEXFile::FindElement(int handle, int index) const {
    const CDefineData* array = FindOfType(handle, CDefineData::kArray);
    if (!array || index < 0 || static_cast<std::size_t>(index) >= array->Elements().size())
        return nullptr;
    return array->Elements()[index];
}

CDefineData* CEXFile::FindCell(int handle, int row, int column) const {
    const CDefineData* table = FindOfType(handle, CDefineData::kTable);
    if (!table || row < 0 || static_cast<std::size_t>(row) >= table->Rows().size())
        return nullptr;
    // The column is checked against the cells of this very row, so rows of different lengths stay
    // within their own bounds.
    const CDefineData::Row& cells = table->Rows()[row];
    if (column < 0 || static_cast<std::size_t>(column) >= cells.size())
        return nullptr;
    return cells[column];
}

// Searches the key and the column name separately, then lets FindCell join them. A search that
// misses with -1 fails the range test there, so no extra check is needed here.
CDefineData* CEXFile::FindCellByIntKey(int handle, int key, IString* column) const {
    const CDefineData* table = FindOfType(handle, CDefineData::kTable);
    std::string name;
    if (!table || !TextOf(column, name))
        return nullptr;
    return FindCell(handle, table->FindRowByIntKey(key), table->FindColumnByName(name));
}

// Both texts must be present; a null key fails the query even when the column exists.
CDefineData* CEXFile::FindCellByStringKey(int handle, IString* key, IString* column) const {
    const CDefineData* table = FindOfType(handle, CDefineData::kTable);
    std::string keyText;
    std::string name;
    if (!table || !TextOf(key, keyText) || !TextOf(column, name))
        return nullptr;
    return FindCell(handle, table->FindRowByStringKey(keyText), table->FindColumnByName(name));
}

// Only the column is searched; the row number goes on unchecked, because FindCell tests it.
CDefineData* CEXFile::FindCellByColumnName(int handle, int row, IString* column) const {
    const CDefineData* table = FindOfType(handle, CDefineData::kTable);
    std::string name;
    if (!table || !TextOf(column, name))
        return nullptr;
    return FindCell(handle, row, table->FindColumnByName(name));
}

// The whole text is one name: quotes are removed, but periods do not split it as they do in a tree
// path.
int CEXFile::GetIndex(IString* name) {
    std::string text;
    if (!TextOf(name, text))
        return 0;
    const int handle = m_list.Factory().Lookup(RemoveQuotes(text));
    // The looked-up handle is returned only if it leads to a value, so a nonzero answer can be
    // used at once in the other queries.
    return Find(handle) ? handle : 0;
}

// The handle of an element works like any other, so nested data is reached by feeding the answer
// into the next call.
int CEXFile::GetArrayElementIndex(int handle, int index) {
    return HandleOf(FindElement(handle, index));
}
int CEXFile::GetTableCellIndex(int handle, int row, int column) {
    return HandleOf(FindCell(handle, row, column));
}
int CEXFile::GetTableCellIndexByIntKey(int handle, int key, IString* column) {
    return HandleOf(FindCellByIntKey(handle, key, column));
}
int CEXFile::GetTableCellIndexByStringKey(int handle, IString* key, IString* column) {
    return HandleOf(FindCellByStringKey(handle, key, column));
}
int CEXFile::GetTableCellIndexByColumnName(int handle, int row, IString* column) {
    return HandleOf(FindCellByColumnName(handle, row, column));
}

int CEXFile::GetTableRowNumof(int handle) {
    const CDefineData* table = FindOfType(handle, CDefineData::kTable);
    return table ? static_cast<int>(table->Rows().size()) : 0;
}

// Counts elements for an array but columns for a table, taken from its first row: a table of 4
// rows with 3 cells in the first gives 3, while GetTableRowNumof gives 4. Other types, trees
// included, give 0.
int CEXFile::GetNumof(int handle) {
    const CDefineData* data = Find(handle);
    if (!data)
        return 0;
    if (data->Type() == CDefineData::kTable)
        return data->Rows().empty() ? 0 : static_cast<int>(data->Rows()[0].size());
    if (data->Type() == CDefineData::kArray)
        return static_cast<int>(data->Elements().size());
    return 0;
}

int CEXFile::GetType(int handle) {
    return TypeOf(Find(handle));
}
int CEXFile::GetArrayElementType(int handle, int index) {
    return TypeOf(FindElement(handle, index));
}
int CEXFile::GetTableCellType(int handle, int row, int column) {
    return TypeOf(FindCell(handle, row, column));
}
int CEXFile::GetTableCellTypeByIntKey(int handle, int key, IString* column) {
    return TypeOf(FindCellByIntKey(handle, key, column));
}
int CEXFile::GetTableCellTypeByStringKey(int handle, IString* key, IString* column) {
    return TypeOf(FindCellByStringKey(handle, key, column));
}
int CEXFile::GetTableCellTypeByColumnName(int handle, int row, IString* column) {
    return TypeOf(FindCellByColumnName(handle, row, column));
}

// Tests only that a value exists; a typed getter can still answer 0 for a valid handle whose type
// differs.
bool CEXFile::IsValid(int handle) {
    return Find(handle) != nullptr;
}
bool CEXFile::IsValidArrayIndex(int handle, int index) {
    return FindElement(handle, index) != nullptr;
}
bool CEXFile::IsValidTableCell(int handle, int row, int column) {
    return FindCell(handle, row, column) != nullptr;
}
bool CEXFile::IsValidTableCellByIntKey(int handle, int key, IString* column) {
    return FindCellByIntKey(handle, key, column) != nullptr;
}
bool CEXFile::IsValidTableCellByStringKey(int handle, IString* key, IString* column) {
    return FindCellByStringKey(handle, key, column) != nullptr;
}
bool CEXFile::IsValidTableCellByColumnName(int handle, int row, IString* column) {
    return FindCellByColumnName(handle, row, column) != nullptr;
}

int CEXFile::GetInt(int handle) {
    return IntOf(Find(handle));
}
float CEXFile::GetFloat(int handle) {
    return FloatOf(Find(handle));
}
void CEXFile::GetString(int handle, IString* out) {
    StringOf(Find(handle), out);
}

int CEXFile::GetArrayInt(int handle, int index) {
    return IntOf(FindElement(handle, index));
}
float CEXFile::GetArrayFloat(int handle, int index) {
    return FloatOf(FindElement(handle, index));
}
void CEXFile::GetArrayString(int handle, int index, IString* out) {
    StringOf(FindElement(handle, index), out);
}

int CEXFile::FindTableRowByIntKey(int handle, int key) {
    const CDefineData* table = FindOfType(handle, CDefineData::kTable);
    return table ? table->FindRowByIntKey(key) : -1;
}

// The table and the key text are both needed before the search, so a null key gives -1 just as a
// wrong handle does.
int CEXFile::FindTableRowByStringKey(int handle, IString* key) {
    const CDefineData* table = FindOfType(handle, CDefineData::kTable);
    std::string text;
    if (!table || !TextOf(key, text))
        return -1;
    return table->FindRowByStringKey(text);
}

// A 0 may be a stored 0, a cell of another type or a missing cell; GetTableCellType tells these
// apart.
int CEXFile::GetTableInt(int handle, int row, int column) {
    return IntOf(FindCell(handle, row, column));
}
float CEXFile::GetTableFloat(int handle, int row, int column) {
    return FloatOf(FindCell(handle, row, column));
}
void CEXFile::GetTableString(int handle, int row, int column, IString* out) {
    StringOf(FindCell(handle, row, column), out);
}
int CEXFile::GetTableIntByIntKey(int handle, int key, IString* column) {
    return IntOf(FindCellByIntKey(handle, key, column));
}
float CEXFile::GetTableFloatByIntKey(int handle, int key, IString* column) {
    return FloatOf(FindCellByIntKey(handle, key, column));
}
void CEXFile::GetTableStringByIntKey(int handle, int key, IString* column, IString* out) {
    StringOf(FindCellByIntKey(handle, key, column), out);
}
int CEXFile::GetTableIntByStringKey(int handle, IString* key, IString* column) {
    return IntOf(FindCellByStringKey(handle, key, column));
}
float CEXFile::GetTableFloatByStringKey(int handle, IString* key, IString* column) {
    return FloatOf(FindCellByStringKey(handle, key, column));
}
void CEXFile::GetTableStringByStringKey(int handle, IString* key, IString* column, IString* out) {
    StringOf(FindCellByStringKey(handle, key, column), out);
}
int CEXFile::GetTableIntByColumnName(int handle, int row, IString* column) {
    return IntOf(FindCellByColumnName(handle, row, column));
}
float CEXFile::GetTableFloatByColumnName(int handle, int row, IString* column) {
    return FloatOf(FindCellByColumnName(handle, row, column));
}
void CEXFile::GetTableStringByColumnName(int handle, int row, IString* column, IString* out) {
    StringOf(FindCellByColumnName(handle, row, column), out);
}

// Looks up the first segment as a value name, which must be a tree, then goes down one child level
// for each further segment. The path world.town.inn finds the tree world, its child town and that
// child's inn; world alone gives the root.
const CTree* CEXFile::FindTreeNode(IString* path) const {
    std::string text;
    if (!TextOf(path, text))
        return nullptr;
    const std::vector<std::string> segments = SplitTreePath(text);
    if (segments.empty())
        return nullptr;
    const CDefineData* tree = FindOfType(m_list.Factory().Lookup(segments[0]), CDefineData::kTree);
    const CTree* node = tree ? tree->Tree() : nullptr;
    for (std::size_t i = 1; node && i < segments.size(); ++i) {
        const CTree* next = nullptr;
        for (const auto& child : node->Children()) {
            // Names are compared exactly, and of several children with the same name the first one
            // wins.
            if (child->GetName() == segments[i]) {
                next = child.get();
                break;
            }
        }
        // With no match this becomes null and ends the loop, so a path with one wrong segment
        // names nothing rather than the last node reached.
        node = next;
    }
    return node;
}

int CEXFile::CountChildren(const CTree& node, bool leaves) {
    int count = 0;
    for (const auto& child : node.Children()) {
        if (child->IsLeaf() == leaves)
            ++count;
    }
    return count;
}

// Counts down through the children of the wanted kind only. For the order branch, leaf, branch,
// leaf and index 1 among leaves, the first leaf lowers index to 0 and the second is returned.
const CTree* CEXFile::NthChild(const CTree& node, bool leaves, int index) {
    if (index < 0)
        return nullptr;
    for (const auto& child : node.Children()) {
        // The kind test must come first: the short circuit keeps children of the other kind from
        // lowering the index.
        if (child->IsLeaf() == leaves && index-- == 0)
            return child.get();
    }
    return nullptr;
}

// 0 means either that the path names no node or that the node has no branches.
int CEXFile::GetTreeBranchNumof(IString* path) {
    const CTree* node = FindTreeNode(path);
    return node ? CountChildren(*node, false) : 0;
}

int CEXFile::GetTreeLeafNumof(IString* path) {
    const CTree* node = FindTreeNode(path);
    return node ? CountChildren(*node, true) : 0;
}

// The index counts branches only, not all children, and matches the count from GetTreeBranchNumof.
bool CEXFile::GetTreeBranchName(IString* path, int index, IString* out) {
    const CTree* node = FindTreeNode(path);
    const CTree* child = node ? NthChild(*node, false, index) : nullptr;
    if (!child)
        return false;
    // The output is optional here: with a null string the call still answers whether such a child
    // exists.
    if (out)
        out->Set(child->GetName().c_str());
    return true;
}

bool CEXFile::GetTreeLeafName(IString* path, int index, IString* out) {
    const CTree* node = FindTreeNode(path);
    const CTree* child = node ? NthChild(*node, true, index) : nullptr;
    if (!child)
        return false;
    if (out)
        out->Set(child->GetName().c_str());
    return true;
}

}  // namespace exfile
