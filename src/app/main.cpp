// skyline: the game's executable.
#include "engine/App.hpp"

int main(int argc, char** argv) { return engine::App::Main(argc, argv); }
