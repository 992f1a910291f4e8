// The scene: the master list of the running game.
#include "scene/scene.h"

namespace scene {

void Scene::add(SceneElement* element) { masterList_.insertByDepth(element); }

void Scene::clearAll() { masterList_.clear(); }

void Scene::purgeAll() { masterList_.purge(); }

}  // namespace scene
