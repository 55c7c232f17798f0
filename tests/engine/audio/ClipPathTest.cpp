// A sound clip's file named in data stays inside the assets folder.
#include "engine/SceneDataFiles.hpp"

#include "engine/audio/AudioClip.hpp"

using namespace engine;

using ClipPathTest = SceneFileTest;

// One path climbs out with "..", one is absolute, and a relative one serves as the accepted
// control.
TEST_F(ClipPathTest, AFileOutsideTheAssetsIsRefusedWhereItIsNamed) {
    files.Write("data/SoundList.json", R"({"format": 1, "type": "SoundList", "sounds": [
        {"name": "Up", "length": 1, "file": "../../etc/passwd"},
        {"name": "Root", "length": 1, "file": "/etc/passwd"},
        {"name": "Shot", "length": 1, "file": "sounds/shot.wav"}]})");
    AudioClips::Clear();
    // A refused path costs an entry only its file, so all three still count; ASSERT stops here
    // otherwise, before the unchecked Find results are dereferenced.
    ASSERT_EQ(AudioClips::LoadSoundList("SoundList"), 3);
    EXPECT_EQ(AudioClips::Find("Up")->file, "");
    EXPECT_EQ(AudioClips::Find("Root")->file, "");
    EXPECT_EQ(AudioClips::Find("Shot")->file, "sounds/shot.wav");
    // The message gives the entry's zero-based place in the array: "Up" is sounds[0].
    EXPECT_TRUE(Said({"SoundList.json: sounds[0].file: ", "leaves the assets folder"})) << AllSaid();
    EXPECT_TRUE(Said({"SoundList.json: sounds[1].file: ", "leaves the assets folder"})) << AllSaid();
    AudioClips::Clear();
}
