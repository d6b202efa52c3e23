// The generated pack inside the running book, as a child meets it, on a 1024 by 768 screen, on a
// wide one and in a window of 640 by 800 (the 4:3 screen letterboxed to 0.625): the title and the
// credits, every cutscene and story screen on the way forward and the frogs game, the index, the
// bonus screen and the cutscene on the way back from it. Every button (the catalogue's, the screens' own, the
// star buttons, the navigation bar's) and every extra picture of a screen stands inside what the side covers
// leave visible, no two buttons overlap, no button lies on a picture, the star bar or the narrator's box, and
// the captions of the layers run under nothing. Every caption shows whole as it is drawn, not clipped by its
// own box, by the screen's edge, by the covers or by anything drawn over it, and is 9 pixels high or more on
// a 1024 by 768 screen. The index's labels lie under no button and under no marker, and its stars inside
// their tiles. All of it with the parallax layers at rest and at either end of their shift (without an
// accelerometer the pointer tilts the book: at the left edge the front layer stands furthest right, at the
// right edge furthest left). Screen 3 is looked at by night and, after its day button, by day. What moves on
// its own (screen 2's bubbles, a cutscene's insect and sparkles) is left out.
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <typeinfo>

#include "game/model/ScreenSize.h"
#include "game/model/StarsParam.h"
#include "game/params/GameStates.h"
#include "game/view/ExternalClip.h"
#include "game/view/ScreenCore.h"
#include "game/view/components/Cutscene.h"
#include "game/view/components/CutsceneBlink.h"
#include "game/view/components/CutsceneInsect.h"
#include "game/view/components/LectorText.h"
#include "game/view/components/NavigationContainer.h"
#include "game/view/components/NavigationStarsBar.h"
#include "game/view/components/ScreenIndex.h"
#include "game/view/screens/screen_02/Banka_02.h"
#include "root_fixture.h"
#include "runtime/core/display.h"
#include "runtime/render/image.h"
#include "runtime/render/renderer.h"
#include "runtime/render/window.h"
#include "support/pack.h"
#include "support/param_name.h"

namespace shell_test {
namespace {

using tovina::GameStates;

// The screens' own buttons that their code stands at the screen's edge, 4 pixels over it (and so
// under the side cover's overlap of 10 pixels on a wide screen).
const std::set<std::string> kAtTheEdge = {"game1_btn", "game2_btn", "night_btn", "day_btn"};
constexpr double kEdgeAllowance = 4 + tovina::NavigationContainer::COVER_OVERLAP;
// The smallest caption, in pixels of a 1024 by 768 screen.
constexpr double kSmallestCaption = 9;
// The part of a caption's ink that must show.
constexpr double kShown = 0.98;

struct Box {
    std::string what;
    rt::Rect r;
    const rt::DisplayObject* object = nullptr;
    bool onScreen = false;  // part of the story screen, not of the shell's bar
};

// The object's named ancestors and its own name, up to the screen's layers or the shell's bar.
std::string path(const rt::DisplayObject& o) {
    std::string s = o.name().empty() ? "?" : o.name();
    for (const rt::DisplayObject* p = o.parent(); p && p->parent(); p = p->parent()) {
        if (dynamic_cast<const tovina::ScreenCore*>(p) || dynamic_cast<const tovina::NavigationContainer*>(p))
            break;
        if (!p->name().empty()) s = p->name() + "/" + s;
    }
    return s;
}

std::string str(const rt::Rect& r) {
    std::ostringstream s;
    s << "(" << std::lround(r.x) << ", " << std::lround(r.y) << ", " << std::lround(r.width) << " x "
      << std::lround(r.height) << ")";
    return s.str();
}

bool overlap(const rt::Rect& a, const rt::Rect& b) {
    return std::min(a.x + a.width, b.x + b.width) > std::max(a.x, b.x) &&
           std::min(a.y + a.height, b.y + b.height) > std::max(a.y, b.y);
}

bool inside(const rt::DisplayObject* inner, const rt::DisplayObject* outer) {
    for (const rt::DisplayObject* p = inner; p; p = p->parent())
        if (p == outer) return true;
    return false;
}

double alphaOf(const rt::DisplayObject& o) {
    double a = 1;
    for (const rt::DisplayObject* p = &o; p; p = p->parent()) a *= p->alpha();
    return a;
}

// What the stage shows, gathered from the visible display tree.
struct Seen {
    std::vector<Box> buttons, pictures, bars, captions;
    std::vector<const rt::TextField*> texts;  // every caption, in buttons too
};

void gather(const rt::DisplayObject& o, const rt::Stage& stage,
            const std::set<const rt::DisplayObject*>& moving, Seen& seen, bool inButton, bool onScreen) {
    if (!o.visible() || moving.count(&o)) return;
    onScreen = onScreen && !dynamic_cast<const tovina::NavigationContainer*>(&o);
    const rt::Rect r = o.getBounds(&stage);
    const bool area = r.width > 0 && r.height > 0;
    const bool button = dynamic_cast<const tovina::CoreButton*>(&o) != nullptr;
    const bool picture = dynamic_cast<const tovina::ExternalClip*>(&o) != nullptr;
    const Box box{path(o), r, &o, onScreen};
    if (area && button && !inButton) seen.buttons.push_back(box);
    if (area && picture) seen.pictures.push_back(box);
    if (area && dynamic_cast<const tovina::NavigationStarsBar*>(&o))
        seen.bars.push_back({"the star bar", r, &o});
    if (area && dynamic_cast<const tovina::LectorText*>(&o))
        seen.bars.push_back({"the narrator's box", r, &o});
    if (auto* t = dynamic_cast<const rt::TextField*>(&o);
        t && area && !t->text().empty() && alphaOf(o) >= 0.5) {
        seen.texts.push_back(t);
        if (!inButton) seen.captions.push_back(box);
    }
    if (picture) return;  // its own picture and title
    if (auto* c = dynamic_cast<const rt::DisplayObjectContainer*>(&o))
        for (auto& child : c->children()) gather(*child, stage, moving, seen, inButton || button, onScreen);
}

// ---- pixels ----------------------------------------------------------------------------------------

bool differs(std::uint32_t a, std::uint32_t b, int by) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) >= by) return true;
    return false;
}

