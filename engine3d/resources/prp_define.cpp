/*
 * Reads the value part of one definition, a single value or a comma-separated list in parentheses,
 * by letting CPRPValue::Parse take each value from the token stream.
 */
#include "engine3d/resources/prp_define.h"

#include "engine3d/groundwork/engine_error.h"
#include "engine3d/groundwork/token_file.h"
#include "foundation/text/sjis_literal.h"

namespace sealengine {

bool CPRPDefine::ParseValues(CTokenFile& tokens) {
    if (tokens.MatchToken("(")) {
        // A value is read before ")" is looked for, so a list needs at least one value and may not
        // end in a comma.
        for (;;) {
            CPRPValue value;
            if (!value.Parse(tokens))
                return ReportEngineError("%s", common::SJ("値リスト内のPRP値の取得に失敗しました").c_str());
            m_values.push_back(std::move(value));
            if (tokens.MatchToken(")"))
                return true;
            if (!tokens.MatchToken(","))
                return ReportEngineError(
                    "%s", common::SJ("値リスト内のPRP値の後に【 , 】がありませんでした").c_str());
        }
    }
    CPRPValue value;
    if (!value.Parse(tokens))
        return ReportEngineError("%s", common::SJ("PRP値の取得に失敗しました").c_str());
    m_values.push_back(std::move(value));
    return true;
}

}  // namespace sealengine
