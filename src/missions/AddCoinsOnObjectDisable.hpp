#pragma once
// Pays coinsToAdd (cut toward zero) into the wallet each time its object is hidden.
#include "engine/Reflect.hpp"

class AddCoinsOnObjectDisable : public engine::Component {
    SKY_COMPONENT(AddCoinsOnObjectDisable, engine::Component)
public:
    float coinsToAdd = 0.f;

    void OnDisable() override;
};
