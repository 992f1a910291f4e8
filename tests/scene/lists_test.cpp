// Element lists and the scene: cursor rules, reference counts across lists, depth order, phases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/scene.h"
#include "scene/scene_element.h"
#include "scene/scene_list.h"

namespace {

// Records its phases into a shared log and reports its destruction.
class Probe : public scene::SceneElement {
public:
    // The log is kept by reference, so the vector passed in must outlive the Probe, whose
    // destructor still writes to it.
    Probe(std::string name, std::vector<std::string>& log, float z = 0) : name_(std::move(name)), log_(log) {
        setPosition(0, 0, z);
    }
    ~Probe() override { log_.push_back(name_ + "~"); }
    void move() override { log_.push_back(name_ + ".move"); }
    void update() override {
        log_.push_back(name_ + ".update");
        // Dying here only sets a flag. The element stays in its list, and can still receive later
        // phases, until a purge removes it.
        if (dieOnUpdate) setDead(true);
    }
    void expire() override { log_.push_back(name_ + ".expire"); }
    void draw() override { log_.push_back(name_ + ".draw"); }
    bool dieOnUpdate = false;

private:
    std::string name_;
    std::vector<std::string>& log_;
};

// Walks with the list's own cursor and so moves it; a caller that needs a position afterwards must
// set it again with first().
std::vector<scene::SceneElement*> walk(scene::ElementList& list) {
    std::vector<scene::SceneElement*> out;
    for (auto* e = list.first(); e; e = list.nextElement()) out.push_back(e);
    return out;
}

}  // namespace

TEST(ElementList, CursorAndInsertions) {
    // Declared before the list so that it is destroyed after it: a Probe released late still has a
    // log to write to.
    std::vector<std::string> log;
    scene::ElementList list;
    EXPECT_EQ(list.first(), nullptr);
    EXPECT_FALSE(list.next());
    EXPECT_EQ(list.removeCurrent(), nullptr);

    auto* a = new Probe("a", log);
    auto* b = new Probe("b", log);
    auto* c = new Probe("c", log);
    auto* d = new Probe("d", log);
    list.insertBefore(b);  // null cursor: pushFront
    list.pushBack(d);
    // pushBack moves the cursor to the node it adds, which is why the next insertBefore lands
    // between b and d.
    EXPECT_EQ(list.current(), d);
    list.insertBefore(c);  // before d, d stays current
    EXPECT_EQ(list.current(), d);
    list.pushFront(a);
    // pushFront has put the cursor on the first a, so the second a goes right behind it rather
    // than after d. Each node holds its own reference: four elements, five nodes, and a refCount
    // of 2 for a.
    list.insertAfter(a);  // the same element twice
    EXPECT_EQ(walk(list), (std::vector<scene::SceneElement*>{a, a, b, c, d}));
    EXPECT_EQ(a->refCount(), 2);
    EXPECT_EQ(list.count(), 5);

    list.first();
    list.next();
    list.next();                               // at b
    // A null result does not mean that nothing was removed. removeCurrent hands the element back
    // only if something else still holds it, as with a at the end of this test.
    EXPECT_EQ(list.removeCurrent(), nullptr);  // b's last reference: destroyed
    EXPECT_EQ(log.back(), "b~");
    EXPECT_EQ(list.current(), c);  // the cursor moved on
    list.next();
    EXPECT_EQ(list.removeCurrent(), nullptr);
    EXPECT_EQ(list.current(), nullptr);  // removing the last leaves no cursor
    EXPECT_EQ(list.count(), 3);
    list.first();
    EXPECT_EQ(list.removeCurrent(), a);  // a is still held by its second node
}

