#pragma once
// Writes the stunt and racing levels as level data: a stretch of the city's road with its
// buildings, a ramp up onto a row of roofs joined by narrow bridges and a ramp back down, the
// numbered checkpoints along it, death zones under the roofs, spinning coins, cash and a health
// kit at the start, breakable and exploding street props, the player's vehicles and (racing)
// three computer racers on a path round a loop. One seed always gives the same level.
#include <nlohmann/json.hpp>

#include <string>

namespace citygen {

enum class CourseKind { Stunt, Racing };

struct CourseCounts {
    int checkpoints = 0;
    int deathZones = 0;
    int roofs = 0;
    int racers = 0;
    int pathNodes = 0;
    int coins = 0;
    int props = 0;
};

// The template name of course `number` (1-based): "StuntLevel7", "RacingLevel3".
std::string CourseName(CourseKind kind, int number);
// How many of each kind the game ships.
inline constexpr int kShippedCourses = 20;

// The level template. Throws std::invalid_argument for a number below 1.
nlohmann::ordered_json GenerateCourse(CourseKind kind, int number, CourseCounts* counts = nullptr);

}  // namespace citygen
