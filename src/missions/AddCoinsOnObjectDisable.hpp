#pragma once
// Pays coinsToAdd (cut toward zero) into the wallet when its object is hidden, then clears it,
// so a text shown again for another message does not pay the same reward twice.
#include "engine/Reflect.hpp"

class AddCoinsOnObjectDisable : public engine::Component {
    SKY_COMPONENT(AddCoinsOnObjectDisable, engine::Component)
public:
    float coinsToAdd = 0.f;

    void OnDisable() override;
};
