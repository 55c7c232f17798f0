#pragma once
// Small road networks for the traffic tests: lane chains, junctions and a player to measure
// light distances from, on a clean runtime.
#include "core/base/GameObjectsContainer.hpp"
#include "core/save/PlayerPrefsHandlerExtensions.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/PrefStore.hpp"
#include "engine/Random.hpp"
#include "engine/Report.hpp"
#include "engine/Runtime.hpp"
#include "engine/Transform.hpp"
#include "population/AIVehicle.hpp"
#include "population/Node.hpp"
#include "population/WaysControl.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class TrafficTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetQuiet(true);
        engine::Runtime::Get().Reset();
        engine::Report::Clear();
        engine::Random::InitState(21);
        GameObject* managers = GameObject::Create("Managers");
        scene = managers->AddComponent<GameObjectsContainer>();
        player = GameObject::Create("Player");
        player->tag = "Player";
        scene->CurrentPlayer().ChangeCurrentPlayer(player->transform(), CurrentPlayerStateEnum::TPCombatMode);
        // The network is built inactive and opened at once, as a level is: every node and
        // junction has its fields before any of them wakes.
        roads = GameObject::Create("Roads");
        roads->SetActive(false);
    }
    void Open() { roads->SetActive(true); }
    void TearDown() override {
        engine::Runtime::Get().Reset();
        engine::PrefStore::Global().DeleteAll();
    }
    using GameObject = engine::GameObject;
    using Vector3 = engine::Vector3;
    static void Frames(int n) { engine::Runtime::Get().RunFrames(n); }
    // Frames from one tick of an interval to the next at 60 frames a second, counted down
    // as the components count (float steps may take a frame more than the quotient).
    static int FramesPerTick(float interval) {
        const float dt = static_cast<float>(1.0 / 60.0);
        int frames = 0;
        for (float w = interval; w != 0.f; ++frames) w = engine::Mathf::MoveTowards(w, 0.f, dt);
        return frames;
    }

    // A lane node named by its place on its path, under `parent`.
    Node* MakeNode(const std::string& name, Vector3 at, GameObject* parent = nullptr) {
        GameObject* go = GameObject::Create(name, parent ? parent : roads);
        go->transform()->SetPosition(at);
        auto* node = go->AddComponent<Node>();
        node->mode = "TwoWay";
        return node;
    }
    static void Link(Node* a, Node* b) {
        a->nextNode = b->transform();
        b->previousNode = a->transform();
    }
    // A junction object (with its route node) whose ways are the given nodes.
    WaysControl* MakeJunction(const std::string& name, Vector3 at, const std::vector<Node*>& ways) {
        GameObject* go = GameObject::Create(name, roads);
        go->transform()->SetPosition(at);
        go->AddComponent<Lunderik::MapNode>();
        auto* junction = go->AddComponent<WaysControl>();
        engine::Ref<engine::Transform>* slots[] = {&junction->way1, &junction->way2, &junction->way3, &junction->way4};
        for (size_t i = 0; i < ways.size() && i < 4; ++i) *slots[i] = ways[i] ? ways[i]->transform() : nullptr;
        junction->ways = static_cast<int>(ways.size());
        return junction;
    }

    GameObjectsContainer* scene = nullptr;
    GameObject* player = nullptr;
    GameObject* roads = nullptr;
};
