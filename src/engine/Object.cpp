/*
 * Issues each object's id and life token at construction.
 */
#include "engine/Object.hpp"

#include <atomic>

namespace engine {

// Atomic, so concurrent constructions get distinct ids.
static std::atomic<uint64_t> g_nextId{1};

Object::Object() : instanceId_(g_nextId++), life_(std::make_shared<char>(0)) {}
Object::~Object() = default;

}  // namespace engine
