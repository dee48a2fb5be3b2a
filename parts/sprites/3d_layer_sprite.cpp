/*
 * Keeps a 1 x 1 picture and the number of the 3D plug-in bound to it, -1 for none. CreatePlugin
 * makes the picture first because the bind needs its sprite number; ReleasePlugin goes the other
 * way and drops the picture last. Save and Load put one presence byte ahead of the state that the
 * plug-in host reads and writes itself.
 */
#include "parts/sprites/3d_layer_sprite.h"

#include "foundation/debug_printf.h"
#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "foundation/text/sjis_literal.h"
#include "parts/sprites/3d_plugin_host.h"

namespace partsengine {

namespace {

void Report(const char* message) {
    common::DebugPrintf("%s", common::SJ(message).c_str());
}

}  // namespace

C3DLayerSprite::C3DLayerSprite(CSpriteEngineWrapper* engine, CSurfaceSource* factory, CPixelLibrary* graph)
    : CTargetSprite(engine, factory, graph) {}

C3DLayerSprite::~C3DLayerSprite() {
    // ReleasePlugin returns early when the host refuses, with the picture still held, so the
    // picture is released separately afterwards.
    ReleasePlugin();
    m_picture.ReleaseSprite();
}

bool C3DLayerSprite::CreatePlugin() {
    ReleasePlugin();
    // The handle takes a free number when empty and replaces the surface of
    // the one it holds otherwise, emptying itself when that fails.
    if (!m_picture.CreateSurface(1, 1)) {
        Report("【３Ｄレイヤパーツ】スプライトの作成に失敗しました。");
        return false;
    }
    I3DPluginHost* host = Get3DPluginHost();
    const int plugin = host->CreatePlugin();
    if (plugin == -1) {
        Report("【３Ｄレイヤパーツ】プラグインの作成に失敗しました。");
        return false;
    }
    if (!host->BindPlugin(plugin, m_picture.GetNumber())) {
        Report("【３Ｄレイヤパーツ】プラグインのバインドに失敗しました。");
        // Nobody else knows its number: release it here or it stays for good.
        host->ReleasePlugin(plugin);
        return false;
    }
    // Stored only after the bind, so a failed attempt leaves no new number behind.
    m_plugin = plugin;
    return true;
}

bool C3DLayerSprite::ReleasePlugin() {
    if (m_plugin != -1) {
        I3DPluginHost* host = Get3DPluginHost();
        // On a refusal both the number and the picture are kept, so a later call tries again.
        if (!host->UnbindPlugin(m_plugin)) {
            Report("【３Ｄレイヤパーツ】プラグインのアンバインドに失敗しました\n");
            return false;
        }
        if (!host->ReleasePlugin(m_plugin)) {
            Report("【３Ｄレイヤパーツ】プラグインの解放に失敗しました\n");
            return false;
        }
        m_plugin = -1;
    }
    m_picture.ReleaseSprite();
    return true;
}

bool C3DLayerSprite::Save(fileimage::CFileImageMaker& writer) const {
    writer.GetVector().push_back(m_plugin != -1 ? 1 : 0);
    return m_plugin == -1 || Get3DPluginHost()->SaveState(m_plugin, writer);
}

bool C3DLayerSprite::Load(fileimage::CFileImageAnalyser& reader) {
    std::uint8_t has = 0;
    if (!reader.ReadBytes(&has, 1)) {
        return false;
    }
    // Any value other than 1 counts as no plug-in, and no host state is read after it.
    if (has != 1) {
        ReleasePlugin();
    } else if (!CreatePlugin() || !Get3DPluginHost()->LoadState(m_plugin, reader)) {
        return false;
    }
    m_dirty = true;
    return true;
}

}  // namespace partsengine
