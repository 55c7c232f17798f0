#pragma once
// A one-dimensional damped spring; the web rope's wave swings on it.
class Spring_Wexo {
public:
    float strength = 0.f;
    float damper = 0.f;
    float target = 0.f;
    float velocity = 0.f;
    float value = 0.f;

    // One step of `deltaTime`: the velocity first, then the value from it.
    void Update(float deltaTime) {
        velocity += (strength * (target - value) - damper * velocity) * deltaTime;
        value += velocity * deltaTime;
    }
    void Reset() {
        velocity = 0.f;
        value = 0.f;
    }
    void SetValue(float v) { value = v; }
    void SetTarget(float t) { target = t; }
    void SetDamper(float d) { damper = d; }
    void SetStrength(float s) { strength = s; }
    void SetVelocity(float v) { velocity = v; }
    float Value() const { return value; }
};
