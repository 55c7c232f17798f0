/*
 * Plays the shot where the bullet is when enabled, and removes the whole object, not just this
 * component, on collision.
 */
#include "core/scene/BulletInCutScene.hpp"

#include "core/audio/GlobalAudioPlayer.hpp"
#include "engine/Runtime.hpp"
#include "engine/Transform.hpp"

SKY_DEFINE_COMPONENT(BulletInCutScene) {}

void BulletInCutScene::OnEnable() { GlobalAudioPlayer::PlaySFXAtPosition("GunShot", transform()->position()); }

void BulletInCutScene::OnCollisionEnter(const engine::Collision&) { engine::Destroy(gameObject()); }
