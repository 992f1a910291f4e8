// The element list the scene ticks and draws: phases in order, insertion by depth.
#pragma once

#include "scene/element_list.h"

namespace scene {

class SceneList : public ElementList {
public:
    // move, then update, on each element from first to last.
    void tickAll();
    // expire on each element from first to last.
    void expireAll();
    // purge, then draw on each element from first to last (deepest first when inserted by depth).
    void drawAll();
    // Before the first element whose posZ is <= the new one's, else at the end: the list stays in
    // non-increasing depth, equal depths newest first.
    void insertByDepth(SceneElement* element);
};

}  // namespace scene