// The device pixels that `field` inks when drawn through `m` (field units -> device pixels).
std::vector<std::pair<int, int>> inkOf(const rt::TextField& field, const rt::Matrix& m) {
    const rt::Rect r = m.mapRect({0, 0, field.boxWidth(), field.boxHeight()});
    const int x0 = int(std::floor(r.x)) - 1, y0 = int(std::floor(r.y)) - 1;
    const int w = int(std::ceil(r.right())) + 1 - x0, h = int(std::ceil(r.bottom())) + 1 - y0;
    std::vector<std::pair<int, int>> out;
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192) return out;
    rt::BitmapData alone(w, h, true, 0u);
    rt::defaultRenderer().render(field, alone, m.then(rt::Matrix::translation(-x0, -y0)));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((alone.getPixel32(x, y) >> 24) >= 128) out.emplace_back(x0 + x, y0 + y);
    return out;
}

// Whether the field's text needs more than its box: drawn in a box three times as large, with its
// alignment kept, it inks more.
bool clippedByItsBox(const rt::TextField& field, const rt::Matrix& m) {
    auto wide = rt::make<rt::TextField>();
    wide->setText(field.text());
    wide->setFontSize(field.fontSize());
    wide->setTextColor(field.textColor());
    wide->setAlign(field.align());
    wide->setWordWrap(field.wordWrap());
    wide->setBox(field.boxWidth() * 3, field.boxHeight() * 3);
    const double shift = field.align() == rt::TextAlign::Center  ? -field.boxWidth()
                         : field.align() == rt::TextAlign::Right ? -2 * field.boxWidth()
                                                                 : 0;
    const std::size_t own = inkOf(field, m).size();
    const std::size_t whole = inkOf(*wide, rt::Matrix::translation(shift, 0).then(m)).size();
    return double(whole) > double(own) * 1.02 + 3;
}

rt::BitmapData drawn(const rt::Stage& stage, int width, int height) {
    rt::BitmapData frame(width, height, false, 0xFF000000u);
    rt::defaultRenderer().renderStage(stage, frame);
    return frame;
}

// ---- the faults ----------------------------------------------------------------------------------

struct Look {
    World& w;
    int width, height;
    double windowScale;  // window pixels per screen pixel
    std::set<const rt::DisplayObject*> moving;
    std::set<std::string> clipped;  // captions already reported as clipped by their box
};

