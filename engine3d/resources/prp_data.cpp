/*
 * Turns a property text into a list of definitions by looping over an identifier, a "=" and a
 * value part, which CPRPDefine::ParseValues reads from the same token stream. Success is possible
 * only where the text ends in place of an identifier. Each call drops the result of the one
 * before.
 */
#include "engine3d/resources/prp_data.h"

#include "engine3d/groundwork/engine_error.h"
#include "engine3d/groundwork/token_file.h"
#include "foundation/text/sjis_literal.h"

namespace sealengine {

bool CPRPData::Parse(const char* text, std::size_t length) {
    m_definitions.clear();
    static const char kEmpty = 0;
    CTokenFile tokens(text != nullptr ? text : &kEmpty, text != nullptr ? length : 0);
    // A failure rejects the whole text: nothing parsed before it is kept.
    auto fail = [this](bool) {
        // The unnamed parameter lets the error report run as the argument, before the list is
        // emptied.
        m_definitions.clear();
        return false;
    };
    for (;;) {
        std::string token;
        int kind = CTokenFile::kError;
        // GetToken gives false both at the end of the text and on an error; only the kind tells
        // them apart.
        if (!tokens.GetToken(token, kind)) {
            if (kind == CTokenFile::kEnd)
                return true;
            return fail(ReportEngineError("%s", common::SJ("PRP識別子の取得に失敗しました").c_str()));
        }
        if (kind != CTokenFile::kWord)
            return fail(ReportEngineError(
                common::SJ("PRP識別子として取り扱えない文字列が現れました\n【 %s 】").c_str(),
                token.c_str()));
        if (!tokens.MatchToken("="))
            return fail(ReportEngineError("%s", common::SJ("PRP識別子の後に【 = 】がありません").c_str()));
        CPRPDefine define;
        define.m_identifier = token;
        if (!define.ParseValues(tokens))
            return fail(ReportEngineError("%s", common::SJ("PRP定義データ取得に失敗しました").c_str()));
        m_definitions.push_back(std::move(define));
    }
}

}  // namespace sealengine
