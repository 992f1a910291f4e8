// The scene's list: the per-tick phases and insertion by depth.
#include "scene/scene_list.h"

#include "scene/scene_element.h"

namespace scene {

// The walks go node by node rather than through the cursor, so an element's phase may look at the
// list; they still leave the cursor at the end, as a cursor walk would.
void SceneList::tickAll() {
    for (Node* n = head_->next; n != tail_; n = n->next) {
        n->element->move();
        n->element->update();
    }
    cursor_ = nullptr;
}

void SceneList::expireAll() {
    for (Node* n = head_->next; n != tail_; n = n->next) n->element->expire();
    cursor_ = nullptr;
}

void SceneList::drawAll() {
    purge();
    for (Node* n = head_->next; n != tail_; n = n->next) n->element->draw();
    cursor_ = nullptr;
}

void SceneList::insertByDepth(SceneElement* element) {
    if (!element) return;
    for (Node* n = head_->next; n != tail_; n = n->next) {
        if (n->element->posZ() <= element->posZ()) {
            cursor_ = n;
            insertBefore(element);
            return;
        }
    }
    pushBack(element);
}

}  // namespace scene
