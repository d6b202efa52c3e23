/*
 * Checks which object a stage reports under a given point, for scenes that mix overlap, input
 * switches, hit areas, masks, bitmaps and transforms. Each row of one table pairs a function that
 * fills an empty stage with a point and the name expected there. The loop at the end gives each
 * row a new runtime, builds the scene, picks at the point and compares names, so rows share no
 * state and their order does not matter. Scenes are put together from two helpers that place their
 * rectangles differently, which matters wherever a mask or a rotation is involved.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/runtime.h"

namespace {

using rt::DisplayObject;
using rt::Shape;
using rt::Sprite;

// The rectangle is drawn from the local origin and the sprite itself is moved to (x, y), so
// children added to a box are placed relative to its corner: a child at (0, 0) in a box at (10,
// 10) lands on (10, 10).
std::shared_ptr<Sprite> box(const std::string& name, double x, double y, double w, double h) {
    auto s = rt::makeNamed<Sprite>(name);
    s->graphics().beginFill(0x336699);
    s->graphics().drawRect(0, 0, w, h);
    s->setX(x);
    s->setY(y);
    return s;
}

// Here x and y go into the drawing and the object stays at its parent's origin. A rotation
// therefore turns about that origin and not about the rectangle's corner, unless the rectangle is
// drawn around it.
std::shared_ptr<Shape> shape(double x, double y, double w, double h) {
    auto s = rt::make<Shape>();
    s->graphics().beginFill(0x993366);
    s->graphics().drawRect(x, y, w, h);
    return s;
}

// The stage is recognised by address before any name is read. Any other pointer is dereferenced,
// so o must not be null; an empty scene has to yield the stage itself.
std::string nameOf(rt::Stage& stage, DisplayObject* o) { return o == &stage ? "<stage>" : o->name(); }

// Twelve boxes side by side, each masked by a sibling shape over its upper half.
void manyMasked(rt::Stage& s) {
    auto holder = rt::makeNamed<Sprite>("holder");
    for (int i = 0; i < 12; ++i) {
        // Box i spans x from i * 50 to i * 50 + 40. Its mask covers y 0 to 40 and its content y 20
        // to 60, so they share y 20 to 40. For i = 10, (510, 10) lies on the mask alone and (510,
        // 30) on both.
        auto m = shape(i * 50, 0, 40, 40);
        auto content = box("content" + std::to_string(i), i * 50, 20, 40, 40);
        holder->addChild(m);
        holder->addChild(content);
        content->setMask(m);
    }
    s.addChild(holder);
}

// One row: build fills the stage, (x, y) is the point passed to pick, expected is the resulting
// name, and what is printed when the comparison fails.
struct PickCase {
    const char* what;
    std::function<void(rt::Stage&)> build;
    double x, y;
    const char* expected;
};

TEST(Pick, Table) {
    // A box masked by a square turned 45 degrees about (50, 50), 20 from its centre to each side.
    auto turnedMask = [](rt::Stage& s) {
        auto masked = box("masked", 0, 0, 100, 100);
        auto m = shape(-20, -20, 40, 40);
        // Drawing the square from -20 to 20 puts its centre on the origin, so the turn keeps the
        // centre at (50, 50). The corners then reach 20 * sqrt(2), about 28.3, along each axis.
        // (26, 26) is within the bounds, but its offsets add up to 48, beyond 28.3, so it is off
        // the square; (50, 24) is 26 from the centre and inside.
        m->setX(50), m->setY(50), m->setRotation(45);
        masked->addChild(m);
        masked->setMask(m);
        s.addChild(masked);
    };
    // Over a box "under": a box masked by a sprite of two shapes and a hidden third.
    auto containerMask = [](rt::Stage& s) {
        s.addChild(box("under", 0, 0, 100, 100));
        auto masked = box("masked", 0, 0, 100, 100);
        auto m = rt::make<Sprite>();
        m->addChild(shape(0, 0, 20, 20));
        m->addChild(shape(60, 60, 20, 20));
        // Covers x 60 to 80 and y 0 to 20, so (70, 10) would count as masked if hidden children
        // took part in the mask. With it left out the pick falls through to "under", as it does in
        // the gap at (30, 30).
        auto hidden = shape(60, 0, 20, 20);
        hidden->setVisible(false);
        m->addChild(hidden);
        masked->addChild(m);
        masked->setMask(m);
        s.addChild(masked);
    };
    std::vector<PickCase> cases = {
        {"nothing hit: the stage", [](rt::Stage&) {}, 10, 10, "<stage>"},
        {"a shape on the stage belongs to the stage", [](rt::Stage& s) { s.addChild(shape(0, 0, 50, 50)); },
         10, 10, "<stage>"},
        {"topmost of two overlapping",
         [](rt::Stage& s) {
             s.addChild(box("under", 0, 0, 100, 100));
             s.addChild(box("over", 50, 50, 100, 100));
         },
         60, 60, "over"},
        {"outside the top one falls to the lower",
         [](rt::Stage& s) {
             s.addChild(box("under", 0, 0, 100, 100));
             s.addChild(box("over", 50, 50, 100, 100));
         },
         20, 20, "under"},
        {"a shape child's hit belongs to its parent sprite",
         [](rt::Stage& s) {
             auto p = rt::makeNamed<Sprite>("clip");
             // The shape is hit but is not reported itself; the nearest sprite above it is. With
             // no sprite in between, as in the row for a shape directly on the stage, the stage is
             // reported.
             p->addChild(shape(0, 0, 40, 40));
             s.addChild(p);
         },
         10, 10, "clip"},
        {"input-off layer over a tappable clip",
         [](rt::Stage& s) {
             s.addChild(box("clip", 0, 0, 100, 100));
             auto layer = box("layer", 0, 0, 200, 200);
             // Gives the layer a second way to be hit: its own drawing and a shape child both
             // cover the point. Both count as the layer, so switching its input off must discard
             // both and let the search reach "clip".
             layer->addChild(shape(0, 0, 200, 200));
             layer->setMouseEnabled(false);
             s.addChild(layer);
         },
         50, 50, "clip"},
        {"input-off layer keeps its interactive children live",
         [](rt::Stage& s) {
             s.addChild(box("clip", 0, 0, 100, 100));
             auto layer = box("layer", 0, 0, 200, 200);
             layer->setMouseEnabled(false);
             layer->addChild(box("button", 40, 40, 20, 20));
             s.addChild(layer);
         },
         50, 50, "button"},
        {"children-input-off container is one unit",
         [](rt::Stage& s) {
             auto group = rt::makeNamed<Sprite>("group");
             auto inner = box("inner", 10, 10, 30, 30);
             // "deep" covers 10 to 20 in the group's coordinates, so (15, 15) is over both "deep"
             // and "inner". The answer must climb past two levels to the group, not just one.
             inner->addChild(box("deep", 0, 0, 10, 10));
             group->addChild(inner);
             group->setMouseChildren(false);
             s.addChild(group);
         },
         15, 15, "group"},
        {"children-input-off and input-off: ignored, search goes on below",
         [](rt::Stage& s) {
             s.addChild(box("under", 0, 0, 100, 100));
             auto group = rt::makeNamed<Sprite>("group");
             group->addChild(box("inner", 0, 0, 100, 100));
             group->setMouseChildren(false);
             group->setMouseEnabled(false);
             s.addChild(group);
         },
         15, 15, "under"},
        {"hidden hit area still works",
         [](rt::Stage& s) {
             auto button = rt::makeNamed<Sprite>("button");
             auto area = box("area", 0, 0, 60, 60);
             // Invisible objects are otherwise skipped, and the button draws nothing of its own,
             // so a hit at (30, 30) can come only from the hit area.
             area->setVisible(false);
             button->addChild(area);
             button->setHitArea(area);
             s.addChild(button);
         },
         30, 30, "button"},
        {"outside the hit area the owner's own shape does not count",
         [](rt::Stage& s) {
             // The button's own drawing reaches 200, so it covers (100, 100), but the hit area
             // ends at 60 and replaces that drawing as the test region.
             auto button = box("button", 0, 0, 200, 200);
             auto area = box("area", 0, 0, 60, 60);
             area->setVisible(false);
             button->addChild(area);
             button->setHitArea(area);
             s.addChild(button);
         },
         100, 100, "<stage>"},
        {"a child inside the hit area may be the target",
         [](rt::Stage& s) {
             auto button = rt::makeNamed<Sprite>("button");
             auto area = box("area", 0, 0, 60, 60);
             button->addChild(area);
             // Added after the area and covering 20 to 30 on both axes, so it lies on top at (25,
             // 25) and is reported in place of the button.
             button->addChild(box("knob", 20, 20, 10, 10));
             button->setHitArea(area);
             s.addChild(button);
         },
         25, 25, "knob"},
        {"alpha 0 is still hit",
         [](rt::Stage& s) {
             auto b = box("ghost", 0, 0, 50, 50);
             b->setAlpha(0);
             s.addChild(b);
         },
         10, 10, "ghost"},
        {"invisible objects are skipped",
         [](rt::Stage& s) {
             s.addChild(box("under", 0, 0, 100, 100));
             auto hidden = box("hidden", 0, 0, 100, 100);
             // The child is visible itself and covers the point, so this also checks that hiding a
             // parent takes its whole subtree out of the search.
             hidden->addChild(box("child", 0, 0, 100, 100));
             hidden->setVisible(false);
             s.addChild(hidden);
         },
         10, 10, "under"},
        {"transparent bitmap pixel lets the pointer through",
         [](rt::Stage& s) {
             s.addChild(box("under", 0, 0, 100, 100));
             auto data = std::make_shared<rt::BitmapData>(20, 20, true, 0x00000000);
             // Fills columns 0 to 9 and leaves 10 to 19 transparent. The point (15, 5) is inside
             // the bitmap's bounds but on a clear pixel, so a test of bounds alone would wrongly
             // report "pic".
             data->fillRect({0, 0, 10, 20}, 0xFF00FF00);
             auto pic = rt::makeNamed<Sprite>("pic");
             pic->addChild(rt::make<rt::Bitmap>(data));
             s.addChild(pic);
         },
         15, 5, "under"},
        {"opaque bitmap pixel is hit",
         [](rt::Stage& s) {
             s.addChild(box("under", 0, 0, 100, 100));
             auto data = std::make_shared<rt::BitmapData>(20, 20, true, 0x00000000);
             data->fillRect({0, 0, 10, 20}, 0xFF00FF00);
             auto pic = rt::makeNamed<Sprite>("pic");
             pic->addChild(rt::make<rt::Bitmap>(data));
             s.addChild(pic);
         },
         5, 5, "pic"},
        {"mask: outside the mask is not hit",
         [](rt::Stage& s) {
             auto masked = box("masked", 0, 0, 100, 100);
             auto m = shape(0, 0, 50, 50);
             masked->addChild(m);
             masked->setMask(m);
             s.addChild(masked);
         },
         75, 75, "<stage>"},
        {"mask: inside the mask is hit",
         [](rt::Stage& s) {
             auto masked = box("masked", 0, 0, 100, 100);
             auto m = shape(0, 0, 50, 50);
             masked->addChild(m);
             masked->setMask(m);
             s.addChild(masked);
         },
         25, 25, "masked"},
        {"mask: inside its turned square's bounds but off the square is not hit", turnedMask, 26, 26,
         "<stage>"},
        {"mask: inside its turned square is hit", turnedMask, 50, 24, "masked"},
        {"mask: the hole of an even-odd fill is not hit",
         [](rt::Stage& s) {
             auto masked = box("masked", 0, 0, 100, 100);
             auto m = shape(0, 0, 60, 60);
             // The second rectangle joins the same fill as the first, so a point in both is
             // covered twice and counts as outside. It spans 20 to 40, which puts (30, 30) in the
             // hole although the masked box covers it.
             m->graphics().drawRect(20, 20, 20, 20);
             masked->addChild(m);
             masked->setMask(m);
             s.addChild(masked);
         },
         30, 30, "<stage>"},
        {"mask: a container mask covers where its visible children do", containerMask, 70, 70, "masked"},
        {"mask: not where its children leave a gap", containerMask, 30, 30, "under"},
        {"mask: nor under a hidden child", containerMask, 70, 10, "under"},
        {"the mask shape itself does not catch the pointer",
         [](rt::Stage& s) {
             auto holder = rt::makeNamed<Sprite>("holder");
             auto m = shape(0, 0, 50, 50);
             holder->addChild(m);
             // Kept away from the mask, so (25, 25) is over the mask shape alone. As an ordinary
             // shape child it would make "holder" the answer; serving as a mask, it must not.
             auto content = box("content", 60, 60, 10, 10);
             holder->addChild(content);
             content->setMask(m);
             s.addChild(holder);
         },
         25, 25, "<stage>"},
        {"many masked siblings: a mask shape does not catch the pointer", manyMasked, 510, 10, "<stage>"},
        {"many masked siblings: inside its mask a sibling is hit", manyMasked, 510, 30, "content10"},
        {"transformed sprite",
         [](rt::Stage& s) {
             auto b = box("turned", 100, 100, 50, 10);
             b->setRotation(90);
             // Scale applies before rotation: a local point (x, y) lands on (100 - y, 100 + 2x),
             // so the box covers x 90 to 100 and y 100 to 200. (95, 180) maps back to (40, 5),
             // inside 50 by 10; without the scale the box would end at y 150.
             b->setScaleX(2);
             s.addChild(b);
         },
         95, 180, "turned"},
        {"text fields are interactive",
         [](rt::Stage& s) {
             auto t = rt::makeNamed<rt::TextField>("label");
             // No text is set, so the hit at (70, 10) has to come from the field's box and not
             // from glyphs.
             t->setBox(80, 20);
             s.addChild(t);
         },
         70, 10, "label"},
        {"zero scale is never hit",
         [](rt::Stage& s) {
             auto b = box("flat", 0, 0, 50, 50);
             // The box collapses onto the line x = 0 and its transform has no inverse. The point
             // (0, 10) lies exactly on that line and must still miss.
             b->setScaleX(0);
             s.addChild(b);
         },
         0, 10, "<stage>"},
    };
    for (auto& c : cases) {
        rt::Runtime runtime(1024, 768);
        c.build(runtime.stage());
        EXPECT_EQ(nameOf(runtime.stage(), runtime.stage().pick({c.x, c.y})), c.expected) << c.what;
    }
}

}  // namespace
