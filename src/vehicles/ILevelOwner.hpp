#pragma once
// A level or one of its tasks: what sits under it belongs to the level and goes when it goes.
// A vehicle the player takes from under one is let go of first:
//   if (seat->GetComponentInParent<ILevelOwner>(true)) vehicle->transform()->SetParent(nullptr, true);
class ILevelOwner {
public:
    virtual ~ILevelOwner() = default;
};
