/*
 * Builds game data in memory with the test writers, packs it into one archive on disk and opens a
 * resource manager on it; the seed functions then set up scenes over that manager and return their
 * saved bytes under file names. Data runs from Archive through CFixture into the lists, models and
 * engines, which borrow the manager, so the fixture must outlive them. CFixture and SeedImages
 * abort when a step they check fails, while EngineSeedImages leaves that seed out.
 */
#pragma once

// The game folder that the scene-state harness and its seeds share: a 3D
// data archive with a collision floor ("Floor"), a three-bone model ("Hero")
// with motions "Walk" and "Run", light parameters ("Light\Day.litp"), an
// effect ("Fx\Spark") and a billboard of three frames ("Fx\Fire"). Made once
// in a temporary folder; loads read it with debug mode off (archive only).
#include <stdlib.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "engine3d/resources/resource_manager.h"
#include "engine3d/scene/model/2d_detection.h"
#include "engine3d/scene/model/instance.h"
#include "engine3d/scene/model/instance_list.h"
#include "engine3d/groundwork/light_param_list.h"
#include "engine3d/scene/seal_engine.h"
#include "engine3d/scene/model/seal_model.h"
#include "foundation/files/file_image_maker.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/contracts/main_system_interfaces.h"
#include "platform/file/host_path.h"
#include "testing/mot_writer.h"
#include "testing/pol_writer.h"
#include "testing/qdr_writer.h"

namespace scenestatefuzz {

// The main system's clock for an engine, and a supplier over it.
class CClock : public ITimer, public IMainSystem {
public:
    // Time stands still, so saved images cannot vary with the moment they are made.
    std::uint32_t GetTime() override { return 1000; }
    // The cast picks the ITimer part before the pointer loses its type: with two bases, the
    // object's own address need not be the one a caller reads as ITimer. Other ids get null.
    void* QueryInterface(const GUID& id) override {
        return common::GUIDEquals(id, mainsystem::kIID_ITimer) ? static_cast<ITimer*>(this) : nullptr;
    }
};
class CSupplier : public IComponentSupplier {
public:
    // The counts are fixed and Release deletes nothing: the supplier lives as long as its owner
    // keeps it, whatever the engine releases.
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    IMainSystem* GetMainSystem() override { return &m_clock; }
    void* GetComponent(const GUID&) override { return nullptr; }

private:
    CClock m_clock;
};

using Bytes = std::vector<std::uint8_t>;
using Pol = testsupport::CPOLWriter;

// A flat square at height y with one corner at the origin, not centred on it. Size 400 and y 40
// cover 0 to 400 on x and z at height 40. The two triangles share the diagonal from corner 0 to
// corner 2.
inline Pol::Object Square(const std::string& name, float size, float y) {
    Pol::Object object;
    object.name = name;
    const float corners[4][2] = {{0, 0}, {size, 0}, {size, size}, {0, size}};
    for (const auto& corner : corners) {
        Pol::Vertex vertex;
        vertex.x = corner[0];
        vertex.y = y;
        vertex.z = corner[1];
        object.vertices.push_back(vertex);
        // One uv for each vertex keeps the two tables the same length, so the faces below can use
        // the same indexes for both.
        object.uvs[0].push_back({0.0f, 0.0f});
    }
    for (const auto& c : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 3}}) {
        Pol::Face face;
        face.vertex = c;
        face.uv[0] = c;
        object.faces.push_back(face);
    }
    return object;
}

// The source text is UTF-8 and the archive entry holds Shift-JIS. The bytes are copied without a
// closing zero.
inline Bytes Text(const char* utf8) {
    const std::string& sjis = common::SJ(utf8);
    return Bytes(sjis.begin(), sjis.end());
}

