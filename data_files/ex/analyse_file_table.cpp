// Tables: the column format, the data block and the checks of a finished table.
#include <set>

#include "data_files/ex/analyse_file.h"
#include "data_files/ex/define_data_factory.h"
#include "data_files/ex/nested_formats.h"
#include "data_files/ex/numeral_text.h"
#include "data_files/ex/token_list.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/text/string_functions.h"

namespace exfile {

namespace {

using common::SJ;

// Any other word gives kNone rather than an error. ReadColumnNumeral then refuses plain numerals
// for such a column.
int TypeOfWord(const std::string& word) {
    if (word == "int")
        return CFormatData::kInt;
    if (word == "float")
        return CFormatData::kFloat;
    if (word == "string")
        return CFormatData::kString;
    return CFormatData::kNone;
}

// The value converted to a column's number type; other columns keep it.
void ConvertToColumn(int columnType, CNumeral& value, bool& converted) {
    // Only a value of the other number kind is changed. The flag is set but never cleared, so a
    // conversion the caller has already recorded survives this call.
    if (columnType == CFormatData::kInt && value.IsFloat()) {
        value.ToIntKind();
        converted = true;
    } else if (columnType == CFormatData::kFloat && !value.IsFloat()) {
        value.ToFloatKind();
        converted = true;
    }
}

// Reads a numeral in the form the column's type asks for.
bool ReadColumnNumeral(int columnType, const std::string& text, CNumeral& value) {
    // The column's type, not the look of the text, picks the reader: "3" becomes the int 3 in an
    // int column and the float 3.0 in a float column, and neither counts as a conversion. Other
    // column types refuse numerals, and value is left untouched on failure.
    if (columnType == CFormatData::kInt) {
        int i = 0;
        if (!ToInt(text, i))
            return false;
        value = CNumeral::MakeInt(i);
        return true;
    }
    if (columnType == CFormatData::kFloat) {
        float f = 0.0f;
        if (!ToFloat(text, f))
            return false;
        value = CNumeral::MakeFloat(f);
        return true;
    }
    return false;
}

}  // namespace

// Needs the cursor on the format's "(" and leaves it on the end of the data block, or on the
// format's ")" when there is no block. Formats and rows reach data only after both have parsed,
// while its type is set at once. Key checks and the formats of nested cells are separate steps,
// done by CheckTableKeys and CheckNestedFormats.
bool CAnalyseFile::ParseTable(CTokenList& list, CDefineData& data, CDefineDataFactory& factory) {
    data.SetType(CDefineData::kTable);
    std::vector<CFormatData> formats;
    if (!ParseFormat(list, formats))
        return false;
    std::vector<CDefineData::Row> rows;
    if (!ParseTableData(list, formats, rows, factory))
        return false;
    data.Formats() = formats;
    data.Rows() = std::move(rows);
    return true;
}

// Reads one column per pass and returns with the cursor on the matching ")". Each pass must yield
// a column, so "()" and a trailing comma both fail, and success means at least one format. In
// "(int a, T(float b))" the first pass stores a; the second meets the name T and recurses for b.
// The inner call ends on the first ")", the outer one on the last.
bool CAnalyseFile::ParseFormat(CTokenList& list, std::vector<CFormatData>& formats, int depth) {
    for (;;) {
        CToken* token = list.Next();
        if (!token) {
            ReportError(SJ("フォーマットの構文が不正です"));
            return false;
        }
        CFormatData format;
        if (token->Is(TOKEN_DATANAME)) {
            // A nested-table column: its name and its own format.
            format.SetType(CFormatData::kTable);
            format.SetName(token->Text());
            CToken* open = list.Next();
            if (!open) {
                ReportError(SJ("フォーマット名がありませんでした"));
                return false;
            }
            // The outermost format runs at depth 0 and nested ones at 1 to 64, so a format at
            // depth 64 is still read but may not open another.
            if (!open->Is(TOKEN_BLOCK_DEFINE_S) || depth >= kMaxFormatDepth) {
                ReportErrorAt(open, SJ("フォーマットの宣言が不正です"));
                return false;
            }
            if (!ParseFormat(list, format.NestedFormats(), depth + 1)) {
                ReportError(SJ("フォーマット内のフォーマット定義に失敗しました"));
                return false;
            }
            // The inner call stopped on its own ")", so this token belongs to the outer format. An
            // "=" is refused here, which is why a nested-table column never has an initial value.
            CToken* after = list.Next();
            if (!after) {
                ReportError(SJ("フォーマットの宣言が不正です"));
                return false;
            }
            if (!after->Is(TOKEN_COMMA) && !after->Is(TOKEN_BLOCK_DEFINE_E)) {
                ReportErrorAt(after, SJ("フォーマットの宣言が不正です"));
                return false;
            }
            formats.push_back(std::move(format));
            if (after->Is(TOKEN_BLOCK_DEFINE_E))
                return true;
            continue;
        }
        if (!token->Is(TOKEN_DATATYPE)) {
            ReportErrorAt(token, SJ("フォーマットの宣言が不正です"));
            return false;
        }
        std::string typeWord = token->Text();
        // "key" only marks the column; its type is the word that follows, so "key int id" gives an
        // int column with the key flag set.
        if (typeWord == "key") {
            format.SetKey(true);
            token = list.Next();
            if (!token) {
                ReportError(SJ("２次元配列のkeyに型を割り当ててください"));
                return false;
            }
            typeWord = token->Text();
        }
        CToken* name = list.Next();
        if (!name) {
            ReportError(SJ("フォーマットに定義名がありませんでした"));
            return false;
        }
        if (!name->Is(TOKEN_DATANAME)) {
            ReportErrorAt(name, SJ("フォーマット名がありませんでした"));
            return false;
        }
        format.SetName(name->Text());
        CToken* after = list.Next();
        if (!after) {
            ReportError(SJ("フォーマット名の後は初期値か区切り【,】のみ有効です"));
            return false;
        }
        if (after->Is(TOKEN_EQUAL)) {
            format.SetHasInitial(true);
            if (format.IsKey()) {
                ReportErrorAt(after, SJ("キーに初期値を与えることはできません"));
                return false;
            }
            if (!ParseInitialValue(list, typeWord, format))
                return false;
            // ParseInitialValue stops on the value's last token, so the separator comes next.
            // Reusing the variable lets the closing test at the end of the loop serve columns with
            // and without an initial value.
            after = list.Next();
            const std::string& separatorMessage =
                SJ("フォーマット定義の構文が正しくありません【,】【)】のみ有効です");
            if (!after) {
                ReportError(separatorMessage);
                return false;
            }
            if (!after->Is(TOKEN_COMMA) && !after->Is(TOKEN_BLOCK_DEFINE_E)) {
                ReportErrorAt(after, separatorMessage);
                return false;
            }
        } else if (after->Is(TOKEN_COMMA) || after->Is(TOKEN_BLOCK_DEFINE_E)) {
            // Without an initial value the declared word alone sets the type; otherwise
            // ParseInitialValue has already set it.
            format.SetType(TypeOfWord(typeWord));
        } else {
            ReportErrorAt(after, SJ("フォーマットの宣言が不正です"));
            return false;
        }
        formats.push_back(std::move(format));
        if (after->Is(TOKEN_BLOCK_DEFINE_E))
            return true;
    }
}

// Starts with the cursor on "=" and leaves it on the value's last token. A numeral is read in the
// column's form, then takes its prefix, then is brought back to the column's type. The order
// matters: a "float" prefix in an int column may change the kind, and the last step has to undo
// that.
bool CAnalyseFile::ParseInitialValue(CTokenList& list, const std::string& typeWord, CFormatData& format) {
    CToken* token = list.Next();
    if (!token) {
        ReportError(SJ("初期値がありません"));
        return false;
    }
    Prefix prefix;
    if (!ReadPrefix(list, token, prefix, "符号を代入することはできません"))
        return false;
    const int declared = TypeOfWord(typeWord);
    CNumeral value;
    bool converted = false;
    if (token->Is(TOKEN_NUMERAL)) {
        if (!ReadColumnNumeral(declared, token->Text(), value)) {
            ReportErrorAt(token, SJ("【int】【float】への型変換が行えませんでした"));
            return false;
        }
        ApplyPrefix(prefix, value, &converted);
        ConvertToColumn(declared, value, converted);
    } else if (token->Is(TOKEN_STRING) && !prefix.Any()) {
        if (declared != CFormatData::kString) {
            ReportErrorAt(token, SJ("stringにstring以外の型を代入しようとしています"));
            return false;
        }
        // Text returns early because the number defaults below do not apply to it. With a sign or
        // conversion prefix a string never gets here and is reported as an invalid initial value.
        format.SetType(CFormatData::kString);
        format.SetStringDefault(token->Text());
        return true;
    } else if (token->Is(TOKEN_BLOCK_DEFINE_S)) {
        if (!ReadExpression(list, nullptr, value))
            return false;
        converted = true;  // an expression's result carries both numbers
        ApplyPrefix(prefix, value, &converted);
        ConvertToColumn(declared, value, converted);
    } else {
        ReportErrorAt(token, SJ("初期値は【数値】【文字列】【式】のみ有効です"));
        return false;
    }
    // The column takes the type of the value it stores.
    format.SetType(value.IsFloat() ? CFormatData::kFloat : CFormatData::kInt);
    // An unconverted value fills only the default of its own kind: "int a = 5" sets the int
    // default alone. A converted value or an expression fills both, so both words later copied
    // into an empty cell carry the number.
    if (value.IsFloat() || converted)
        format.SetFloatDefault(value.FloatValue());
    if (!value.IsFloat() || converted)
        format.SetIntDefault(value.IntValue());
    return true;
}

// Expects the cursor one token before the data block and leaves it on the block's end token. Cells
// are created in the factory as they are read, so those of a failed or dropped row remain there
// without belonging to a row.
bool CAnalyseFile::ParseTableData(CTokenList& list, const std::vector<CFormatData>& formats,
                                  std::vector<CDefineData::Row>& rows, CDefineDataFactory& factory) {
    const std::string& noData = SJ("２次元配列のデータがありませんでした");
    const std::string& badSyntax = SJ("２次元配列の構文が正しくありません");
    CToken* token = list.Next();
    // Running out of tokens directly after the format is an error, whereas some other token in
    // place of the block is accepted as a table without data.
    if (!token) {
        ReportError(noData);
        return false;
    }
    if (!token->Is(TOKEN_BLOCK_DATA_S)) {
        // A table without a data block has no rows. The token after the format
        // is left to begin the next statement.
        list.SetCursor(list.Cursor() - 1);
        return true;
    }
    if (formats.empty()) {
        ReportErrorAt(token, badSyntax);  // no cell position could ever close a row
        return false;
    }
    for (;;) {
        CDefineData::Row row;
        for (std::size_t column = 0; column < formats.size(); ++column) {
            const CFormatData& format = formats[column];
            token = list.Next();
            if (!token) {
                ReportError(noData);
                return false;
            }
            // The end token is accepted at any column once one row is complete. With two columns,
            // "1,2;3," and then the end keeps the row 1,2 and drops the 3. Testing before Create
            // avoids making a cell for the end token.
            if (token->Is(TOKEN_BLOCK_DATA_E)) {
                if (!rows.empty())
                    return true;  // an unfinished row is dropped
                ReportErrorAt(token, noData);
                return false;
            }
            CDefineData* cell = factory.Create();
            if (!cell)
                return false;
            // An empty cell shows itself by a separator standing where its value should begin.
            // That token then serves as the cell's separator, and no further token is read for it.
            const bool empty = token->Is(TOKEN_COMMA) || token->Is(TOKEN_SEMICOLON);
            CToken* separator = token;
            if (!empty) {
                if (!ParseCell(list, format, *cell, factory))
                    return false;
                separator = list.Next();
                if (!separator) {
                    ReportError(badSyntax);
                    return false;
                }
            }
            const bool last = column + 1 == formats.size();
            // The position decides which separator is valid: a row of three columns reads
            // "1,2,3;", so "1,2;" fails at its semicolon and "1,2,3," at its last comma.
            if (!separator->Is(last ? TOKEN_SEMICOLON : TOKEN_COMMA)) {
                ReportErrorAt(separator, badSyntax);
                return false;
            }
            if (empty) {
                // ParseFormat lets neither key columns nor nested-table columns have an initial
                // value, so their cells must be written out in every row.
                if (!format.HasInitial()) {
                    ReportErrorAt(separator, noData);
                    return false;
                }
                // All defaults are copied whatever the column's type; the cell's type then tells
                // which one counts. The number words are already scrambled and must not go through
                // SetInt or SetFloat, which would scramble them again.
                cell->SetType(format.Type());
                cell->SetWords(format.IntWord(), format.FloatWord());
                cell->SetString(format.GetStringDefault());
            }
            row.push_back(cell);
        }
        rows.push_back(std::move(row));
    }
}

// ParseTableData has already moved to the cell's first token, hence Current here and not Next. On
// success the cursor is on the cell's last token, so the caller's next step finds the separator.
bool CAnalyseFile::ParseCell(CTokenList& list, const CFormatData& format, CDefineData& cell,
                             CDefineDataFactory& factory) {
    CToken* token = list.Current();
    Prefix prefix;
    if (!ReadPrefix(list, token, prefix, "符号を代入することはできません"))
        return false;
    CNumeral value;
    bool converted = false;
    if (token->Is(TOKEN_NUMERAL)) {
        if (!ReadColumnNumeral(format.Type(), token->Text(), value)) {
            ReportErrorAt(token, SJ("【int】【float】への型変換が行えませんでした"));
            return false;
        }
        ApplyPrefix(prefix, value, &converted);
        ConvertToColumn(format.Type(), value, converted);
    } else if (token->Is(TOKEN_STRING) && !prefix.Any()) {
        if (format.Type() != CFormatData::kString) {
            ReportErrorAt(token, SJ("stringにstring以外の型を代入しようとしています"));
            return false;
        }
        cell.SetType(CDefineData::kString);
        cell.SetString(token->Text());
        return true;
    } else if (token->Is(TOKEN_BLOCK_DATA_S) && !prefix.Any()) {
        if (format.Type() != CFormatData::kTable) {
            ReportErrorAt(token, SJ("フォーマットとデータの内容に矛盾があります"));
            return false;
        }
        // ParseTableData begins by advancing, so the cursor steps back to let it read the block
        // start again. Otherwise it would take the first inner token for the start of the next
        // statement and could return no rows.
        list.SetCursor(list.Cursor() - 1);
        std::vector<CDefineData::Row> rows;
        if (!ParseTableData(list, format.NestedFormats(), rows, factory)) {
            ReportErrorAt(token, SJ("２次元配列内の２次元配列取得に失敗しました"));
            return false;
        }
        // Only the rows are stored. Until CheckNestedFormats has supplied the formats, key and
        // column searches on this cell return -1.
        cell.SetType(CDefineData::kTable);
        cell.Rows() = std::move(rows);
        return true;
    } else if (token->Is(TOKEN_BLOCK_DEFINE_S)) {
        if (!ReadExpression(list, nullptr, value))
            return false;
        ApplyPrefix(prefix, value, &converted);
        ConvertToColumn(format.Type(), value, converted);
    } else {
        ReportErrorAt(token, SJ("２次元配列のデータとして扱えない型です"));
        return false;
    }
    // A cell keeps just the number of its final kind, unlike a column default, so the conversion
    // flag is not consulted here.
    if (value.IsFloat()) {
        cell.SetType(CDefineData::kFloat);
        cell.SetFloat(value.FloatValue());
    } else {
        cell.SetType(CDefineData::kInt);
        cell.SetInt(value.IntValue());
    }
    return true;
}

// Finds the key column, checks its values, then recurses into nested tables. The recursion takes
// the formats from the column and not from the cell, so it does not depend on CheckNestedFormats
// having run. Each nested table is checked by itself: the same key may appear in the nested tables
// of two different rows.
bool CAnalyseFile::CheckTableKeys(const std::vector<CFormatData>& formats,
                                  const std::vector<CDefineData::Row>& rows) {
    if (rows.size() < 2)
        return false;
    int keyColumn = -1;
    for (std::size_t i = 0; i < formats.size(); ++i) {
        if (!formats[i].IsKey())
            continue;
        // A second key column ends the check at once, before any key values or nested tables of
        // this table are compared.
        if (keyColumn >= 0) {
            ReportError(
                common::FormatString(SJ("フォーマットに２つ以上のkey修飾子が存在します【%s】【%s】").c_str(),
                                     formats[keyColumn].GetName().c_str(), formats[i].GetName().c_str()));
            return true;
        }
        keyColumn = static_cast<int>(i);
    }
    bool failed = false;
    if (keyColumn >= 0) {
        // Only int and string keys are compared, the two types CDefineData can search rows by. A
        // float key column passes without a comparison.
        if (formats[keyColumn].Type() == CFormatData::kInt) {
            failed = CheckIntKeys(keyColumn, rows);
        } else if (formats[keyColumn].Type() == CFormatData::kString) {
            failed = CheckStringKeys(keyColumn, rows);
        }
    }
    // Nested tables are visited even after the outer keys have failed, so one run can report
    // errors from several tables.
    for (std::size_t column = 0; column < formats.size(); ++column) {
        if (formats[column].Type() != CFormatData::kTable)
            continue;
        for (const CDefineData::Row& row : rows) {
            if (column < row.size() && row[column] &&
                CheckTableKeys(formats[column].NestedFormats(), row[column]->Rows())) {
                failed = true;
            }
        }
    }
    return failed;
}

bool CAnalyseFile::CheckIntKeys(int keyColumn, const std::vector<CDefineData::Row>& rows) {
    std::set<int> seen;
    for (const CDefineData::Row& row : rows) {
        if (static_cast<std::size_t>(keyColumn) >= row.size() || !row[keyColumn])
            continue;
        const CDefineData& cell = *row[keyColumn];
        if (cell.Type() != CDefineData::kInt) {
            ReportError(
                common::FormatString(SJ("２次元配列のキーの型と要素の型が一致していません【%s】").c_str(),
                                     cell.GetName().c_str()));
            continue;
        }
        // The insertion reports false when the key is already present: with the keys 4, 7, 4 the
        // third row is reported. The scan stops there, so later repeats in this table stay
        // unreported.
        if (!seen.insert(cell.GetInt()).second) {
            ReportError(common::FormatString(SJ("２次元配列のキーデータに重複がありました【%d】").c_str(),
                                             cell.GetInt()));
            return true;
        }
    }
    return false;
}

// Works like CheckIntKeys, but compares whole strings exactly, so "A" and "a" are different keys.
bool CAnalyseFile::CheckStringKeys(int keyColumn, const std::vector<CDefineData::Row>& rows) {
    std::set<std::string> seen;
    for (const CDefineData::Row& row : rows) {
        if (static_cast<std::size_t>(keyColumn) >= row.size() || !row[keyColumn])
            continue;
        const CDefineData& cell = *row[keyColumn];
        if (cell.Type() != CDefineData::kString) {
            ReportError(
                common::FormatString(SJ("２次元配列のキーの型と要素の型が一致していません【%s】").c_str(),
                                     cell.GetName().c_str()));
            continue;
        }
        if (!seen.insert(cell.GetString()).second) {
            ReportError(common::FormatString(SJ("２次元配列のキーデータに重複がありました【%s】").c_str(),
                                             cell.GetString().c_str()));
            return true;
        }
    }
    return false;
}

// This changes the rows as well as checking them: it is the step that completes the nested cells
// ParseCell left without formats.
bool CAnalyseFile::CheckNestedFormats(std::vector<CDefineData::Row>& rows,
                                      const std::vector<CFormatData>& formats) {
    if (!ApplyNestedFormats(rows, formats)) {
        ReportError(SJ("多次元配列のフォーマットに矛盾が発生しました"));
        return false;
    }
    return true;
}

}  // namespace exfile