// What moves on its own, left out of the looks.
void findMoving(const rt::DisplayObject& o, std::set<const rt::DisplayObject*>& out) {
    if (dynamic_cast<const tovina::Banka_02*>(&o) || dynamic_cast<const tovina::CutsceneBlink*>(&o)) {
        out.insert(&o);
        return;
    }
    if (auto* c = dynamic_cast<const rt::DisplayObjectContainer*>(&o))
        for (auto& child : c->children()) findMoving(*child, out);
}

// The faults of what the stage shows now, each prefixed with `where`.
std::vector<std::string> faultsOf(Look& look, const std::string& where) {
    rt::Stage& stage = look.w.stage();
    look.moving.clear();
    findMoving(stage, look.moving);
    if (auto& cutscene = look.w.root->cutscene(); cutscene && cutscene->insect())
        if (auto& box = cutscene->insect()->container()) look.moving.insert(box.get());
    Seen seen;
    gather(stage, stage, look.moving, seen, false, true);
    std::vector<std::string> out;
    auto fault = [&](const std::string& text) { out.push_back(where + ": " + text); };
    // The story screen's part of the stage: the design area, and on a wide screen what the covers
    // leave of the visible width; the shell's bar and buttons use the whole stage.
    const double w = tovina::ScreenSize::scaledWidth(), h = tovina::ScreenSize::scaledHeight();
    const double half =
        tovina::NavigationContainer::HALF_VISIBLE_WIDTH - tovina::NavigationContainer::COVER_OVERLAP;
    const double left = std::max(0.0, w / 2 - half), right = std::min(w, w / 2 + half);
    for (const std::vector<Box>* list : {&seen.buttons, &seen.pictures})
        for (const Box& b : *list) {
            const double l = b.onScreen ? left : 0, r = b.onScreen ? right : w;
            const double allow = kAtTheEdge.count(b.object->name()) ? kEdgeAllowance : 0;
            if (b.r.x < l - allow || b.r.x + b.r.width > r + allow || b.r.y < 0 || b.r.y + b.r.height > h)
                fault(b.what + " " + str(b.r) + " is cut off at the edge");
        }
    for (std::size_t i = 0; i < seen.buttons.size(); ++i) {
        const Box& a = seen.buttons[i];
        for (std::size_t j = i + 1; j < seen.buttons.size(); ++j) {
            const Box& b = seen.buttons[j];
            if (!inside(a.object, b.object) && !inside(b.object, a.object) && overlap(a.r, b.r))
                fault(a.what + " " + str(a.r) + " overlaps " + b.what + " " + str(b.r));
        }
        for (const std::vector<Box>* list : {&seen.pictures, &seen.bars})
            for (const Box& b : *list)
                if (overlap(a.r, b.r)) fault(a.what + " " + str(a.r) + " lies on " + b.what + " " + str(b.r));
    }
    for (const Box& p : seen.pictures)
        for (const Box& b : seen.bars)
            if (overlap(p.r, b.r)) fault(p.what + " " + str(p.r) + " lies under " + b.what);
    for (std::size_t i = 0; i < seen.captions.size(); ++i) {
        const Box& c = seen.captions[i];
        bool ours = false;  // the star bar's and the narrator's own texts
        for (const Box& b : seen.bars) ours = ours || inside(c.object, b.object);
        if (ours) continue;
        for (const std::vector<Box>* list : {&seen.buttons, &seen.pictures, &seen.bars})
            for (const Box& b : *list)
                if (overlap(c.r, b.r)) fault("caption " + c.what + " " + str(c.r) + " runs under " + b.what);
        for (std::size_t j = i + 1; j < seen.captions.size(); ++j)
            if (overlap(c.r, seen.captions[j].r))
                fault("caption " + c.what + " " + str(c.r) + " runs into " + seen.captions[j].what);
    }

    // Every caption as drawn: the stage with and without the captions (and without what moves);
    // a caption shows where its ink changes the picture.
    std::vector<rt::DisplayObject*> hidden;
    for (const rt::DisplayObject* m : look.moving) hidden.push_back(const_cast<rt::DisplayObject*>(m));
    for (rt::DisplayObject* m : hidden) m->setVisible(false);
    const rt::BitmapData with = drawn(stage, look.width, look.height);
    for (const rt::TextField* t : seen.texts) const_cast<rt::TextField*>(t)->setVisible(false);
    const rt::BitmapData without = drawn(stage, look.width, look.height);
    for (const rt::TextField* t : seen.texts) const_cast<rt::TextField*>(t)->setVisible(true);
    for (rt::DisplayObject* m : hidden) m->setVisible(true);
    const double smallest = kSmallestCaption * look.windowScale;
    for (const rt::TextField* t : seen.texts) {
        const std::string what = "caption " + path(*t) + " \"" + t->text() + "\"";
        const rt::Matrix m = t->concatenatedMatrix().then(stage.deviceTransform());
        const double px = t->fontSize() * std::sqrt(std::abs(m.a * m.d - m.b * m.c)) * look.windowScale;
        if (px < smallest - 1e-6) {
            std::ostringstream s;
            s << what << " is " << std::round(px * 10) / 10 << " pixels high, below " << smallest;
            fault(s.str());
        }
        if (look.clipped.count(what) == 0 && clippedByItsBox(*t, m)) {
            look.clipped.insert(what);
            fault(what + " does not fit its own box");
        }
        const auto ink = inkOf(*t, m);
        if (ink.empty()) continue;
        std::size_t shown = 0;
        for (auto [x, y] : ink)
            if (x >= 0 && y >= 0 && x < look.width && y < look.height &&
                differs(with.getPixel32(x, y), without.getPixel32(x, y), 24))
                ++shown;
        if (double(shown) < kShown * double(ink.size())) {
            std::ostringstream s;
            s << what << " " << str(t->getBounds(&stage)) << " shows only " << 100 * shown / ink.size()
              << "% of its ink (cut off or covered)";
            fault(s.str());
        }
    }

    // The index: no label of its picture under a button or the marker, each star inside its tile.
    auto* index = dynamic_cast<tovina::ScreenIndex*>(look.w.root->screenIndex().get());
    if (!index || !index->image() || look.w.root->state() != GameStates::INDEX) return out;
    std::string error;
    const char* url = tovina::StarsParam::allStarsFound() ? tovina::ScreenIndex::URL_UNBLOCKED
                                                          : tovina::ScreenIndex::URL_BLOCKED;
    const auto picture = rt::loadImageFile(look.w.root_dir + "/" + url, &error);
    if (!picture) {
        fault("the index picture does not load: " + error);
        return out;
    }
    const rt::Rect at = index->image()->getBounds(&stage);
    auto ink = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= picture->width() || y >= picture->height()) return false;
        const std::uint32_t p = picture->getPixel32(x, y);
        return std::max({(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF}) < 80;
    };
    std::vector<Box> over = seen.buttons;
    if (index->marker() && index->marker()->parent())
        over.push_back({"the marker", index->marker()->getBounds(&stage)});
    for (const Box& b : over) {
        int found = 0;
        for (int y = int(b.r.y - at.y); y < int(b.r.bottom() - at.y); ++y)
            for (int x = int(b.r.x - at.x); x < int(b.r.right() - at.x); ++x) found += ink(x, y);
        if (found > 0) fault(b.what + " " + str(b.r) + " covers a label of the index picture");
    }
    auto strip = look.w.space->instantiate("IndexStars");
    if (!strip) {
        fault("no star strip IndexStars");
        return out;
    }
    rt::BitmapData cells(2 * tovina::ScreenIndex::STAR_WIDTH, tovina::ScreenIndex::STAR_HEIGHT, true, 0u);
    rt::defaultRenderer().render(*strip, cells, {});
    const auto& px = tovina::ScreenIndex::POINTS_X;
    const auto& py = tovina::ScreenIndex::POINTS_Y;
    for (std::size_t slot = 0; slot < tovina::ScreenIndex::STARS_X.size(); ++slot) {
        // The slot's tile, in the picture's pixels; its fill a little inside its far corner.
        const std::size_t thumb = slot / tovina::ScreenIndex::SLOTS_PER_SCREEN;
        const std::size_t col = thumb % (px.size() - 1), row = thumb / (px.size() - 1);
        const double offset = at.x - tovina::ScreenSize::position().x;
        const int tileRight = int(px[col + 1] - offset), tileBottom = int(py[row + 1]);
        const std::uint32_t fill = picture->getPixel32(tileRight - 12, tileBottom - 12);
        int off = 0;
        for (int y = 0; y < tovina::ScreenIndex::STAR_HEIGHT; ++y)
            for (int x = 0; x < 2 * tovina::ScreenIndex::STAR_WIDTH; ++x) {
                if ((cells.getPixel32(x, y) >> 24) < 128) continue;
                const int sx = tovina::ScreenIndex::STARS_X[slot] + x % tovina::ScreenIndex::STAR_WIDTH;
                const int sy = tovina::ScreenIndex::STARS_Y[slot] + y;
                off += differs(picture->getPixel32(sx, sy), fill, 24);
            }
        if (off > 0)
            fault("star slot " + std::to_string(slot) + " (screen " + std::to_string(thumb) +
                  ") crosses its tile's frame or label");
    }
    return out;
}

