// The store's life and its four ways of being filled.
#include "data_files/exstore/ex_file.h"

#include <vector>

#include "data_files/exstore/analyse_ex.h"
#include "data_files/exstore/ex_compiler.h"
#include "foundation/files/file_functions.h"
#include "foundation/text/path_functions.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/text/string_functions.h"
#include "foundation/gui/user_notice.h"

namespace exfile {

namespace {

using common::SJ;

// The log goes in as an argument, not as part of the format, so a '%' in it does no harm.
bool ShowCompileFailure(const std::string& source, const std::string& log) {
    return usernotice::ErrorBox(
        SJ("外部定義ファイル【%s】の解析に失敗しました。\n========== ログ ==========\n%s").c_str(),
        source.c_str(), log.c_str());
}

}  // namespace

CEXFile::~CEXFile() {
    m_list.Clear();
}

int CEXFile::AddRef() {
    return m_refs.Increment();
}

// Deletes the store when the count reaches zero, so it must have been made with new and no member
// may be touched afterwards. That is why the count is held in a local.
int CEXFile::Release() {
    const int count = m_refs.Decrement();
    if (count <= 0) {
        delete this;
        return 0;
    }
    return count;
}

// Each fill calls this before setting its own path, so at most one of the three is set and Reload
// can tell which fill to repeat.
void CEXFile::ClearSources() {
    m_compiledPath.clear();
    m_folderPath.clear();
    m_filePath.clear();
}

// Replaces the contents with a compiled file. The path is kept even when reading fails, so Reload
// can try again.
bool CEXFile::Load(const char* path) {
    const std::string file = path ? path : "";  // path may point into our own strings (Reload)
    m_list.Clear();
    ClearSources();
    m_compiledPath = file;
    // No compiled data is no error: the store stays empty.
    if (!filesystem::FileExists(file))
        return true;
    std::vector<std::uint8_t> bytes;
    if (!filesystem::LoadFile(file, bytes))
        return usernotice::ErrorBox(SJ("外部定義ファイル【%s】の読み込みに失敗しました。").c_str(),
                                    file.c_str());
    // The list is not cleared on failure: definitions read before the damage remain.
    if (!CAnalyseEX().Analyse(bytes, m_list))
        return usernotice::ErrorBox(SJ("外部定義ファイル【%s】の解析に失敗しました。").c_str(), file.c_str());
    return true;
}

bool CEXFile::CompileFolder(const char* folder) {
    const std::string path = folder ? folder : "";
    m_list.Clear();
    ClearSources();
    m_folderPath = path;
    // One compiler serves all files, so the log shown on failure also holds lines from the files
    // before.
    CEXCompiler compiler;
    std::vector<std::string> names;
    filesystem::GetFileList(path, names);
    // Stops at the first file that fails; the rest are not compiled, and earlier definitions stay
    // in the list.
    for (const std::string& name : names) {
        // Later files see the definitions of earlier ones.
        if (!compiler.CompileFile(common::AppendBackslash(path) + name, m_list.Factory())) {
            compiler.AppendLine(
                common::FormatString(SJ("外部定義ファイル【%s】の解析に失敗しました").c_str(), name.c_str()));
            return ShowCompileFailure(path, compiler.Log());
        }
    }
    return true;
}

bool CEXFile::CompileFile(const char* path) {
    const std::string file = path ? path : "";
    m_list.Clear();
    ClearSources();
    m_filePath = file;
    CEXCompiler compiler;
    if (!compiler.CompileFile(file, m_list.Factory()))
        return ShowCompileFailure(file, compiler.Log());
    return true;
}

// Leaves all source paths empty, so a later Reload does nothing, returns true and keeps these
// definitions.
bool CEXFile::CompileMemory(const void* bytes, int size) {
    m_list.Clear();
    ClearSources();
    std::string text;
    // Null bytes or a size of zero or less compile as empty text.
    if (bytes && size > 0)
        text.assign(static_cast<const char*>(bytes), static_cast<std::size_t>(size));
    CEXCompiler compiler;
    if (!compiler.CompileMemory(text, m_list.Factory())) {
        return usernotice::ErrorBox(
            SJ("外部定義ファイル【バイナリ】の解析に失敗しました。\n========== ログ ==========\n%s").c_str(),
            compiler.Log().c_str());
    }
    return true;
}

// Repeats the last fill that had a path. With none set it succeeds without touching the list.
bool CEXFile::Reload() {
    // Copies: each fill empties the source strings before it reads its argument.
    if (!m_compiledPath.empty())
        return Load(std::string(m_compiledPath).c_str());
    if (!m_folderPath.empty())
        return CompileFolder(std::string(m_folderPath).c_str());
    if (!m_filePath.empty())
        return CompileFile(std::string(m_filePath).c_str());
    return true;
}

}  // namespace exfile
