/*
 * Gives tests a temporary game folder, a running set of graphics components and generated pictures
 * to put in it. SetUp creates the components but does not call cgmanager::Init, because a test
 * first has to write the files that Init will read. PictureQNT makes a surface, encodes it and
 * returns the bytes, and HoldsPicture later checks a decoded surface against the same formula.
 * Both sides depend on MakePicture's byte layout, so a change to it must be made in both.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data_files/qpk/qpk_factory.h"
#include "foundation/app.h"
#include "foundation/files/file_path.h"
#include "graphics/cgmanager/cg_manager.h"
#include "graphics/chipmunk/sprite_engine.h"
#include "graphics/decodecg/decode_cg.h"
#include "graphics/drawpluginmanager/app.h"
#include "graphics/encodecg/app.h"
#include "graphics/graph.h"
#include "graphics/surface_factory.h"
#include "platform/dialog/box_recorder.h"
#include "testing/qpk_writer.h"
#include "testing/temp_folder.h"
#include "testing/test_main_system.h"

namespace cgtest {

// A game folder with the graphics components made as the main system makes
// them, a test main system registered, and helpers for picture fixtures.
class CGGame : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.Ok());
        // The base folder is global to the process, so the old one is kept for TearDown to
        // restore.
        m_savedBase = filesystem::GetBaseFolderPath();
        filesystem::SetBaseFolderPath(m_folder.System());
        m_main.m_codeName = "Test.jab";
        mainsystem::Create();
        // The fixture owns this object. TearDown destroys the main system component before the
        // fixture's members go, so the registered pointer does not outlive it.
        mainsystem::Register(&m_main);
        surfacefactory::Create();
        graph::Create();
        decodecg::Create();
        qpkfactory::Create();
        drawpluginmanager::Create();
        cgmanager::Create();
    }
    void TearDown() override {
        // SetUp does not create this one. It is torn down here first for tests that do, and the
        // others follow in reverse order of creation.
        chipmunk::Destroy();
        cgmanager::Destroy();
        drawpluginmanager::Destroy();
        qpkfactory::Destroy();
        decodecg::Destroy();
        graph::Destroy();
        surfacefactory::Destroy();
        mainsystem::Destroy();
        filesystem::SetBaseFolderPath(m_savedBase);
    }

    // A picture whose pixels follow from (x, y, seed): blue x, green y, red seed.
    static ISurface* MakePicture(int width, int height, int seed, bool alpha = true) {
        ISurfaceFactory* factory = surfacefactory::GetSurfaceFactory();
        ISurface* surface =
            alpha ? factory->CreateColourAlpha(width, height, 32) : factory->CreateColour(width, height, 32);
        // The surface does not depend on the factory, so the reference can go back before the
        // pixels are filled.
        factory->Release();
        for (int y = 0; y < height; ++y) {
            std::uint8_t* row = surface->GetPixelAddress(0, y);
            for (int x = 0; x < width; ++x) {
                // Values wrap at 256, so x = 300 is stored as 44. HoldsPicture applies the same
                // cast and still matches on large pictures.
                row[x * 4 + 0] = static_cast<std::uint8_t>(x);
                row[x * 4 + 1] = static_cast<std::uint8_t>(y);
                row[x * 4 + 2] = static_cast<std::uint8_t>(seed);
                // Without alpha the fourth byte is a constant 255 instead of x + y.
                row[x * 4 + 3] = static_cast<std::uint8_t>(alpha ? (x + y) : 255);
            }
        }
        return surface;
    }
    static std::vector<std::uint8_t> EncodeQNT(ISurface* surface) {
        IEncodeCG* encoder = encodecg::CreateEncoder();
        IMemory* bytes = encoder->EncodeQNT(surface, 0);
        // Copied out before the release below, since the buffer belongs to the memory object.
        std::vector<std::uint8_t> out(bytes->GetBuffer(), bytes->GetBuffer() + bytes->GetSize());
        bytes->Release();
        encoder->Release();
        return out;
    }
    static std::vector<std::uint8_t> PictureQNT(int width, int height, int seed, bool alpha = true) {
        ISurface* surface = MakePicture(width, height, seed, alpha);
        std::vector<std::uint8_t> bytes = EncodeQNT(surface);
        surface->Release();
        return bytes;
    }
    // True when the surface holds MakePicture(width, height, seed) in the rectangle at (sx, sy).
    static bool HoldsPicture(ISurface* surface, int seed, int sx = 0, int sy = 0) {
        // Walks the surface's own size, so a picture of the wrong dimensions can still pass and
        // tests check the width separately where it matters. With sx = 2 the first pixel must have
        // blue 2. The fourth byte is not compared.
        for (int y = 0; y < surface->GetHeight(); ++y) {
            const std::uint8_t* row = surface->GetPixelAddress(0, y);
            for (int x = 0; x < surface->GetWidth(); ++x) {
                if (row[x * 4 + 0] != static_cast<std::uint8_t>(x + sx) ||
                    row[x * 4 + 1] != static_cast<std::uint8_t>(y + sy) ||
                    row[x * 4 + 2] != static_cast<std::uint8_t>(seed))
                    return false;
            }
        }
        return true;
    }

    // The archive must have this name for the manager to find it.
    std::string ArchiveHostPath() const { return m_folder.Host("TestCG.qpk"); }

    testsupport::TempFolder m_folder;
    testsupport::CTestMainSystem m_main;
    // Captures message boxes and debug texts so that tests can read them back.
    platform::dialog::CBoxRecorder m_boxes;
    std::string m_savedBase;
};

}  // namespace cgtest
