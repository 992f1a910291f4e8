// Element lists: counted references, a cursor, and purging without a second search.
#include "scene/element_list.h"

#include "scene/scene_element.h"

namespace scene {

// Keeps elements in a doubly-linked list between two sentinel nodes that hold no element, so
// linking and unlinking need no special case at the ends. Insertions go through linkAfter, which
// raises the element's reference count; removeCurrent lowers it again. The cursor is null when
// there is no current element and never rests on a sentinel.
ElementList::ElementList() : head_(new Node), tail_(new Node) {
    head_->next = tail_;
    tail_->previous = head_;
    tail_->next = tail_;
}

ElementList::~ElementList() {
    clear();
    delete head_;
    delete tail_;
}

void ElementList::rewind() { cursor_ = head_->next == tail_ ? nullptr : head_->next; }

SceneElement* ElementList::current() const { return cursor_ ? cursor_->element : nullptr; }

bool ElementList::next() {
    if (!cursor_ || cursor_->next == tail_) {
        cursor_ = nullptr;
        return false;
    }
    cursor_ = cursor_->next;
    return true;
}

SceneElement* ElementList::nextElement() {
    next();
    return current();
}

SceneElement* ElementList::first() {
    rewind();
    return current();
}

ElementList::Node* ElementList::linkAfter(Node* at, SceneElement* element) {
    // Reads at->next before it is overwritten below. at may be head_ but not tail_, whose next is
    // itself.
    Node* node = new Node{at, at->next, element};
    at->next->previous = node;
    at->next = node;
    ++count_;
    ++element->refCount_;
    return node;
}

void ElementList::pushFront(SceneElement* element) {
    if (!element) return;
    cursor_ = linkAfter(head_, element);
}

void ElementList::pushBack(SceneElement* element) {
    if (!element) return;
    cursor_ = linkAfter(tail_->previous, element);
}

void ElementList::insertBefore(SceneElement* element) {
    if (!element) return;
    if (!cursor_) return pushFront(element);
    linkAfter(cursor_->previous, element);
}

void ElementList::insertAfter(SceneElement* element) {
    if (!element) return;
    if (!cursor_) return pushFront(element);
    linkAfter(cursor_, element);
}

SceneElement* ElementList::removeCurrent() {
    if (!cursor_) return nullptr;
    Node* node = cursor_;
    node->previous->next = node->next;
    node->next->previous = node->previous;
    // The cursor already stands on the following node, so purge must not call next after a
    // removal.
    cursor_ = node->next == tail_ ? nullptr : node->next;
    SceneElement* element = node->element;
    delete node;
    --count_;
    // With a count of 2, the first removal returns the element; the second deletes it and returns
    // null instead of a dangling pointer.
    if (--element->refCount_ == 0) {
        delete element;
        return nullptr;
    }
    return element;
}

void ElementList::purge() {
    rewind();
    // Taken up front because removeCurrent lowers count_ during the loop.
    const int before = count_;
    for (int i = 0; i < before && cursor_; ++i) {
        if (cursor_->element->dead())
            removeCurrent();
        else
            next();
    }
}

void ElementList::markAllDead() {
    for (Node* n = head_->next; n != tail_; n = n->next) n->element->setDead(true);
    cursor_ = nullptr;  // where a walk with the cursor would have left it
}

void ElementList::clear() {
    // An element another list still holds survives the purge, but stays marked dead.
    markAllDead();
    purge();
}

}  // namespace scene
