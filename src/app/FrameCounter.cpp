/*
 * Each Update adds one to the count and publishes it as countedFrames in the game report.
 */
#include "FrameCounter.hpp"

#include "engine/Reflect.hpp"
#include "engine/Report.hpp"

SKY_DEFINE_COMPONENT(FrameCounter) { r.Field("frames", &FrameCounter::frames); }

void FrameCounter::Update() {
    ++frames;
    engine::Report::Game()["countedFrames"] = frames;
}
