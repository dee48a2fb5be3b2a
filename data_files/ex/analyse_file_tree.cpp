// Trees: nodes written as a run of "*" (the depth) and a name, with optional values.
#include <memory>

#include "data_files/ex/analyse_file.h"
#include "data_files/ex/define_data_factory.h"
#include "data_files/ex/token_list.h"
#include "foundation/text/sjis_literal.h"

namespace exfile {

namespace {

// The value of node c under b under the tree T is named T.b.c.
std::string DottedPath(const CTree& node) {
    std::string path = node.GetName();
    for (const CTree* up = node.Parent(); up; up = up->Parent())
        path = up->GetName() + "." + path;
    return path;
}

}  // namespace

bool CAnalyseFile::ParseTree(CDefineData& data, CDefineDataFactory& factory, CTokenList& list) {
    using common::SJ;
    auto root = std::make_unique<CTree>();
    root->SetName(data.GetName());
    CTree* current = root.get();
    data.SetType(CDefineData::kTree);
    data.SetTree(std::move(root));
    int depth = 0;
    for (;;) {
        int stars = 0;
        while (list.Current() && list.Current()->Is(TOKEN_ASTERISK)) {
            ++stars;
            list.Next();
        }
        CToken* nameToken = list.Current();
        if (stars > depth + 1) {
            ReportErrorAt(nameToken, SJ("ツリー定義は一度に２階層以上深く設定できません"));
            return false;
        }
        if (!nameToken || (!nameToken->Is(TOKEN_DATANAME) && !nameToken->Is(TOKEN_STRING))) {
            ReportErrorAt(nameToken, SJ("ツリー定義のノードは 必ず【定義名】【文字列】にしてください"));
            return false;
        }
        CTree* parent = nullptr;
        if (stars == depth + 1) {
            if (current->IsLeaf()) {
                ReportErrorAt(nameToken, SJ("ツリー定義のノードは定義データを宣言することができません"));
                return false;
            }
            parent = current;
        } else {
            // A sibling or a node further up: the ancestor at depth stars - 1.
            parent = current->Parent();
            for (int climb = depth - stars; climb > 0; --climb)
                parent = parent->Parent();
        }
        current = parent->AddChild();
        current->SetName(nameToken->Text());
        depth = stars;

        CToken* after = list.Next();
        if (after && after->Is(TOKEN_EQUAL)) {
            CDefineData* value = factory.Create();
            if (!value)
                return false;
            if (!ParseValue(factory, list, *value)) {
                ReportErrorAt(after, SJ("右辺の取得に失敗しました"));
                return false;
            }
            value->SetName(DottedPath(*current));
            current->SetValue(value);
            after = list.Next();
            if (!after) {
                ReportError(SJ("ツリー定義の構文が正しくありません"));
                return false;
            }
        }
        if (!after || !after->Is(TOKEN_ASTERISK)) {
            // The tree ends; the statement loop resumes after its last token.
            list.SetCursor(list.Cursor() - 1);
            return true;
        }
    }
}

}  // namespace exfile
