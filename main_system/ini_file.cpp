/*
 * Reads the start-up settings as a run of tokens and stores each value as soon as it is read. Load
 * keeps the chain of open files and hands the reading to LoadEntries, which handles one key per
 * turn. An include item in a LoadDLL list passes through LoadIncludeItem back into Load, so nested
 * files write into the same object. A repeated setting overwrites the earlier value, while LoadDLL
 * names pile up in the order met. A failure in a nested file also ends the files around it.
 */
#include "main_system/ini_file.h"

#include <algorithm>

#include "foundation/files/file_functions.h"
#include "foundation/text/path_functions.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/gui/user_notice.h"
#include "main_system/token_file.h"

namespace startup {

namespace {

const char* ReadFailedText() {
    return common::SJ("【 %s 】の読み込みに失敗しました").c_str();
}
const char* ParseFailedText() {
    return common::SJ("【 %s 】の解析に失敗しました").c_str();
}
const char* EntryErrorText() {
    return common::SJ("【 %s 】解析エラー").c_str();
}
const char* UnknownTokenText() {
    return common::SJ("ＩＮＩファイルに解析不能な記号【 %s 】が見つかりました").c_str();
}
const char* MissingCommaText() {
    return common::SJ("ＩＮＩファイル【 %s 】\n【 %s 】の後に【 , 】がありません").c_str();
}

// "=" and an integer.
bool ReadIntValue(CTokenFile& file, int& value) {
    return file.Expect("=") && file.GetInt(value);
}

// "=" and any token.
bool ReadTextValue(CTokenFile& file, std::string& value) {
    return file.Expect("=") && file.GetToken(value);
}

}  // namespace

// Entries the file leaves out keep these values; m_gameName and m_regName start empty.
CIniFile::CIniFile()
    : m_codeName("code.jab"), m_bootName("Kolm0Mutex"), m_dllFolder("DLL"), m_saveFolder("SaveData") {}

// Null past the end lets a caller count up from 0 until the list runs out. The pointer belongs to
// the stored string, so it must not be kept across a change of the list.
const char* CIniFile::GetLoadDLL(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= m_loadDLL.size()) {
        return nullptr;
    }
    return m_loadDLL[static_cast<std::size_t>(index)].c_str();
}

void CIniFile::SetVolumeInfo(int index, const std::string& name, int value) {
    if (index < 0) {
        return;
    }
    const auto slot = static_cast<std::size_t>(index);
    // Index 3 on an empty list makes four slots: 0 to 2 hold default entries and 3 the given one.
    // A slot already in use is replaced.
    if (slot >= m_volumeInfo.size()) {
        m_volumeInfo.resize(slot + 1);
    }
    m_volumeInfo[slot] = CVolumeInfo(name, value);
}

bool CIniFile::Load(const std::string& path) {
    // Paths compare without case, as the file layer finds them.
    const std::string key = common::ToLower(path);
    // Only files still being read count, so one file may be included twice in a row but not from
    // within itself. With 32 files open, the next one is refused whatever its name.
    if (m_openFiles.size() >= kMaxIncludeDepth ||
        std::find(m_openFiles.begin(), m_openFiles.end(), key) != m_openFiles.end()) {
        usernotice::ErrorBox(ParseFailedText(), path.c_str());
        return false;
    }
    m_openFiles.push_back(key);
    const bool result = LoadEntries(path);
    // Removed after failure as well as success; a name left behind would make a later load of that
    // file look like a cycle.
    m_openFiles.pop_back();
    return result;
}

