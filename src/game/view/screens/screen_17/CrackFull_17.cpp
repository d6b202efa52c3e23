/*
 * Matches each press to a piece still in place, takes that piece out of play and lets it drop to
 * `FLOOR_Y`. `_pieces` holds the names still to be knocked out, so `init` must fill it before
 * `clicked` can succeed.
 */
#include "game/view/screens/screen_17/CrackFull_17.h"

#include <algorithm>

#include "game/utils/RandomSource.h"
#include "runtime/tween/tweens.h"

namespace tovina {

void CrackFull_17::init() {
    _pieces.clear();
    for (int i = 1; i <= PIECES; ++i) _pieces.push_back("o_" + std::to_string(i));
}

bool CrackFull_17::clicked(int /*x*/, int /*y*/, rt::Event& press) {
    if (_pieces.empty()) return false;
    auto* target = dynamic_cast<rt::DisplayObject*>(press.target());
    if (!target) return false;
    auto it = std::find(_pieces.begin(), _pieces.end(), target->name());
    if (it == _pieces.end()) return false;
    auto piece = getChildByName(*it);
    if (piece.get() != target) return false;  // a namesake elsewhere
    if (auto* box = dynamic_cast<rt::DisplayObjectContainer*>(piece.get())) {
        box->setMouseEnabled(false);
        box->setMouseChildren(false);
    } else if (auto* io = dynamic_cast<rt::InteractiveObject*>(piece.get())) {
        io->setMouseEnabled(false);
    }
    // The name goes first, so a second press on a falling piece finds no match. From here on `it`
    // is invalid.
    _pieces.erase(it);
    if (_pieces.empty())
        if (auto fn = onFinished) fn();
    // The higher the piece, the longer its fall: y 195 gives 0.75 s, and y 780 or more gives 0.
    const double seconds = std::max(0.0, 1 - piece->y() / FLOOR_Y);
    rt::TweenOptions o;
    o.ease = rt::Ease::QuadIn;
    // The completion callback holds the piece weakly and does not keep it alive.
    std::weak_ptr<rt::DisplayObject> weak = piece;
    o.onComplete = [weak] {
        if (auto p = weak.lock())
            if (p->parent()) p->parent()->removeChild(p.get());
    };
    rt::Tweens::instance().to(_falls, piece, seconds,
                              {{rt::Prop::Y, FLOOR_Y}, {rt::Prop::Rotation, RandomSource::random() * 15}},
                              std::move(o));
    return true;
}

void CrackFull_17::dispose() {
    _falls.clear();
    _pieces.clear();
    onFinished = nullptr;
}

}  // namespace tovina
