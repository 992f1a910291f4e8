// The base of the game object: the master list of every element of the running game.
#pragma once

#include "scene/scene_list.h"

namespace scene {

class SceneElement;

class Scene {
public:
    Scene() = default;
    // Clears the master list: its elements are released.
    virtual ~Scene() = default;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // insertByDepth into the master list, which takes a reference (and, with the last, ownership).
    void add(SceneElement* element);
    // Every element marked dead and released.
    void clearAll();
    // Dead elements leave the master list.
    void purgeAll();

    SceneList& masterList() { return masterList_; }
    const SceneList& masterList() const { return masterList_; }

private:
    SceneList masterList_;
};

}  // namespace scene
