#pragma once
// Smooth two-dimensional noise in 0..1, the same for the same point in every run.
namespace engine::Mathf {

float PerlinNoise(float x, float y);

}  // namespace engine::Mathf
