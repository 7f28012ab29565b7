// Development aids kept in the shipped game: a test menu that picks a scene and a test level, and a crowd
// test grid of copies that switch material on the A and S keys.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/render/MeshRenderer.h"

namespace fortfall {

class TestModeScript : public ff::Component {
    FF_COMPONENT(TestModeScript)
public:
    static void Methods(ff::MethodTable<TestModeScript>& m) {
        m("SelectLevel", &TestModeScript::SelectLevel);
        m("SetLevel", &TestModeScript::SetLevel);
    }
    void SelectLevel(int scene);
    void SetLevel(int level);
    // The test menu has no screen manager: quitting from here must still reset the loading-screen flag.
    void OnApplicationQuit() override;
};

class SpawnManager : public ff::Component {
    FF_COMPONENT(SpawnManager)
public:
    ff::Ref<ff::GameObject> spawnTemplate;
    int gridWidth = 0;
    int gridHeight = 0;
    std::string idle;
    std::string run;
    std::vector<ff::Ref<ff::MeshRenderer>> agents;

    template <class V>
    void Fields(V& v) {
        v("spawnTemplate", spawnTemplate);
        v("gridWidth", gridWidth);
        v("gridHeight", gridHeight);
        v("idle", idle);
        v("run", run);
    }
    void Start() override;
    void Update() override;
};

}  // namespace fortfall
