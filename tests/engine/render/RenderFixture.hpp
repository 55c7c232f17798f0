/*
 * Silences the log, zeroes its counts and resets the global runtime before each test, then resets
 * the runtime again before logging comes back.
 */
#pragma once
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"

#include <gtest/gtest.h>

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetQuiet(true);
        engine::Log::ResetCounts();
        engine::Runtime::Get().Reset();
    }
    void TearDown() override {
        engine::Runtime::Get().Reset();
        engine::Log::SetQuiet(false);
    }
    static void Frames(int n) { engine::Runtime::Get().RunFrames(n); }
};
