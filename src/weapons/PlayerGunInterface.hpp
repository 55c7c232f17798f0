#pragma once
// What the gun rack asks of a gun once it has been shown: re-arm.
class PlayerGunInterface {
public:
    virtual ~PlayerGunInterface() = default;
    virtual void doNormal() = 0;
};
