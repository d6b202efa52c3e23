/*
 * Sets an addition task on the artwork's text fields and reports the tapped answer through
 * callbacks. The buttons are bound once, each carrying its number as `id`; init draws the task and
 * stores the number of the right button in `_goodID`, which answerHandler compares with the tapped
 * `id`. An answer ends the task, so init must be called again for another one.
 */
#include "game/view/components/ParentalPopupCore.h"

#include <cmath>
#include <vector>

#include "game/com/quellit/utils/ArrayUtils.h"
#include "game/utils/RandomSource.h"
#include "game/view/buttons/CoreTapButton.h"
#include "runtime/core/trace.h"
#include "runtime/movie/class_space.h"

namespace tovina {

namespace {
const std::string kEmpty;

// With random() from 0 up to but not including 1, draw(10, 1) gives 1 to 10 and draw(5, 2) gives 2
// to 6.
int draw(double times, double plus) {
    return static_cast<int>(std::floor(RandomSource::random() * times + plus));
}
}  // namespace

std::shared_ptr<ParentalPopupCore> ParentalPopupCore::create() {
    rt::ClassSpace* space = rt::ClassSpace::current();
    return space ? space->instantiateAs<ParentalPopupCore>(CLASS_NAME) : nullptr;
}

ParentalPopupCore::ParentalPopupCore() {
    stop();
    bindChildren();
}

// Called by the constructor and again by init. It fills only empty members, so children missing
// the first time are picked up later and bound ones are not wired twice.
void ParentalPopupCore::bindChildren() {
    // The buttons are our children: their callbacks never outlive the gate.
    for (int k = 1; k <= ANSWERS; ++k) {
        auto& button = _answers[std::size_t(k - 1)];
        if (!button && (button = child<CoreTapButton>("a" + std::to_string(k) + "_btn"))) {
            button->id = k;
            button->onTapFunction = [this](CoreTapButton& b) { answerHandler(b.id); };
        }
        // The number ignores the mouse so that a tap on it reaches the button.
        auto& text = _answerTexts[std::size_t(k - 1)];
        if (!text && (text = child<rt::TextField>("a" + std::to_string(k) + "_txt")))
            text->setMouseEnabled(false);
    }
    if (!close_btn && (close_btn = child<CoreTapButton>("close_btn"))) {
        close_btn->onTapFunction = [this](CoreTapButton&) { closeHandler(); };
    }
    if (!task_txt && (task_txt = child<rt::TextField>("task_txt"))) task_txt->setMouseEnabled(false);
}

void ParentalPopupCore::init(std::function<void()> onRight, std::function<void()> onWrong,
                             std::function<void()> onClose) {
    bindChildren();
    _onRight = std::move(onRight);
    _onWrong = std::move(onWrong);
    _onClose = std::move(onClose);

    const int a = draw(10, 1), b = draw(10, 1);
    const int sum = a + b;
    if (task_txt) task_txt->setText(std::to_string(a) + " + " + std::to_string(b) + " = ? ");

    _goodID = draw(5, 2);
    if (auto& text = _answerTexts[std::size_t(_goodID - 1)]) text->setText(std::to_string(sum));

    // The sum is removed from the shuffled candidates, so no wrong button can show it. Button k
    // takes element k - 1; with `_goodID` = 4, element 3 goes unused.
    std::vector<unsigned> numbers = ArrayUtils::numberArray(1, sum > 10 ? 20 : 10);
    std::vector<unsigned> wrong = ArrayUtils::randomizeArray(numbers);
    ArrayUtils::removeValueFromArray(wrong, unsigned(sum));
    for (int k = 1; k <= ANSWERS; ++k) {
        if (k == _goodID) continue;
        if (auto& text = _answerTexts[std::size_t(k - 1)])
            text->setText(std::to_string(wrong[std::size_t(k - 1)]));
    }

    std::string shown = "parental gate: " + std::to_string(a) + " + " + std::to_string(b) + ", answers";
    for (int k = 1; k <= ANSWERS; ++k) shown += " " + answerText(k);
    rt::trace(shown);
}

void ParentalPopupCore::answerHandler(int id) {
    // The callback may release the gate; keep it alive until the answer is handled.
    auto keep = weak_from_this().lock();
    // A copy is called, because the callback may clear or replace the member while it runs.
    auto callback = id == _goodID ? _onRight : _onWrong;
    if (callback) callback();
    releaseAnswers();
}

// Closing keeps the buttons and callbacks; they last until an answer or dispose.
void ParentalPopupCore::closeHandler() {
    auto keep = weak_from_this().lock();
    auto callback = _onClose;
    if (callback) callback();
}

// The close button itself is not disposed of, but with its callback dropped a tap on it does
// nothing.
void ParentalPopupCore::releaseAnswers() {
    for (auto& button : _answers)
        if (button) button->dispose();
    _onRight = _onWrong = _onClose = nullptr;
}

void ParentalPopupCore::dispose() { releaseAnswers(); }

const std::string& ParentalPopupCore::taskText() const { return task_txt ? task_txt->text() : kEmpty; }

std::string ParentalPopupCore::answerText(int k) const {
    if (k < 1 || k > ANSWERS || !_answerTexts[std::size_t(k - 1)]) return "";
    return _answerTexts[std::size_t(k - 1)]->text();
}

std::shared_ptr<CoreTapButton> ParentalPopupCore::answerButton(int k) const {
    if (k < 1 || k > ANSWERS) return nullptr;
    return _answers[std::size_t(k - 1)];
}

}  // namespace tovina