TEST(ElementList, ReferencesAcrossTwoLists) {
    std::vector<std::string> log;
    // A new element starts without references: two pushes give exactly 2. The lists are its only
    // owners, and the last one to let go destroys it.
    auto* shared = new Probe("shared", log);
    {
        scene::ElementList one, two;
        one.pushBack(shared);
        two.pushBack(shared);
        EXPECT_EQ(shared->refCount(), 2);
        // The dead flag belongs to the element, not to a node, so setting it once makes both lists
        // drop it, each at its own purge.
        shared->setDead(true);
        one.purge();
        EXPECT_TRUE(log.empty());  // still held by the second list
        EXPECT_EQ(shared->refCount(), 1);
        two.purge();
        EXPECT_EQ(log, (std::vector<std::string>{"shared~"}));
    }

    log.clear();
    auto* e = new Probe("e", log);
    scene::ElementList one, two;
    one.pushBack(e);
    two.pushBack(e);
    // Only the node in this list goes away. The other list still counts e until its own purge,
    // which then releases the last reference.
    one.clear();  // marks e dead for the other list too
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(two.count(), 1);
    two.purge();
    EXPECT_EQ(log, (std::vector<std::string>{"e~"}));
    EXPECT_EQ(two.count(), 0);
}

TEST(ElementList, PurgeOfAllDeadAndMixed) {
    std::vector<std::string> log;
    scene::ElementList list;
    std::vector<Probe*> probes;
    for (int i = 0; i < 6; ++i) {
        probes.push_back(new Probe(std::to_string(i), log));
        list.pushBack(probes.back());
    }
    // The dead ones cover both ends and a neighbouring pair, the places where unlinking while
    // walking goes wrong most easily. Elements 1 and 4 remain.
    for (int i : {0, 2, 3, 5}) probes[i]->setDead(true);
    // The pointers to 0, 2, 3 and 5 in probes dangle from here on; only 1 and 4 may still be used.
    list.purge();
    EXPECT_EQ(walk(list), (std::vector<scene::SceneElement*>{probes[1], probes[4]}));
    list.markAllDead();
    list.purge();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.current(), nullptr);
    // Four destructions from the first purge and two from the second: each element is destroyed
    // exactly once.
    EXPECT_EQ(log.size(), 6u);
}

TEST(SceneList, DepthOrderNewestFirstAmongEquals) {
    std::vector<std::string> log;
    scene::Scene scene;
    auto* first100 = new Probe("first100", log, 100);
    auto* fifty = new Probe("fifty", log, 50);
    auto* second100 = new Probe("second100", log, 100);
    auto* deep = new Probe("deep", log, 300);
    auto* front = new Probe("front", log, -1);
    // Larger z comes first, and a newcomer goes ahead of those with the same z: second100 is added
    // after first100 yet precedes it. Negative depths sort like the others, so -1 ends up last.
    for (auto* p : {first100, fifty, second100, deep, front}) scene.add(p);
    EXPECT_EQ(walk(scene.masterList()),
              (std::vector<scene::SceneElement*>{deep, second100, first100, fifty, front}));
    log.clear();
    scene.masterList().drawAll();
    EXPECT_EQ(log, (std::vector<std::string>{"deep.draw", "second100.draw", "first100.draw", "fifty.draw",
                                             "front.draw"}));
}

TEST(SceneList, PhaseOrderAndDeathDuringTheTick) {
    std::vector<std::string> log;
    {
        scene::Scene scene;
        auto* a = new Probe("a", log, 2);
        auto* b = new Probe("b", log, 1);
        b->dieOnUpdate = true;
        scene.add(a);
        scene.add(b);
        // move and update run as a pair for one element before the next gets its turn. b is
        // flagged in its update but still gets expire, because nothing purges between the two
        // calls.
        scene.masterList().tickAll();
        scene.masterList().expireAll();
        scene.masterList().drawAll();  // purges b before drawing
        EXPECT_EQ(log, (std::vector<std::string>{"a.move", "a.update", "b.move", "b.update", "a.expire",
                                                 "b.expire", "b~", "a.draw"}));
        log.clear();
        scene.clearAll();
        // Only a is left to release, since drawAll has already destroyed b.
        EXPECT_EQ(log, (std::vector<std::string>{"a~"}));
        scene.add(new Probe("c", log));
    }
    EXPECT_EQ(log.back(), "c~");  // the scene's destruction releases what is left
}
