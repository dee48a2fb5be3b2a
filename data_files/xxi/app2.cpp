/*
 * Reads a binary table into the rows and keys of the base class. After the mark at the front come
 * the version, the row count, the DWORD and string column counts and the key count; then the DWORD
 * cells of all rows, the texts of all rows, and last the key entries. The counts are compared with
 * the bytes left before memory is sized from them. A message is printed only for an unreadable
 * file or a wrong mark; later failures just return false.
 */
#include "data_files/xxi/app2.h"

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "data_files/xxi/app.h"
#include "foundation/debug_printf.h"
#include "foundation/files/file_functions.h"
#include "foundation/files/file_image_analyser.h"
#include "foundation/text/sjis_literal.h"

namespace xxi {

bool CApp2::Load(const char* path) {
    const std::string pathText = path ? path : "";
    std::vector<std::uint8_t> bytes;
    if (!filesystem::LoadFile(pathText, bytes)) {
        common::DebugPrintf(common::SJ("XXIファイル【 %s 】読み込みに失敗しました").c_str(),
                            pathText.c_str());
        return false;
    }
    // An empty file is a success that changes nothing, whereas the text form refuses it.
    if (bytes.empty())
        return true;

    fileimage::CFileImageAnalyser reader(bytes);
    std::string magic;
    if (!reader.ReadCString(magic) || magic != kMagic) {
        common::DebugPrintf(common::SJ("%s\nヘッダエラー").c_str(), pathText.c_str());
        return false;
    }
    std::int32_t keyCount = 0;
    // These go straight into the members, so a load that fails further on leaves the new counts in
    // place; the getters check the real row sizes too.
    if (!reader.ReadInt(m_version) || !reader.ReadInt(m_numofLink) || !reader.ReadInt(m_numofDWORD) ||
        !reader.ReadInt(m_numofString) || !reader.ReadInt(keyCount)) {
        return false;
    }

    // The counts must be backed by the bytes that follow before they size
    // anything: 4 bytes a DWORD cell, at least 1 a text, 5 a key entry.
    const std::uint64_t links = m_numofLink > 0 ? static_cast<std::uint64_t>(m_numofLink) : 0;
    const std::uint64_t dwords = m_numofDWORD > 0 ? static_cast<std::uint64_t>(m_numofDWORD) : 0;
    const std::uint64_t strings = m_numofString > 0 ? static_cast<std::uint64_t>(m_numofString) : 0;
    const std::uint64_t keys = keyCount > 0 ? static_cast<std::uint64_t>(keyCount) : 0;
    // Each count is below 2^31, so no product below can wrap.
    const std::uint64_t left = reader.GetRemaining();
    const std::uint64_t cells = links * dwords;
    // With 10 rows of 4 DWORDs and 2 texts, and 3 keys, at least 160 + 20 + 15 = 195 bytes must
    // follow.
    if (cells > left / 4 || cells * 4 + links * strings + keys * 5 > left)
        return false;
    // Rows without columns take no bytes: they are bounded as the text form
    // bounds its tables, a row without columns counting one cell.
    if (dwords == 0 && strings == 0 && links > static_cast<std::uint64_t>(CApp::kMaxCells))
        return false;

    // A text that takes one byte in the file needs a whole string object in memory, so the size
    // check does not rule out a failed allocation.
    try {
        if (links > 0) {
            m_links.resize(links);
            for (CLink& link : m_links) {
                if (dwords > 0)
                    link.m_dwords.assign(dwords, 0);
                if (strings > 0)
                    link.m_strings.assign(strings, std::string());
            }
        }
        for (std::uint64_t row = 0; row < links; ++row) {
            for (std::uint64_t column = 0; column < dwords; ++column) {
                std::int32_t value = 0;
                if (!reader.ReadInt(value))
                    return false;
                m_links[row].m_dwords[column] = static_cast<std::uint32_t>(value);
            }
        }
        for (std::uint64_t row = 0; row < links; ++row) {
            for (std::uint64_t column = 0; column < strings; ++column) {
                if (!reader.ReadCString(m_links[row].m_strings[column]))
                    return false;
            }
        }
        for (std::uint64_t i = 0; i < keys; ++i) {
            std::string key;
            std::int32_t value = 0;
            if (!reader.ReadCString(key) || !reader.ReadInt(value))
                return false;
            m_keys[key] = static_cast<std::uint32_t>(value);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace xxi
