#pragma once

// Parses ".flat" bytes with the real image decoder, reached through a test
// main system as the player reaches it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data_files/qpk/qpk_factory.h"
#include "foundation/app.h"
#include "foundation/files/file_path.h"
#include "graphics/decodecg/decode_cg.h"
#include "graphics/surface_factory.h"
#include "parts/flat/flat_data.h"
#include "platform/text/sjis.h"
#include "testing/flat_writer.h"
#include "testing/image_writers.h"
#include "testing/test_main_system.h"

namespace partsengine::flattest {

using testsupport::FlatBytes;

struct FlatDataDeleter {
    void operator()(CFlatData* data) const { data->Release(); }
};
using FlatDataPtr = std::unique_ptr<CFlatData, FlatDataDeleter>;

// Releases what a unique_ptr holds of the engine's reference-counted objects.
template <typename T>
struct Releaser {
    void operator()(T* object) const { object->Release(); }
};

inline std::string Sjis(const std::string& utf8) {
    return platform::text::Utf8ToSjis(utf8);
}

// A PNG whose pixels are all distinct; RGBA or RGB.
inline FlatBytes Png(int width, int height, bool alpha) {
    const int channels = alpha ? 4 : 3;
    FlatBytes samples(static_cast<std::size_t>(width * height * channels));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return testsupport::WritePNG(width, height, alpha ? 6 : 2, 8, samples);
}

// A PNG of size n x n, so that a sprite's width says which image it shows.
inline FlatBytes Square(int n) {
    return testsupport::WritePNG(n, n, 6, 8, FlatBytes(static_cast<std::size_t>(n * n * 4), 200));
}

class FlatFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mainsystem::Create());
        ASSERT_TRUE(mainsystem::Register(&m_system));
        surfacefactory::Create();
        decodecg::Create();
        qpkfactory::Create();
    }
    void TearDown() override {
        qpkfactory::Destroy();
        decodecg::Destroy();
        surfacefactory::Destroy();
        mainsystem::Destroy();
        filesystem::SetBaseFolderPath("");
    }

    static FlatDataPtr Parse(const FlatBytes& bytes, bool* ok = nullptr) {
        FlatDataPtr data(new CFlatData());
        const bool parsed = data->Parse(bytes.data(), static_cast<std::int64_t>(bytes.size()));
        if (ok)
            *ok = parsed;
        return data;
    }

    ::testsupport::CTestMainSystem m_system;
};

}  // namespace partsengine::flattest
