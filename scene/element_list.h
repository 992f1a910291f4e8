// A doubly-linked list of counted references to scene elements, with a built-in cursor.
#pragma once

namespace scene {

class SceneElement;

// Every insertion adds one reference to the element; the list that removes the last reference
// deletes the element. An element may be in several lists, and in one list more than once.
// The cursor is shared state: rewind, first, purge, markAllDead, clear, the push operations (and
// SceneList's walks) move it, so do not call them on a list in the middle of walking it.
// Main thread only.
class ElementList {
public:
    ElementList();
    // clear(), then the sentinels are freed.
    virtual ~ElementList();
    ElementList(const ElementList&) = delete;
    ElementList& operator=(const ElementList&) = delete;

    // Cursor := the first element node, or null for an empty list.
    void rewind();
    // The element at the cursor; null when the cursor is null.
    SceneElement* current() const;
    // Cursor := next element node and true; at the last node (or a null cursor) null and false.
    bool next();
    SceneElement* nextElement();
    SceneElement* first();

    // The cursor ends on the new node.
    void pushFront(SceneElement* element);
    void pushBack(SceneElement* element);
    // Before / after the cursor's node, which stays current; with a null cursor, pushFront.
    void insertBefore(SceneElement* element);
    void insertAfter(SceneElement* element);

    // Unlinks the cursor's node, moving the cursor to the following element node (or null). Returns
    // the element, or null when that was its last reference (it has been deleted) or the cursor
    // was null.
    SceneElement* removeCurrent();

    // Removes every dead element, one pass from the front.
    void purge();
    // Every element in the list := dead (other lists drop them at their next purge).
    void markAllDead();
    // markAllDead, then purge.
    void clear();

    int count() const { return count_; }
    bool empty() const { return count_ == 0; }

protected:
    struct Node {
        Node* previous = nullptr;
        Node* next = nullptr;
        SceneElement* element = nullptr;
    };

    // Links a new node for `element` after `at` and returns it.
    Node* linkAfter(Node* at, SceneElement* element);

    Node* cursor_ = nullptr;
    Node* head_ = nullptr;
    Node* tail_ = nullptr;
    int count_ = 0;
};

}  // namespace scene