const rt::DisplayObject* named(const rt::DisplayObject& o, const std::string& name) {
    if (o.visible() && o.name() == name) return &o;
    if (auto* c = dynamic_cast<const rt::DisplayObjectContainer*>(&o))
        for (auto& child : c->children())
            if (auto* f = named(*child, name)) return f;
    return nullptr;
}

struct Case {
    int width, height;     // the screen
    int windowW, windowH;  // the window that shows it, 0 for none
    const char* language;
    friend void PrintTo(const Case& c, std::ostream* os) {
        *os << c.width << "x" << c.height;
        if (c.windowW) *os << " in " << c.windowW << "x" << c.windowH;
        *os << " " << c.language;
    }
};

class PackLayout : public ::testing::TestWithParam<Case> {};

TEST_P(PackLayout, EverythingAChildSeesStandsClearAndShowsWhole) {
    const std::string pack = pack_test::packRoot();
    ASSERT_TRUE(pack_test::packIsBuilt());
    const Case& c = GetParam();
    WorldOptions options = onPack(pack);
    options.width = c.width;
    options.height = c.height;
    options.language = c.language;
    World w(options);
    ASSERT_TRUE(w.bootToTitle());
    w.runtime.advance(1500);
    Look look{w,        c.width,
              c.height, c.windowW ? rt::Letterbox::fit(c.width, c.height, c.windowW, c.windowH).scale : 1.0,
              {},       {}};

    auto tapOn = [&](rt::Point p) {
        w.stage().pointerDown(p.x, p.y);
        w.runtime.advance(50);
        w.stage().pointerUp(p.x, p.y);
    };
    auto tapNamed = [&](const std::string& name) {
        const rt::DisplayObject* o = named(w.stage(), name);
        if (!o) return false;
        const rt::Rect b = o->getBounds(&w.stage());
        tapOn({b.x + b.width / 2, b.y + b.height / 2});
        return true;
    };
    auto busSince = [&](std::size_t m, const std::string& type) {
        for (auto& r : w.since(m, "bus"))
            if (r.fields.value("type", "") == type) return true;
        return false;
    };
    // Waits until the book stands in `state` with navigation free again.
    auto settle = [&](std::size_t since, tovina::GameState state) {
        return w.advanceUntil(
            [&] { return w.root->state() == state && busSince(since, "unblockNavigation"); }, 15000);
    };

    // The faults with the pointer at the middle, then at either edge, once the layers have come to
    // rest there.
    std::vector<std::string> faults;
    auto lookAt = [&](const std::string& where) {
        const double width = tovina::ScreenSize::scaledWidth(), middle = tovina::ScreenSize::center().y;
        const std::pair<const char*, double> pointers[] = {
            {"", width / 2}, {", pointer left", 0}, {", pointer right", width}};
        for (auto& [tilt, x] : pointers) {
            w.stage().pointerMove(x, middle);
            w.runtime.advance(2000);
            for (auto& f : faultsOf(look, where + tilt)) faults.push_back(f);
        }
    };

    // An external screen over the one shown, opened by its button and closed by previous.
    auto external = [&](const std::string& button, const std::string& where) {
        auto since = w.mark();
        if (!tapNamed(button) || !w.advanceUntil([&] { return busSince(since, "exVisible"); }, 5000))
            return false;
        w.runtime.advance(1000);
        lookAt(where);
        since = w.mark();
        return tapNamed("prevButton") && w.advanceUntil([&] { return busSince(since, "exHidden"); }, 5000) &&
               w.advanceUntil([&] { return busSince(since, "unblockNavigation"); }, 5000);
    };

    lookAt("the title");
    ASSERT_TRUE(external("credits", "the credits"));
    auto m = w.mark();
    ASSERT_TRUE(tapNamed("start"));
    ASSERT_TRUE(settle(m, GameStates::CUTSCENE)) << "cutscene 0 was not reached";
    lookAt("cutscene 0");
    for (int screen = 1; screen <= 7; ++screen) {
        m = w.mark();
        ASSERT_TRUE(tapNamed("nextButton")) << "screen " << screen;
        ASSERT_TRUE(settle(m, GameStates::SCREEN)) << "screen " << screen << " was not reached";
        w.runtime.advance(1500);
        lookAt("screen " + std::to_string(screen));
        if (screen == 2) {
            ASSERT_TRUE(external("game1_btn", "the frogs game"));
        }
        if (screen == 3) {
            ASSERT_TRUE(tapNamed("day_btn"));
            w.runtime.advance(1000);
            lookAt("screen 3 by day");
            ASSERT_TRUE(tapNamed("night_btn"));
            w.runtime.advance(1000);
        }
        if (screen == 7) break;  // the store button stands in for next
        m = w.mark();
        ASSERT_TRUE(tapNamed("nextButton"));
        ASSERT_TRUE(settle(m, GameStates::CUTSCENE)) << "cutscene " << screen << " was not reached";
        lookAt("cutscene " + std::to_string(screen));
    }

    // The index and the bonus screen with stars still missing, then once every star is found.
    auto openIndex = [&] {
        const auto since = w.mark();
        w.stage().keyDown(rt::Keys::MENU);
        w.stage().keyUp(rt::Keys::MENU);
        const bool in = w.advanceUntil([&] { return busSince(since, "indexVisible"); }, 3000);
        w.runtime.advance(300);
        return in;
    };
    auto choose = [&](rt::Rect area) {
        const auto since = w.mark();
        tapOn({tovina::ScreenSize::position().x + area.x + area.width / 2, area.y + area.height / 2});
        const bool out = w.advanceUntil([&] { return busSince(since, "indexHidden"); }, 5000);
        w.runtime.advance(1500);
        if (w.dialogs->isOpen()) w.dialogs->cancel();  // the bonus screen's rate prompt
        w.runtime.advance(500);
        return out && w.root->state() == GameStates::SCREEN;
    };
    const rt::Rect bonus = tovina::ScreenIndex::BONUS_RECT;
    ASSERT_TRUE(openIndex());
    for (auto& f : faultsOf(look, "the index")) faults.push_back(f);
    ASSERT_TRUE(choose(bonus));
    lookAt("screen 20");
    for (int screen = 0; screen <= 7; ++screen) {
        tovina::StarsParam::classState().currentID = screen;
        for (int star = 0; star < 3; ++star) tovina::StarsParam::starFound(star);
    }
    ASSERT_TRUE(tovina::StarsParam::allStarsFound());
    ASSERT_TRUE(openIndex());
    for (auto& f : faultsOf(look, "the index, every star found")) faults.push_back(f);
    ASSERT_TRUE(choose(tovina::ScreenIndex::getThumbRectByID(7)));
    ASSERT_TRUE(openIndex());
    ASSERT_TRUE(choose(bonus));
    lookAt("screen 20, every star found");

    // Back from the bonus screen: the cutscene of the record before it.
    m = w.mark();
    w.stage().keyDown(rt::Keys::BACK);
    w.stage().keyUp(rt::Keys::BACK);
    ASSERT_TRUE(settle(m, GameStates::CUTSCENE)) << "the cutscene back from the bonus screen was not reached";
    lookAt("cutscene 19");

    std::string all;
    for (auto& f : faults) all += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults:" << all;
}

INSTANTIATE_TEST_SUITE_P(Sizes, PackLayout,
                         ::testing::Values(Case{1024, 768, 0, 0, "pl"}, Case{1024, 768, 0, 0, "en"},
                                           Case{1366, 768, 0, 0, "pl"}, Case{1024, 768, 640, 800, "en"}),
                         test_support::ReadableName());

}  // namespace
}  // namespace shell_test
