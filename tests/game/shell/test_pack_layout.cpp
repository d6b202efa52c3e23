// The generated pack's screens inside the running book, on a 1024 by 768 and on a wide screen, as
// a child meets them: every button (the catalogue's, the screens' own, the star buttons, the
// navigation bar's) and every extra picture of a screen stands inside what the side covers leave
// visible, no two buttons overlap, no button lies on a picture, the star bar or the narrator's box,
// and the captions of the layers run under nothing. All of it with the parallax layers at rest and
// at either end of their shift (without an accelerometer the pointer tilts the book: at the left
// edge the front layer stands furthest right, at the right edge furthest left). Screen 3 is looked
// at by night and, after its day button, by day. The bubbles of screen 2 rise from below the edge
// and are left out.
#include <fstream>
#include <functional>
#include <sstream>
#include <typeinfo>

#include "game/model/ScreenSize.h"
#include "game/params/GameStates.h"
#include "game/view/ExternalClip.h"
#include "game/view/ScreenCore.h"
#include "game/view/components/LectorText.h"
#include "game/view/components/NavigationContainer.h"
#include "game/view/components/NavigationStarsBar.h"
#include "game/view/screens/screen_02/Banka_02.h"
#include "root_fixture.h"
#include "runtime/core/display.h"

namespace shell_test {
namespace {

using tovina::GameStates;

// The screens' own buttons that their code stands at the screen's edge, 4 pixels over it (and so
// under the side cover's overlap of 10 pixels on a wide screen).
const std::set<std::string> kAtTheEdge = {"game1_btn", "game2_btn", "night_btn", "day_btn"};
constexpr double kEdgeAllowance = 4 + tovina::NavigationContainer::COVER_OVERLAP;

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

// What the stage shows, gathered from the visible display tree.
struct Seen {
    std::vector<Box> buttons, pictures, bars, captions;
};

void gather(const rt::DisplayObject& o, const rt::Stage& stage, Seen& seen, bool inButton, bool onScreen) {
    if (!o.visible() || dynamic_cast<const tovina::Banka_02*>(&o)) return;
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
    if (area && !inButton && dynamic_cast<const rt::TextField*>(&o)) seen.captions.push_back(box);
    if (picture) return;  // its own picture and title
    if (auto* c = dynamic_cast<const rt::DisplayObjectContainer*>(&o))
        for (auto& child : c->children()) gather(*child, stage, seen, inButton || button, onScreen);
}

// The faults of what the stage shows now, each prefixed with `where`.
std::vector<std::string> faultsOf(const rt::Stage& stage, const std::string& where) {
    Seen seen;
    gather(stage, stage, seen, false, true);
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
    return out;
}

const rt::DisplayObject* named(const rt::DisplayObject& o, const std::string& name) {
    if (o.visible() && o.name() == name) return &o;
    if (auto* c = dynamic_cast<const rt::DisplayObjectContainer*>(&o))
        for (auto& child : c->children())
            if (auto* f = named(*child, name)) return f;
    return nullptr;
}

struct Size {
    int width, height;
    friend void PrintTo(const Size& s, std::ostream* os) { *os << s.width << "x" << s.height; }
};

class PackLayout : public ::testing::TestWithParam<Size> {};

TEST_P(PackLayout, EveryButtonAndPictureStandsClearOnEveryScreen) {
    const std::string pack = pack_test::packRoot();
    ASSERT_TRUE(pack_test::packIsBuilt());
    WorldOptions options = onPack(pack);
    options.width = GetParam().width;
    options.height = GetParam().height;
    World w(options);
    ASSERT_TRUE(w.bootToTitle());
    w.runtime.advance(1500);

    // The index's tap grid, from the pack's tables; the index stands where the design area does.
    std::ifstream in(pack_test::sourceRoot() + "/assets/pack/pack.json");
    const nlohmann::json grid = nlohmann::json::parse(in).at("grids").at(0);
    const auto cols = grid.at("columns").get<std::vector<double>>();
    const auto rows = grid.at("rows").get<std::vector<double>>();
    const auto bonus = grid.at("boxes").at(0).at("rect").get<std::vector<double>>();
    const double offset = tovina::ScreenSize::position().x;
    auto thumb = [&](int screen) -> rt::Point {
        if (screen == 20) return {offset + bonus[0] + bonus[2] / 2, bonus[1] + bonus[3] / 2};
        const int n = int(cols.size()) - 1, c = screen % n, r = screen / n;
        return {offset + (cols[c] + cols[c + 1]) / 2, (rows[r] + rows[r + 1]) / 2};
    };
    auto tap = [&](rt::Point p) {
        w.stage().pointerDown(p.x, p.y);
        w.runtime.advance(50);
        w.stage().pointerUp(p.x, p.y);
    };
    auto busSince = [&](std::size_t m, const std::string& type) {
        for (auto& r : w.since(m, "bus"))
            if (r.fields.value("type", "") == type) return true;
        return false;
    };
    auto choose = [&](int screen) {
        const auto m = w.mark();
        w.stage().keyDown(rt::Keys::MENU);
        w.stage().keyUp(rt::Keys::MENU);
        if (!w.advanceUntil([&] { return busSince(m, "indexVisible"); }, 3000)) return false;
        w.runtime.advance(300);
        tap(thumb(screen));
        if (!w.advanceUntil([&] { return busSince(m, "indexHidden"); }, 5000)) return false;
        w.runtime.advance(1500);
        return w.root->state() == GameStates::SCREEN;
    };

    // The faults with the pointer at the middle, then at either edge, once the layers have come to
    // rest there.
    std::vector<std::string> faults;
    auto look = [&](const std::string& where) {
        const double width = tovina::ScreenSize::scaledWidth(), middle = tovina::ScreenSize::center().y;
        const std::pair<const char*, double> pointers[] = {
            {"", width / 2}, {", pointer left", 0}, {", pointer right", width}};
        for (auto& [tilt, x] : pointers) {
            w.stage().pointerMove(x, middle);
            w.runtime.advance(2000);
            for (auto& f : faultsOf(w.stage(), where + tilt)) faults.push_back(f);
        }
    };
    look("the title");
    for (int screen : {1, 2, 3, 4, 5, 6, 7, 20}) {
        ASSERT_TRUE(choose(screen)) << "screen " << screen << " was not reached";
        look("screen " + std::to_string(screen));
        if (screen != 3) continue;
        const rt::DisplayObject* day = named(w.stage(), "day_btn");
        ASSERT_TRUE(day);
        const rt::Rect b = day->getBounds(&w.stage());
        tap({b.x + b.width / 2, b.y + b.height / 2});
        w.runtime.advance(1000);
        look("screen 3 by day");
    }
    std::string all;
    for (auto& f : faults) all += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults:" << all;
}

INSTANTIATE_TEST_SUITE_P(Sizes, PackLayout, ::testing::Values(Size{1024, 768}, Size{1366, 768}),
                         [](const ::testing::TestParamInfo<Size>& size) {
                             return std::to_string(size.param.width) + "x" +
                                    std::to_string(size.param.height);
                         });

}  // namespace
}  // namespace shell_test
