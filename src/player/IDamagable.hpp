#pragma once
// Anything that can take a blow. A caller finds the target by asking the struck object
// for any component that implements it:
//   if (auto* target = go->GetComponent<IDamagable<DamageObject>>()) target->Hit(blow, true);
// What the target does with the blow is its own.
template <class T>
class IDamagable {
public:
    virtual ~IDamagable() = default;
    virtual void Hit(const T& DO, bool isDamageByPlayer) = 0;
};
