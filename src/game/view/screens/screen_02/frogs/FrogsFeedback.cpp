#include "game/view/screens/screen_02/frogs/FrogsFeedback.h"

namespace tovina {

void FrogsFeedback::repeat() {
    stop();
    playing = false;
    if (auto done = onFinish) done();  // it may drop the clip
}

}  // namespace tovina
