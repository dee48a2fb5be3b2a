#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine3d/resources/resource_manager.h"
#include "engine3d/resources/tests/test_images.h"
#include "engine3d/scene/model/2d_detection.h"
#include "engine3d/groundwork/engine_error.h"
#include "engine3d/scene/model/instance.h"
#include "engine3d/scene/model/instance_list.h"
#include "engine3d/groundwork/light_param_list.h"
#include "foundation/threads/event.h"
#include "foundation/files/file_image_maker.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/worker_thread_manager.h"
#include "platform/headless/box_recorder.h"
#include "testing/mot_writer.h"
#include "testing/pol_writer.h"
#include "testing/qdr_writer.h"
#include "testing/temp_folder.h"

// A game folder for scene tests, its resource manager, one worker and one
// ground, and a gate job that holds the worker until the test opens it.
//
// Archive "Data\3DData.red": "Floor" (a 10 x 10 collision floor at y 1 with
// a wall along z = 10, and a visible mesh), "Hero" (three bones in a chain,
// motions "Walk" and "Run" of three tracks and "Wave" of two),
// "Light\Day.litp", effects "Fx\Spark" (loop 20-60) and "Fx\Smoke" (only a
// loop start), "Floor\Floor.3de" (an effect named like the floor model),
// "Fx\Fire\Fire.png" with "[1]" and "[2]". Loose (debug mode):
// "Loose\Loose.pol", a copy of the floor.
namespace scenetest {

using Bytes = std::vector<std::uint8_t>;
using Pol = testsupport::CPOLWriter;

inline Pol::Object Square(const std::string& name, float x, float z, float size, float y) {
    Pol::Object object;
    object.name = name;
    const float corners[4][2] = {{x, z}, {x + size, z}, {x + size, z + size}, {x, z + size}};
    for (const auto& corner : corners) {
        Pol::Vertex vertex;
        vertex.x = corner[0];
        vertex.y = y;
        vertex.z = corner[1];
        object.vertices.push_back(vertex);
        object.uvs[0].push_back({0.0f, 0.0f});
    }
    // Reversed when read: these come out upward.
    for (const auto& c : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 3}}) {
        Pol::Face face;
        face.vertex = c;
        face.uv[0] = c;
        object.faces.push_back(face);
    }
    return object;
}

// Positions are scaled by 0.0254 when read: 10 units are 10 / 0.0254 in the file.
constexpr float kInch = 1.0f / 0.0254f;

inline Bytes FloorModel() {
    Pol::Model model;
    model.objects.push_back(Square("collision", 0, 0, 10 * kInch, kInch));
    // A wall: vertical, so it adds no ground.
    Pol::Object wall = Square("collision", 0, 0, 10 * kInch, 0);
    for (std::size_t i = 0; i < wall.vertices.size(); ++i) {
        wall.vertices[i].y = (i < 2 ? 1.0f : 4.0f) * kInch;
        wall.vertices[i].z = 10 * kInch;
    }
    model.objects.push_back(wall);
    model.objects.push_back(Square("Visible", 0, 0, 10 * kInch, 1.5f * kInch));
    return Pol::Write(model);
}

inline Bytes HeroModel() {
    Pol::Model model;
    for (int i = 0; i < 3; ++i) {
        Pol::Bone bone;
        bone.name = "Bone" + std::to_string(i);
        bone.id = i + 1;
        bone.parentId = i == 0 ? -1 : i;
        bone.position = {i == 0 ? 0.0f : kInch, 0.0f, 0.0f};
        model.bones.push_back(bone);
    }
    Pol::Object body = Square("Body", 0, 0, kInch, 0);
    for (std::size_t i = 0; i < body.vertices.size(); ++i)
        body.vertices[i].weights = {{static_cast<std::int32_t>(i % 3) + 1, 1.0f}};
    model.objects.push_back(body);
    return Pol::Write(model);
}

inline Bytes Motion(int tracks, int keys) {
    std::vector<std::string> names;
    std::vector<std::int32_t> parents;
    for (int i = 0; i < tracks; ++i) {
        names.push_back("Bone" + std::to_string(i));
        parents.push_back(i - 1);
    }
    return testsupport::CMOTWriter::Write(testsupport::CMOTWriter::Simple(names, parents, keys));
}

inline Bytes Text(const std::string& utf8) {
    const std::string& sjis = common::SJ(utf8.c_str());
    return Bytes(sjis.begin(), sjis.end());
}

inline Bytes LightFile(float first) {
    sealengine::CLightParamList params;
    params.Values()[0] = first;
    fileimage::CFileImageMaker maker;
    params.Write(maker);
    return maker.GetVector();
}