inline Bytes Archive() {
    Pol::Model floor;
    floor.objects.push_back(Square("collision", 400, 40));
    Pol::Model hero;
    // Ids count from 1 and parentId names an id, not an index. The three bones get (id, parent) =
    // (1, -1), (2, 1), (3, 2): one chain.
    for (int i = 0; i < 3; ++i) {
        Pol::Bone bone;
        bone.name = "Bone" + std::to_string(i);
        bone.id = i + 1;
        bone.parentId = i == 0 ? -1 : i;
        bone.position = {i == 0 ? 0.0f : 40.0f, 0.0f, 0.0f};
        hero.bones.push_back(bone);
    }
    // Each corner hangs fully on one bone, named by its id: corners 0 to 3 go to bones 1, 2, 3 and
    // 1, so the four corners use the whole chain.
    Pol::Object body = Square("Body", 40, 0);
    for (std::size_t i = 0; i < body.vertices.size(); ++i)
        body.vertices[i].weights = {{static_cast<std::int32_t>(i % 3) + 1, 1.0f}};
    hero.objects.push_back(body);
    using Mot = testsupport::CMOTWriter;
    // The bone names repeat the model's. Parents here are indexes from 0, so -1, 0, 1 describes
    // the same chain that the model gives by ids.
    const auto motion = [](int keys) {
        return Mot::Write(Mot::Simple({"Bone0", "Bone1", "Bone2"}, {-1, 0, 1}, keys));
    };
    sealengine::CLightParamList light;
    fileimage::CFileImageMaker litp;
    light.Write(litp);
    using Entry = testsupport::CQDRWriter::Entry;
    // The three frames hold just the letters PNG, not a picture; they give the billboard its
    // names, not images to decode.
    return testsupport::CQDRWriter::Write({
        Entry("Floor\\Floor.pol", Pol::Write(floor), 0),
        Entry("Hero\\Hero.pol", Pol::Write(hero), 0),
        Entry("Hero\\Walk.mot", motion(5)),
        Entry("Hero\\Run.mot", motion(8)),
        Entry("Light\\Day.litp", litp.GetVector()),
        Entry("Fx\\Spark\\Spark.3de", Text("ループ開始フレーム = 20 ループ終了フレーム = 60 "
                                           "オブジェクト \"spark\" = { 位置 = { 10, 0, 0, 0 }, { 40, 0, 0, 0 "
                                           "} 個数 = 3 子フレーム = 50 }")),
        Entry("Fx\\Fire\\Fire.png", Bytes{'P', 'N', 'G'}),
        Entry("Fx\\Fire\\Fire[1].png", Bytes{'P', 'N', 'G'}),
        Entry("Fx\\Fire\\Fire[2].png", Bytes{'P', 'N', 'G'}),
    });
}

