/*
 * Maps the pictures of a folder tree by a short lower-case key and decodes them on demand. Init
 * scans the tree once, so files added later are unknown until the next Init, while the contents of
 * a known file are read anew at each Load. Scan feeds Register, which fills the map; Knows and
 * Load turn a name into the same key to search it. Load also looks for an alpha plane beside the
 * picture and merges the two.
 */
#include "graphics/cgmanager/debug_cg_loader.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "foundation/debug_printf.h"
#include "foundation/files/file_functions.h"
#include "foundation/text/path_functions.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/contracts/surface_interface.h"
#include "graphics/decode_cg_interface.h"

namespace cgmanager {

namespace {

ISurface* DecodeFile(const std::string& path, IDecodeCG2* decoder) {
    std::vector<std::uint8_t> bytes;
    // An empty file is refused, as is one whose size doesn't fit the int that Decode takes.
    if (!filesystem::LoadFile(path, bytes) || bytes.empty() || bytes.size() > 0x7FFFFFFFu)
        return nullptr;
    return decoder->Decode(bytes.data(), static_cast<int>(bytes.size()));
}

}  // namespace

// "Event\Face.PNG" and "face" both give "face": folder, extension and case don't count.
std::string DebugKey(const std::string& name) {
    return common::ToLower(common::RemoveExtension(common::GetFileName(name)));
}

void CDebugCGLoader::Init(bool enabled, const std::string& folder) {
    // Cleared even when disabled, so nothing from an earlier scan remains.
    m_files.clear();
    m_enabled = enabled;
    if (enabled)
        Scan(folder);
}

void CDebugCGLoader::Scan(const std::string& folder) {
    std::vector<std::string> names;
    filesystem::GetFileList(folder, names);
    std::vector<std::string> paths;
    for (const std::string& name : names)
        paths.push_back(common::ToLower(folder + "\\" + name));
    // The first file registered under a key wins, so sorting makes the winner independent of the
    // order in which the system lists files. Of "face.bmp" and "face.png" in one folder,
    // "face.bmp" is kept.
    std::sort(paths.begin(), paths.end());
    for (const std::string& path : paths)
        Register(path);

    // Emptied before reuse so that file names can't be taken for folders. Sub-folders come after
    // the files, so a picture in this folder wins over one of the same key further down.
    names.clear();
    filesystem::GetFolderList(folder, names);
    std::vector<std::string> folders;
    for (const std::string& name : names)
        folders.push_back(common::ToLower(folder + "\\" + name));
    std::sort(folders.begin(), folders.end());
    for (const std::string& sub : folders)
        Scan(sub);
}

void CDebugCGLoader::Register(const std::string& path) {
    const std::string holder =
        common::GetFileName(common::RemoveLastBackslash(common::GetDirectoryName(path)));
    // The plain comparison works because Scan has put the whole path in lower case.
    // "c:\game\cg\sp\face.bmp" is skipped here; otherwise the alpha plane would compete with its
    // picture for the key "face".
    if (holder == "sp")
        return;
    const std::string key = common::RemoveExtension(common::GetFileName(path));
    // emplace leaves an existing entry as it is, so a duplicate is only reported.
    if (!m_files.emplace(key, path).second)
        common::DebugPrintf(common::SJ("デバッグＣＧフォルダ内で重複が発生しています【%s】\n").c_str(),
                            key.c_str());
}

bool CDebugCGLoader::Knows(const std::string& name) const {
    return m_enabled && m_files.count(DebugKey(name)) != 0;
}

ISurface* CDebugCGLoader::Load(const std::string& name, IDecodeCG2* decoder, ISurfaceFactory* factory) const {
    if (!m_enabled || decoder == nullptr)
        return nullptr;
    const std::string key = DebugKey(name);
    const auto it = m_files.find(key);
    if (it == m_files.end())
        return nullptr;
    ISurface* colour = DecodeFile(it->second, decoder);
    if (colour == nullptr)
        return nullptr;
    // The alpha plane is filed under the key, so "face" and "face.png" find the same one.
    const std::string alphaPath =
        common::ToLower(common::GetDirectoryName(it->second) + "sp\\" + key + ".bmp");
    // Without an alpha file the colour surface goes to the caller as it is, together with its
    // reference.
    if (!filesystem::FileExists(alphaPath))
        return colour;
    ISurface* alpha = DecodeFile(alphaPath, decoder);
    // An alpha file that is there but doesn't decode fails the whole load; the colour picture
    // isn't returned alone.
    if (alpha == nullptr) {
        colour->Release();
        return nullptr;
    }
    ISurface* merged = nullptr;
    const int width = colour->GetWidth();
    const int height = colour->GetHeight();
    // Both pictures must be 32-bit and of the same size, since the loop below copies four-byte
    // pixels at equal positions. Otherwise merged stays null, both sources are released and the
    // caller gets null.
    if (factory != nullptr && colour->GetBitsPerPixel() == 32 && alpha->GetBitsPerPixel() == 32 &&
        colour->HasColour() && alpha->HasAlpha() && alpha->GetWidth() == width &&
        alpha->GetHeight() == height)
        merged = factory->CreateColourAlpha(width, height, 32);
    if (merged != nullptr) {
        for (int y = 0; y < height; ++y) {
            // Row addresses are asked for on each line because the three surfaces may differ in
            // pitch. Within a row, pixel 2 takes bytes 8 to 10 from the colour picture and byte 11
            // from the alpha plane.
            std::uint8_t* out = merged->GetPixelAddress(0, y);
            const std::uint8_t* in = colour->GetPixelAddress(0, y);
            const std::uint8_t* a = alpha->GetPixelAddress(0, y);
            for (int x = 0; x < width; ++x) {
                out[x * 4 + 0] = in[x * 4 + 0];
                out[x * 4 + 1] = in[x * 4 + 1];
                out[x * 4 + 2] = in[x * 4 + 2];
                out[x * 4 + 3] = a[x * 4 + 3];
            }
        }
    }
    colour->Release();
    alpha->Release();
    return merged;
}

}  // namespace cgmanager