bool CIniFile::LoadEntries(const std::string& path) {
    CTokenFile file;
    if (!file.Open(path)) {
        usernotice::ErrorBox(ReadFailedText(), path.c_str());
        return false;
    }
    // Shows the notice and yields false, so a malformed entry ends the load in one statement.
    const auto entryError = [&path]() {
        usernotice::ErrorBox(EntryErrorText(), path.c_str());
        return false;
    };

    std::string key;
    std::string text;
    int number = 0;
    while (true) {
        if (!file.GetToken(key)) {
            // GetToken fails at the normal end of the data and on a lexical error alike; only the
            // error state tells them apart.
            if (file.GetError() == CTokenFile::kLexicalError) {
                usernotice::ErrorBox(ParseFailedText(), path.c_str());
                return false;
            }
            return true;
        }
        if (key.size() > kMaxKeySize) {
            usernotice::ErrorBox(ParseFailedText(), path.c_str());
            return false;
        }

        if (key == "IniFileVersion") {
            if (!ReadIntValue(file, m_version))
                return entryError();
        } else if (key == "DefaultVolumeRate") {
            if (!ReadIntValue(file, m_defaultVolumeRate))
                return entryError();
        } else if (key == "GameName") {
            if (!ReadTextValue(file, m_gameName))
                return entryError();
        } else if (key == "RegName") {
            if (!ReadTextValue(file, m_regName))
                return entryError();
        } else if (key == "CodeName") {
            if (!ReadTextValue(file, m_codeName))
                return entryError();
        } else if (key == "BootName") {
            if (!ReadTextValue(file, m_bootName))
                return entryError();
        } else if (key == "DLL") {
            if (!ReadTextValue(file, m_dllFolder))
                return entryError();
        } else if (key == "SaveFolder") {
            if (!ReadTextValue(file, m_saveFolder))
                return entryError();
        } else if (key == "UseJoypad") {
            if (!ReadTextValue(file, text))
                return entryError();
            // Only the exact text "true" switches it on; "True" or "1" switches it off.
            m_useJoypad = text == "true";
        } else if (key == "MainVM" || key == "MsgSkipName" || key == "ShowSoundSettingMenu") {
            // The values of these keys are not kept, but they must still be read: otherwise the
            // "=" would be taken for the next key.
            if (!ReadTextValue(file, text))
                return entryError();
        } else if (key == "ViewWidth") {
            if (!ReadIntValue(file, m_viewWidth))
                return entryError();
        } else if (key == "ViewHeight") {
            if (!ReadIntValue(file, m_viewHeight))
                return entryError();
        } else if (key == "MainSurfaceBpp") {
            // Read only to move past the value; number is not used afterwards.
            if (!ReadIntValue(file, number))
                return entryError();
        } else if (key == "VolumeValancer") {
            // An entry such as VolumeValancer[2] = name, 80 fills slot 2 with the value 80.
            // Without the comma part the value stays -1.
            int index = 0;
            std::string name;
            if (!file.Expect("[") || !file.GetInt(index) || !file.Expect("]") || !file.Expect("=") ||
                !file.GetToken(name)) {
                return entryError();
            }
            // The list grows to index + 1 entries: a huge index would exhaust memory.
            if (index > kMaxVolumeInfoIndex)
                return entryError();
            int value = -1;
            if (file.Expect(",") && !file.GetInt(value))
                return entryError();
            SetVolumeInfo(index, name, value);
        } else if (key == "LoadDLL") {
            if (!file.Expect("=") || !file.Expect("{"))
                return entryError();
            std::string item;
            std::string separator;
            // A list cut off by the end of the data (or by a lexical error, which
            // the next key then reports) just ends.
            while (file.GetToken(item) && item != "}") {
                if (!LoadIncludeItem(path, item)) {
                    return false;
                }
                // A brace here closes the list after an item; the loop condition catches the one
                // in an empty list or after a trailing comma.
                if (!file.GetToken(separator) || separator == "}") {
                    break;
                }
                if (separator != ",") {
                    usernotice::ErrorBox(MissingCommaText(), path.c_str(), item.c_str());
                    return false;
                }
            }
        } else {
            // An unknown key does not stop the load: only this token is dropped, and reading goes
            // on with the next one.
            usernotice::ErrorBox(UnknownTokenText(), key.c_str());
        }
    }
}

// Includes are looked up beside the file that lists them, not beside the outermost one. They are
// read on the spot, so they override entries above the list and are overridden by those below it.
bool CIniFile::LoadIncludeItem(const std::string& path, const std::string& item) {
    const std::string extension = common::GetFileExtension(item);
    if (extension == "inc") {
        return Load(common::GetDirectoryName(path) + item);
    }
    if (extension == "inn") {
        const std::string includePath = common::GetDirectoryName(path) + item;
        // A missing "inn" file counts as success, but one that exists must load without error.
        return !filesystem::FileExists(includePath) || Load(includePath);
    }
    m_loadDLL.push_back(item);
    return true;
}

}  // namespace startup