// Owns the temporary folder and the manager reading from it. A second object makes a folder of its
// own.
class CFixture {
public:
    CFixture() {
        // mkdtemp writes the real name over the six X's in place, so it needs a writable buffer;
        // pattern then holds the folder that was made.
        std::string pattern = (std::filesystem::temp_directory_path() / "veltorun-scene-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        m_host = pattern;
        std::filesystem::create_directories(m_host + "/Data");
        const Bytes archive = Archive();
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before OpenArchive reads it below.
        std::ofstream(m_host + "/Data/3DData.red", std::ios::binary)
            .write(reinterpret_cast<const char*>(archive.data()),
                   static_cast<std::streamsize>(archive.size()));
        std::string folder;
        m_manager = std::make_unique<sealengine::CResourceManager>(nullptr, nullptr, nullptr, nullptr);
        // The manager takes the folder in Shift-JIS, while m_host keeps the host's own form for
        // the file calls.
        if (!platform::file::HostPathToSjis(m_host, folder) || !m_manager->OpenArchive(folder))
            std::abort();
    }
    ~CFixture() {
        // The manager goes first, so that it is not left over a folder that is gone. The
        // error_code overload keeps a failed removal from throwing out of the destructor.
        m_manager.reset();
        std::error_code error;
        std::filesystem::remove_all(m_host, error);
    }
    // A copy would share the folder, and the first one destroyed would delete it under the other.
    CFixture(const CFixture&) = delete;
    CFixture& operator=(const CFixture&) = delete;

    sealengine::CResourceManager* Manager() const { return m_manager.get(); }

    // A list over the fixture that loads at once (there is no worker).
    void SetUp(sealengine::CInstanceList& list) const {
        list.SetResourceManager(m_manager.get());
        list.SetBackground(false);
    }

private:
    std::string m_host;
    std::unique_ptr<sealengine::CResourceManager> m_manager;
};

// Saved scenes over the fixture: seeds of the harness.
inline std::vector<std::pair<std::string, Bytes>> SeedImages(const CFixture& fixture) {
    std::vector<std::pair<std::string, Bytes>> seeds;
    const auto save = [&](const std::string& name, const sealengine::CInstanceList& list) {
        fileimage::CFileImageMaker maker;
        if (!list.SaveState(maker))
            std::abort();
        seeds.emplace_back(name, maker.GetVector());
    };
    // Declared before the lists, so it is destroyed after them: their instances are added with its
    // address.
    sealengine::C2DDetection ground;
    {
        sealengine::CInstanceList list;
        fixture.SetUp(list);
        save("empty.bin", list);
    }
    {
        sealengine::CInstanceList list;
        fixture.SetUp(list);
        sealengine::CInstance* hero = list.GetInstance(list.Add(&ground));
        hero->SetType(2);
        hero->Load("Hero");
        hero->LoadMotion("Walk");
        hero->LoadNextMotion("Run");
        hero->m_blendMotions = true;
        hero->m_blendWeight = 0.5f;
        hero->m_motionState.m_mode = 2;
        hero->m_motionState.m_loopEnd = 4;
        hero->m_targets[0] = 1;
        sealengine::CInstance* floor = list.GetInstance(list.Add(&ground));
        floor->SetType(1);
        floor->SetPosition(1, 2, 3);
        floor->Load("Floor");
        // A third instance is added and released at once, so this image comes from a list that has
        // also lost an instance.
        list.Release(list.Add(&ground));
        save("models.bin", list);
    }
    {
        sealengine::CInstanceList list;
        fixture.SetUp(list);
        const std::pair<int, const char*> others[] = {
            {4, "Light\\Day.litp"}, {8, "Fx\\Spark"}, {3, "Fx\\Fire"}, {9, ""}, {5, "Stored"}};
        // The type is set before Load, whose argument goes with it: a file, a folder, an empty
        // name or a plain word.
        for (const auto& [type, name] : others) {
            sealengine::CInstance* instance = list.GetInstance(list.Add(&ground));
            instance->SetType(type);
            instance->Load(name);
        }
        // The indexes follow the order of the table above, as a new list is filled from 0: 0 is
        // the light file, 3 the type 9 instance that gets a line, 4 the type 5 one that gets light
        // parameters.
        list.GetInstance(0)->GetLightParams()->Values()[1] = 0.5f;
        list.GetInstance(3)->AddLine({0, 0, 0}, 1, {1, 1, 1}, 2);
        list.GetInstance(4)->CreateLightParams();
        save("others.bin", list);
    }
    return seeds;
}

// A scene model over the fixture: its instances load at once.
inline void SetUpModel(const CFixture& fixture, sealengine::CSealModel& model) {
    // The list is set up last, so whatever Reset does to the instances, it ends with this manager
    // and with background loading off.
    model.SetResourceManager(fixture.Manager());
    model.Reset();
    fixture.SetUp(model.m_instances);
}

// Saved scene-model blocks and background-CG blocks: seeds of the harness.
inline std::vector<std::pair<std::string, Bytes>> SceneModelSeedImages(const CFixture& fixture) {
    std::vector<std::pair<std::string, Bytes>> seeds;
    {
        sealengine::CSealModel model(nullptr);
        SetUpModel(fixture, model);
        fileimage::CFileImageMaker maker;
        model.Save(maker);
        seeds.emplace_back("scene_model_default.bin", maker.GetVector());
    }
    {
        sealengine::CSealModel model(nullptr);
        SetUpModel(fixture, model);
        sealengine::CInstance* floor = model.m_instances.GetInstance(model.m_instances.Add(&model.m_ground));
        floor->SetType(1);
        floor->Load("Floor");
        // Lists of different lengths and a negative value make this image differ from the default
        // one in many fields.
        model.m_switches = {{0, 1}, {2, 1}, {9, -4}};
        model.m_splitDistances = {0.5f};
        model.m_sceneList1 = {0.25f, 0.5f, 0.75f};
        // The entries must exist before the next two calls address them. One gets a name, the
        // other a number, so both forms are in the seed.
        model.m_backCGs.m_entries.resize(2);
        model.m_backCGs.SetName(0, "sky");
        model.m_backCGs.SetCGNumber(1, 5);
        model.m_renderMode = 3;
        fileimage::CFileImageMaker maker;
        model.Save(maker);
        seeds.emplace_back("scene_model_filled.bin", maker.GetVector());
        // The same background CGs are saved once more by themselves, as a block without a model
        // around it.
        fileimage::CFileImageMaker cgs;
        model.m_backCGs.Save(cgs);
        seeds.emplace_back("back_cg.bin", cgs.GetVector());
    }
    return seeds;
}

// Whole engine-state images as the program saves them: an empty scene, a
// scene with a floor instance, and a suspended one.
inline std::vector<std::pair<std::string, Bytes>> EngineSeedImages(const CFixture& fixture) {
    std::vector<std::pair<std::string, Bytes>> seeds;
    // Static, so it outlives the engines that are given its address.
    static CSupplier supplier;
    // The kinds build on each other: kind 2 has the floor of kind 1 as well and is then suspended.
    for (int kind = 0; kind < 3; ++kind) {
        sealengine::CSealEngine engine(nullptr, nullptr);
        // A kind that cannot start is left out; the others keep their own numbers in the file
        // names.
        if (!engine.Init(&supplier, nullptr, nullptr, fixture.Manager()))
            continue;
        // Turned off before the floor is loaded, so that the load is done when the state is saved.
        engine.SetThreadLoading(false);
        sealengine::CSealModel& model = engine.GetModel();
        fixture.SetUp(model.m_instances);
        if (kind >= 1) {
            sealengine::CInstance* floor =
                model.m_instances.GetInstance(model.m_instances.Add(&model.m_ground));
            floor->SetType(1);
            floor->Load("Floor");
            model.m_switches = {{0, 1}, {2, 1}};
        }
        if (kind == 2)
            engine.Suspend();
        fileimage::CFileImageMaker maker;
        // The kind is part of the name, so a failed save leaves a gap instead of shifting later
        // names.
        if (engine.SaveState(maker))
            seeds.emplace_back("engine_" + std::to_string(kind) + ".bin", maker.GetVector());
    }
    return seeds;
}

}  // namespace scenestatefuzz
