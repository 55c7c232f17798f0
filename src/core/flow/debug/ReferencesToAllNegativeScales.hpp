#pragma once
// Design-time tool: finds the box-collider objects below it with a negative world scale and
// makes their scale positive.
#include "engine/Reflect.hpp"

#include <vector>

class ReferencesToAllNegativeScales : public engine::Component {
    SKY_COMPONENT(ReferencesToAllNegativeScales, engine::Component)
public:
    std::vector<engine::Ref<engine::Transform>> allChilds;
    std::vector<engine::Ref<engine::Transform>> allChildsWithNegativeSize;
    void GetAllChilds();
    void GetAllChildsWithNegativeSize();
    void MakeChildsScaleToPositive();
};
