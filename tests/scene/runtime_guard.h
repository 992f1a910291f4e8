// Sets the scene's program-wide context for one test and puts the previous one back afterwards.
#pragma once

#include "scene/runtime.h"

namespace scenetest {

class RuntimeGuard {
public:
    RuntimeGuard() : saved_(scene::runtime()) { scene::runtime() = scene::Runtime{}; }
    ~RuntimeGuard() { scene::runtime() = saved_; }
    RuntimeGuard(const RuntimeGuard&) = delete;
    RuntimeGuard& operator=(const RuntimeGuard&) = delete;

private:
    scene::Runtime saved_;
};

}  // namespace scenetest
