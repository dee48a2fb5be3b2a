#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data_files/ex/define_data.h"
#include "data_files/ex/define_data_list.h"
#include "data_files/ex/format_data.h"
#include "data_files/ex/tree.h"

namespace fileimage {
class CFileImageAnalyser;
}

namespace exfile {

// Reads a compiled EX file image into the definitions of a list: a header
// block, then a scrambled zlib body of typed records. Carries no state between
// calls. Failures are shown where the file format says, and the read ends
// false; definitions made before a failure stay in the list.
class CAnalyseEX {
public:
    // Nesting deeper than these (tables in table cells, formats of such
    // columns, tree nodes) is taken for damage: the reader recurses per level.
    static constexpr int kMaxTableDepth = 64;
    static constexpr int kMaxTreeDepth = 1024;
    // Deflate cannot shrink data by more than this: a larger announced size
    // is damage, and must not decide an allocation.
    static constexpr std::uint64_t kMaxInflateRatio = 1032;

    CAnalyseEX() = default;
    virtual ~CAnalyseEX() = default;

    // Adds the image's definitions to the list (which should be empty).
    bool Analyse(const std::uint8_t* image, std::size_t size, CDefineDataList& list);
    bool Analyse(const std::vector<std::uint8_t>& image, CDefineDataList& list) {
        return Analyse(image.data(), image.size(), list);
    }

    // The body scramble undone on one byte: rotated by 8 minus its count of
    // set bits, right when that count is odd, left when even.
    static std::uint8_t UnscrambleByte(std::uint8_t byte);

private:
    // What one record read shares down its recursion. Set on damage that no
    // enclosing level may step over (a count beyond the bytes left, nesting
    // beyond the limits).
    struct ReadState {
        CDefineDataFactory* factory;
        bool broken = false;
    };
    using Reader = fileimage::CFileImageAnalyser;

    bool ReadRecords(Reader& body, std::uint32_t count, CDefineDataFactory& factory);
    // The payload of a record of this kind into data; prefix goes before the
    // names of ints, floats, strings and arrays (tree leaves).
    bool ReadPayload(Reader& reader, ReadState& state, int kind, CDefineData& data, const std::string& prefix,
                     int treeDepth);
    bool ReadFormats(Reader& reader, ReadState& state, std::vector<CFormatData>& formats, int depth);
    bool ReadRows(Reader& reader, ReadState& state, std::vector<CDefineData::Row>& rows, int depth);
    bool ReadTreeNode(Reader& reader, ReadState& state, CTree& node, const std::string& prefix, int depth);
    // Removes a definition whose payload failed and shows the error code.
    void DropFailed(CDefineDataFactory& factory, CDefineData* data, int kind);
};

}  // namespace exfile
