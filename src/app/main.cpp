// skyline: the game's executable.
#include "engine/App.hpp"

int main(int argc, char** argv) {
    engine::App::SetVersion(SKYLINE_VERSION);
    return engine::App::Main(argc, argv);
}
