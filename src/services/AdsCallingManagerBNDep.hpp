#pragma once
#include "engine/Component.hpp"
#include "engine/GameObject.hpp"
#include "engine/Network.hpp"
#include "engine/Reflect.hpp"

// The scene component that can check the network before ads.
class AdsCallingManagerBNDep : public engine::Component {
    SKY_COMPONENT(AdsCallingManagerBNDep, engine::Component)
public:
    engine::Ref<engine::GameObject> AdloadP;
    void WaitToAdLoad();
    void InternetResponce(bool result, const engine::Network::PingResult& ping);
};
