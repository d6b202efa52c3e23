/*
 * Exercises the display tree: parent and stage links, the notices sent when they change, child
 * order, and the transforms, bounds and hit tests built on them. The `Tree` tests start from an
 * off-stage chain a > b > c, change it, and compare what `Notices` recorded since the last
 * `take()`. A seeded random test runs a container alongside a plain vector and compares the two
 * after each step. The remaining tests build small trees of their own and check numbers worked out
 * by hand, mostly to within 1e-9.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "runtime/core/runtime.h"

namespace {

using rt::DisplayObject;
using rt::Event;
using rt::Point;
using rt::Rect;
using rt::Shape;
using rt::Sprite;

// Records every notice of a set of objects as "name:type".
class Notices {
  public:
    // The listeners capture both this recorder and `o` by reference, so neither may go away while
    // a notice can still reach them.
    void watch(DisplayObject& o) {
        for (const char* t :
             {Event::ADDED, Event::REMOVED, Event::ADDED_TO_STAGE, Event::REMOVED_FROM_STAGE}) {
            subs.add(o.listen(t, [this, &o](Event& e) {
                // Only what happens to this object itself (not bubbled from below).
                if (e.target() == &o) log.push_back(o.name() + ":" + e.type());
            }));
        }
    }
    // Hands over the log and leaves it empty, so each expectation sees just the notices since the
    // previous call. Tests also call it bare to discard what their preparation produced.
    std::vector<std::string> take() { return std::exchange(log, {}); }
    std::vector<std::string> log;
    rt::Subscriptions subs;
};

// Member order matters: `notices` is declared last and so destroyed first, before the sprites its
// listeners refer to, and `runtime` is destroyed after them all.
class Tree : public ::testing::Test {
  protected:
    rt::Runtime runtime{1024, 768};
    rt::Stage& stage = runtime.stage();
    std::shared_ptr<Sprite> a = rt::makeNamed<Sprite>("a");
    std::shared_ptr<Sprite> b = rt::makeNamed<Sprite>("b");
    std::shared_ptr<Sprite> c = rt::makeNamed<Sprite>("c");
    Notices notices;
    void SetUp() override {
        a->addChild(b);
        b->addChild(c);
        // Watching starts after the links are made, so the chain's own `added` notices never enter
        // the log.
        for (auto* o : {a.get(), b.get(), c.get()}) notices.watch(*o);
    }
};

TEST_F(Tree, StageNoticesReachTheWholeSubtree) {
    // Only a gains a parent, so only a reports `added`; the stage notice then runs down the
    // subtree, parent before child.
    stage.addChild(a);
    EXPECT_EQ(notices.take(),
              (std::vector<std::string>{"a:added", "a:addedToStage", "b:addedToStage", "c:addedToStage"}));
    for (auto* o : {a.get(), b.get(), c.get()}) EXPECT_EQ(o->stage(), &stage);

    // Removal cuts just the link between the stage and a. The links below stay, which is why b
    // still has a as its parent while its stage is null.
    stage.removeChild(a);
    EXPECT_EQ(notices.take(), (std::vector<std::string>{"a:removed", "a:removedFromStage",
                                                        "b:removedFromStage", "c:removedFromStage"}));
    for (auto* o : {a.get(), b.get(), c.get()}) EXPECT_EQ(o->stage(), nullptr);
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(b->parent(), a.get());
}

TEST_F(Tree, AddedBubblesToTheNewParent) {
    auto d = rt::makeNamed<Sprite>("d");
    int seenOnA = 0;
    // The new parent is c, so the notice has to climb through b to get here. The target stays d on
    // the way up.
    a->addEventListener(Event::ADDED, [&](Event& e) {
        if (e.target() == d.get()) ++seenOnA;
    });
    c->addChild(d);
    EXPECT_EQ(seenOnA, 1);
    EXPECT_TRUE(notices.take().empty());  // off stage: no stage notices; a, b, c themselves unchanged
}

TEST_F(Tree, ReAddingToTheSameParentOnlyReorders) {
    stage.addChild(a);
    auto x = rt::makeNamed<Sprite>("x"), y = rt::makeNamed<Sprite>("y");
    a->addChild(x);
    a->addChild(y);
    notices.take();
    notices.watch(*x);
    // The order goes from b, x, y to x, y, b.
    a->addChild(b);  // b was first
    EXPECT_EQ(a->getChildIndex(b.get()), 2);
    // The index is the child's final place, counted with the child already taken out: x leaves y,
    // b and goes in at 2, giving y, b, x.
    a->addChildAt(x, 2);
    EXPECT_EQ(a->getChildIndex(x.get()), 2);
    EXPECT_EQ(a->getChildAt(0), y);
    EXPECT_TRUE(notices.take().empty());
}

TEST_F(Tree, MovingToAnotherParentRemovesFirst) {
    stage.addChild(a);
    auto other = rt::makeNamed<Sprite>("other");
    stage.addChild(other);
    notices.take();
    // Both parents are on the stage, yet c still leaves it and enters it again: the old parent's
    // removal completes before the new parent's notices begin.
    other->addChild(c);
    EXPECT_EQ(notices.take(),
              (std::vector<std::string>{"c:removed", "c:removedFromStage", "c:added", "c:addedToStage"}));
    EXPECT_EQ(b->numChildren(), 0);
    EXPECT_EQ(c->parent(), other.get());
}

// A refused add returns null and leaves both sides untouched. Adding a to c would close a loop,
// because c already sits below a.
TEST_F(Tree, CyclesAndNullAreRefused) {
    EXPECT_EQ(c->addChild(a), nullptr);
    EXPECT_EQ(a->addChild(a), nullptr);
    EXPECT_EQ(a->addChild(nullptr), nullptr);
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(c->numChildren(), 0);
}

TEST_F(Tree, RemovalListenerRemovingAgainDoesNotRecurse) {
    stage.addChild(a);
    int removedNotices = 0;
    b->addEventListener(Event::REMOVED, [&](Event& e) {
        if (e.target() != b.get()) return;
        ++removedNotices;
        // Runs while the outer removal of b is still under way; the nested call must neither send
        // a second notice nor upset the outer one.
        a->removeChild(b);
    });
    a->removeChild(b);
    EXPECT_EQ(removedNotices, 1);
    EXPECT_EQ(b->parent(), nullptr);
    EXPECT_EQ(b->stage(), nullptr);
    EXPECT_EQ(c->stage(), nullptr);
}

TEST_F(Tree, ChildListOperations) {
    auto x = rt::makeNamed<Sprite>("x");
    a->addChildAt(x, 0);
    EXPECT_EQ(a->getChildByName("x"), x);
    EXPECT_EQ(a->child<Sprite>("b"), b);
    EXPECT_EQ(a->getChildAt(5), nullptr);
    EXPECT_EQ(a->removeChildAt(7), nullptr);
    a->swapChildren(x, b);
    EXPECT_EQ(a->getChildAt(0), b);
    EXPECT_TRUE(a->contains(c.get()));
    EXPECT_TRUE(a->contains(a.get()));
    EXPECT_FALSE(c->contains(a.get()));
    // Off the stage the root is the topmost ancestor. On the stage it is still a, the child of the
    // stage, and not the stage itself.
    EXPECT_EQ(b->root(), a.get());
    stage.addChild(a);
    EXPECT_EQ(c->root(), a.get());
    a->removeChildren();
    EXPECT_EQ(a->numChildren(), 0);
    EXPECT_EQ(x->parent(), nullptr);
}

// removeChildren takes the children as they stood, first to last; a removal notice that takes a
// later child out first and adds a new one changes nothing for the others.
TEST_F(Tree, RemoveChildrenFirstToLastAsTheyStood) {
    stage.addChild(a);
    // Takes out b from the fixture, so the counts below concern just the six new children.
    a->removeChildren();
    std::vector<std::shared_ptr<Sprite>> xs;
    std::vector<std::string> seen;
    for (int i = 0; i < 6; ++i) {
        xs.push_back(rt::makeNamed<Sprite>("x" + std::to_string(i)));
        a->addChild(xs.back());
        xs.back()->addEventListener(Event::REMOVED, [&, i](Event& e) {
            if (e.target() != xs[std::size_t(i)].get()) return;
            seen.push_back(xs[std::size_t(i)]->name() + ":" + std::to_string(a->numChildren()));
            if (i == 1) {
                a->removeChild(xs[3]);
                a->addChild(rt::makeNamed<Sprite>("late"));
            }
        });
    }
    a->removeChildren();
    // A child is still counted during its own notice, hence x0:6. In x1's notice x3 goes while
    // five remain (x3:5), then "late" joins; once x1 is out, x2, x4, x5 and "late" make x2:4.
    // "late" was not there at the start, so it stays.
    EXPECT_EQ(seen, (std::vector<std::string>{"x0:6", "x1:5", "x3:5", "x2:4", "x4:3", "x5:2"}));
    ASSERT_EQ(a->numChildren(), 1);
    EXPECT_EQ(a->getChildAt(0)->name(), "late");
    for (auto& x : xs) EXPECT_EQ(x->stage(), nullptr);
}

// Children put in, moved and taken out at random places (mostly near the ends, where the list is
// cheapest): the container keeps the order a plain list keeps, finds each child where it stands,
// and only arrivals and departures send notices.
TEST(ChildOrder, MatchesAPlainListThroughRandomChanges) {
    rt::Runtime runtime(1024, 768);
    auto box = rt::make<Sprite>();
    std::vector<std::shared_ptr<DisplayObject>> pool;
    for (int i = 0; i < 40; ++i) pool.push_back(rt::makeNamed<Shape>(std::to_string(i)));
    int added = 0, removed = 0;
    // The box itself is never added anywhere, so these two counters see just the notices bubbling
    // up from its children.
    box->addEventListener(Event::ADDED, [&](Event&) { ++added; });
    box->addEventListener(Event::REMOVED, [&](Event&) { ++removed; });
    std::vector<DisplayObject*> model;
    int expectAdded = 0, expectRemoved = 0;
    // The fixed seed makes a failure come back at the same step.
    std::mt19937 rng(3);
    auto place = [&](std::size_t n) -> std::size_t {  // 0, n or anywhere in between
        switch (rng() % 3) {
            case 0:
                return 0;
            case 1:
                return n;
            default:
                return rng() % (n + 1);
        }
    };
    for (int step = 0; step < 4000; ++step) {
        const auto& o = pool[rng() % pool.size()];
        // `it` is valid only until `model` changes, so each case uses it before inserting or
        // erasing anything else.
        auto it = std::find(model.begin(), model.end(), o.get());
        const bool inside = it != model.end();
        switch (rng() % 7) {
            case 0:
                box->addChild(o);
                if (inside) model.erase(it);
                expectAdded += !inside;
                model.push_back(o.get());
                break;
            case 1: {
                std::size_t at = place(model.size());
                box->addChildAt(o, int(at));
                if (inside) {
                    model.erase(it);
                    // `at` was drawn before the erase and may now be one too large: with five
                    // children and at = 5, four are left and the child goes in at 4, the end.
                    at = std::min(at, model.size());
                }
                expectAdded += !inside;
                model.insert(model.begin() + std::ptrdiff_t(at), o.get());
                break;
            }
            case 2:
                box->removeChild(o);
                if (inside) model.erase(it);
                expectRemoved += inside;
                break;
            case 3:
                // With an empty model, `size() - 1` below would wrap round to a huge index.
                if (model.empty()) break;
                {
                    // `place(n)` can return n itself, which is a valid insertion point but not an
                    // existing child, so it is capped at the last index.
                    std::size_t at = std::min(place(model.size()), model.size() - 1);
                    box->removeChildAt(int(at));
                    model.erase(model.begin() + std::ptrdiff_t(at));
                    ++expectRemoved;
                }
                break;
            case 4:
                if (model.size() < 2 || !inside) break;
                {
                    // Passing size - 1 keeps j on an existing child. It may be o's own place, and
                    // then the swap changes nothing. No counter moves, as a swap is neither an
                    // arrival nor a departure.
                    std::size_t j = place(model.size() - 1);
                    box->swapChildren(o, box->getChildAt(int(j)));
                    std::swap(*it, model[j]);
                }
                break;
            case 5:
                if (!inside) break;
                {
                    std::size_t to = std::min(place(model.size()), model.size() - 1);
                    box->setChildIndex(o, int(to));
                    model.erase(it);
                    // `to` is at most the old size minus one, which after the erase is the end
                    // position, so the insert stays in range.
                    model.insert(model.begin() + std::ptrdiff_t(to), o.get());
                }
                break;
            default:  // now and then most go, from the front
                // Goes on for one draw in eight, then drains the box to two children, so long runs
                // of removal at the front are covered too.
                if (rng() % 8) break;
                while (model.size() > 2) {
                    box->removeChildAt(0);
                    model.erase(model.begin());
                    ++expectRemoved;
                }
                break;
        }
        // Assertions rather than expectations: once the two lists differ, later steps would index
        // the box by a model that no longer matches.
        ASSERT_EQ(std::size_t(box->numChildren()), model.size()) << "step " << step;
        for (std::size_t i = 0; i < model.size(); ++i) {
            ASSERT_EQ(box->children()[i].get(), model[i]) << "step " << step;
            ASSERT_EQ(box->getChildIndex(model[i]), int(i)) << "step " << step;
        }
    }
    EXPECT_EQ(added, expectAdded);
    EXPECT_EQ(removed, expectRemoved);
    // Makes sure the random run really took out plenty of children, so the comparison means
    // something.
    EXPECT_GT(expectRemoved, 500);
}

TEST_F(Tree, DestroyedContainerReleasesItsChildren) {
    stage.addChild(a);
    stage.removeChild(a);
    std::weak_ptr<Sprite> weakA = a;
    // The fixture's pointer was the last owner once the stage let go, so a dies here. The fixture
    // still holds b, which must end up with a null parent rather than a dangling one.
    a.reset();
    EXPECT_TRUE(weakA.expired());
    EXPECT_EQ(b->parent(), nullptr);
}

class NamedInCtor : public Sprite {
  public:
    // Copies the name during construction, so it has to be in place before the derived constructor
    // runs; setting it afterwards would leave `seen` empty.
    NamedInCtor() : seen(name()) {}
    std::string seen;
};

TEST(DisplayObjectTest, InstanceNameIsKnownInTheConstructor) {
    rt::Runtime runtime(1024, 768);
    EXPECT_EQ(rt::makeNamed<NamedInCtor>("hero")->seen, "hero");
    EXPECT_EQ(rt::make<NamedInCtor>()->seen, "");
}

// Results lie in (-180, 180]: whole turns are dropped, 190 becomes 190 - 360 = -170, and -180 is
// reported as 180.
TEST(DisplayObjectTest, RotationIsNormalised) {
    rt::Runtime runtime(1024, 768);
    auto s = rt::make<Sprite>();
    struct Case {
        double in, out;
    };
    for (auto [in, out] : {Case{0, 0},
                           {180, 180},
                           {-180, 180},
                           {190, -170},
                           {-190, 170},
                           {540, 180},
                           {360, 0},
                           {-720.5, -0.5},
                           {90, 90}}) {
        s->setRotation(in);
        EXPECT_NEAR(s->rotation(), out, 1e-9) << in;
    }
}

TEST(DisplayObjectTest, SetMatrixDecomposes) {
    rt::Runtime runtime(1024, 768);
    auto s = rt::make<Sprite>();
    struct Case {
        double x, y, sx, sy, rot;
    };
    // Different scales and angles can give the same matrix: a half turn equals flipping both axes.
    // The cases expect scaleX positive, a flip carried by scaleY, and the half turn read back as
    // 180 with scales of 1.
    for (auto k : {Case{0, 0, 1, 1, 0},
                   {10, -5, 2, 3, 30},
                   {1, 2, 0.5, -2, -120},
                   {0, 0, 1, 1, 180},
                   {4, 4, 3, 3, 90}}) {
        s->setMatrix(rt::Matrix::compose(k.x, k.y, k.sx, k.sy, k.rot));
        EXPECT_NEAR(s->x(), k.x, 1e-9);
        EXPECT_NEAR(s->y(), k.y, 1e-9);
        EXPECT_NEAR(s->scaleX(), k.sx, 1e-9);
        EXPECT_NEAR(s->scaleY(), k.sy, 1e-9);
        EXPECT_NEAR(s->rotation(), k.rot, 1e-9);
        rt::Matrix m = s->matrix(), want = rt::Matrix::compose(k.x, k.y, k.sx, k.sy, k.rot);
        EXPECT_NEAR(m.a, want.a, 1e-9);
        EXPECT_NEAR(m.b, want.b, 1e-9);
        EXPECT_NEAR(m.c, want.c, 1e-9);
        EXPECT_NEAR(m.d, want.d, 1e-9);
    }
}

void expectRect(const Rect& r, const Rect& want) {
    EXPECT_NEAR(r.x, want.x, 1e-9);
    EXPECT_NEAR(r.y, want.y, 1e-9);
    EXPECT_NEAR(r.width, want.width, 1e-9);
    EXPECT_NEAR(r.height, want.height, 1e-9);
}

TEST(DisplayObjectTest, BoundsIncludeChildrenThroughTheirTransforms) {
    rt::Runtime runtime(1024, 768);
    auto outer = rt::make<Sprite>();
    auto inner = rt::make<Sprite>();
    auto box = rt::make<Shape>();
    box->graphics().beginFill(0xFF0000);
    box->graphics().drawRect(0, 0, 10, 5);
    box->setX(5);
    inner->addChild(box);
    inner->graphics().beginFill(0);
    inner->graphics().drawRect(-2, -2, 1, 1);
    inner->setX(10);
    inner->setY(20);
    inner->setScaleX(2);
    outer->addChild(inner);
    outer->setX(100);
    outer->setRotation(90);
    runtime.stage().addChild(outer);

    // The box at x = 5 covers 5..15 by 0..5; joined with inner's own square at -2..-1 this gives
    // -2..15 by -2..5. A null target space means the object's own coordinates.
    expectRect(inner->getBounds(inner.get()), {-2, -2, 17, 7});
    expectRect(inner->getBounds(nullptr), {-2, -2, 17, 7});
    // Inner's scale and offset map x to 2x + 10 and y to y + 20, so -2..15 becomes 6..40 and -2..5
    // becomes 18..25.
    expectRect(inner->getBounds(outer.get()), {6, 18, 34, 7});
    EXPECT_NEAR(inner->width(), 34, 1e-9);
    EXPECT_NEAR(inner->height(), 7, 1e-9);
    // Rotated a quarter turn about (100, 0): (x, y) -> (100 - y, x).
    expectRect(inner->getBounds(&runtime.stage()), {75, 6, 7, 34});
    expectRect(box->getBounds(outer.get()), {20, 20, 20, 5});
    // Width is measured in the parent's space, so the quarter turn makes outer's 7-unit height its
    // width.
    EXPECT_NEAR(outer->width(), 7, 1e-9);

    // Step by step, (1, 1) in box is (6, 1) in inner, (22, 21) in outer and (100 - 21, 22) on the
    // stage.
    Point g = box->localToGlobal({1, 1});
    EXPECT_NEAR(g.x, 79, 1e-9);
    EXPECT_NEAR(g.y, 22, 1e-9);
    Point back = box->globalToLocal(g);
    EXPECT_NEAR(back.x, 1, 1e-9);
    EXPECT_NEAR(back.y, 1, 1e-9);

    // The setter solves for the scale from the unscaled size: 17 / 17 = 1 here, and 14 / 7 = 2 for
    // the height below.
    inner->setWidth(17);
    EXPECT_NEAR(inner->scaleX(), 1, 1e-9);
    inner->setHeight(14);
    EXPECT_NEAR(inner->scaleY(), 2, 1e-9);
}

TEST(DisplayObjectTest, MouseCoordinatesFollowTheLastPointer) {
    rt::Runtime runtime(1024, 768);
    auto s = rt::make<Sprite>();
    s->setX(100);
    s->setY(50);
    s->setScaleX(2);
    runtime.stage().addChild(s);
    runtime.stage().pointerMove(300, 70);
    // The stage point is taken back through the sprite's transform: (300 - 100) / 2 = 100 and 70 -
    // 50 = 20.
    EXPECT_NEAR(s->mouseX(), 100, 1e-9);
    EXPECT_NEAR(s->mouseY(), 20, 1e-9);
}

TEST(DisplayObjectTest, NonFiniteTransformValuesAreIgnored) {
    rt::Runtime runtime(1024, 768);
    auto s = rt::make<Sprite>();
    s->setX(3);
    // A non-finite value leaves the earlier one standing, so x stays 3 and the rotation stays 0.
    // An alpha of 2 is finite but still reads back as 1.
    s->setX(NAN);
    s->setRotation(INFINITY);
    s->setAlpha(2);
    EXPECT_EQ(s->x(), 3);
    EXPECT_EQ(s->rotation(), 0);
    EXPECT_EQ(s->alpha(), 1);
}

TEST(DisplayObjectTest, HitTestPointCoversChildren) {
    rt::Runtime runtime(1024, 768);
    auto s = rt::make<Sprite>();
    auto ring = rt::make<Shape>();
    ring->graphics().beginFill(0);
    ring->graphics().drawRect(0, 0, 100, 100);
    // Overlapping a second rectangle within the same fill cuts a hole from 25 to 75 on both axes.
    ring->graphics().drawRect(25, 25, 50, 50);
    s->addChild(ring);
    s->setX(10);
    runtime.stage().addChild(s);
    EXPECT_TRUE(s->hitTestPoint(20, 10));
    // Points are in stage coordinates: with s at x = 10, (60, 50) is (50, 50) in the ring, inside
    // the hole but within its bounds. (5, 50) lands at x = -5, outside even the bounds.
    EXPECT_FALSE(s->hitTestPoint(60, 50));        // in the hole
    EXPECT_TRUE(s->hitTestPoint(60, 50, false));  // bounds only
    EXPECT_FALSE(s->hitTestPoint(5, 50, false));
}

}  // namespace