// Releases the worker when opened; counts how often it ran.
class GateJob : public IWorkerThread {
public:
    explicit GateJob(thread::CEvent* gate) : m_gate(gate) {}
    int AddRef() override { return ++m_refs; }
    int Release() override {
        const int count = --m_refs;
        if (count == 0)
            delete this;
        return count;
    }
    void Run() override { m_gate->Wait(); }

private:
    thread::CEvent* m_gate;
    std::atomic<int> m_refs{1};
};

class SceneFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.Ok());
        ClearErrors();
        using Entry = testsupport::CQDRWriter::Entry;
        std::vector<Entry> entries = {
            Entry("Floor\\Floor.pol", FloorModel(), 0),
            Entry("Hero\\Hero.pol", HeroModel(), 0),
            Entry("Hero\\Walk.mot", Motion(3, 5)),
            Entry("Hero\\Run.mot", Motion(3, 8)),
            Entry("Hero\\Wave.mot", Motion(2, 5)),
            Entry("Light\\Day.litp", LightFile(0.25f)),
            Entry("Fx\\Spark\\Spark.3de",
                  Text("ループ開始フレーム = 20 ループ終了フレーム = 60 "
                       "オブジェクト \"spark\" = { 位置 = { 10, 0, 0, 0 }, { 40, 0, 0, 0 } 個数 = 3 子フレーム = 50 }")),
            Entry("Fx\\Smoke\\Smoke.3de",
                  Text("ループ開始フレーム = 20 オブジェクト \"smoke\" = { 位置 = { 5, 0, 0, 0 }, { 30, 0, 0, 0 } "
                       "個数 = 0 }")),
            Entry("Floor\\Floor.3de", Text("オブジェクト \"floor\" = { 位置 = { 0, 0, 0, 0 } 個数 = 0 }")),
            Entry("Fx\\Fire\\Fire.png", Bytes{'P', 'N', 'G'}),
            Entry("Fx\\Fire\\Fire[1].png", Bytes{'P', 'N', 'G'}),
            Entry("Fx\\Fire\\Fire[2].png", Bytes{'P', 'N', 'G'}),
        };
        for (Entry& extra : ExtraEntries())
            entries.push_back(std::move(extra));
        const Bytes archive = testsupport::CQDRWriter::Write(entries);
        ASSERT_TRUE(m_folder.Write("Data/3DData.red", std::string(archive.begin(), archive.end())));
        const Bytes loose = FloorModel();
        ASSERT_TRUE(m_folder.Write("Loose/Loose.pol", std::string(loose.begin(), loose.end())));
        m_debugMode.m_debug = true;
        m_manager =
            std::make_unique<sealengine::CResourceManager>(nullptr, m_managerDecoder, m_managerFactory, &m_debugMode);
        ASSERT_TRUE(m_manager->OpenArchive(m_folder.SystemFolder()));
        ASSERT_TRUE(m_gate.Create());
        ASSERT_TRUE(m_workers.Start());
        SetUpList(m_list);
    }
    void TearDown() override {
        m_gate.Set();
        m_workers.WaitIdle();
        m_list.Clear();
        m_workers.WaitIdle();
        m_ground.Clear();
        ClearErrors();
    }

    // More archive entries, and the decoder and surface factory handed to
    // the resource manager (set before SetUp; none by default).
    virtual std::vector<testsupport::CQDRWriter::Entry> ExtraEntries() { return {}; }

    void SetUpList(sealengine::CInstanceList& list) {
        list.SetWorkerThreads(&m_workers);
        list.SetResourceManager(m_manager.get());
    }

    // Holds the worker until OpenGate: jobs posted meanwhile stay queued.
    void CloseGate() {
        m_gate.Reset();
        m_workers.AddJob(new GateJob(&m_gate));
    }
    void OpenGate() { m_gate.Set(); }

    static std::vector<std::string> Errors() {
        thread::CCriticalLock lock(&sealengine::g_errorQueueSection);
        return sealengine::g_errorQueue;
    }
    static void ClearErrors() {
        thread::CCriticalLock lock(&sealengine::g_errorQueueSection);
        sealengine::g_errorQueue.clear();
    }

    // A new instance of the list (background as the list's flag says).
    sealengine::CInstance* Make(int type) {
        const int n = m_list.Add(&m_ground);
        sealengine::CInstance* instance = m_list.GetInstance(n);
        instance->SetType(type);
        return instance;
    }

    testsupport::TempFolder m_folder;
    platform::dialog::CBoxRecorder m_recorder;
    engine3dtest::FakeDebugMode m_debugMode;
    IDecodeCG* m_managerDecoder = nullptr;
    ISurfaceFactory* m_managerFactory = nullptr;
    std::unique_ptr<sealengine::CResourceManager> m_manager;
    thread::CEvent m_gate;
    thread::CWorkerThreadManager m_workers;
    sealengine::C2DDetection m_ground;
    sealengine::CInstanceList m_list;
};

}  // namespace scenetest
