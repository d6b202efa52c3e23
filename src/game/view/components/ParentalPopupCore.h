#pragma once
// The parental gate (library artwork "ParentalControlPopup"): an addition task A + B with A and B
// from 1 to 10, six answer buttons of which exactly one (never the first) holds the sum, and a
// close button. The first answer calls the right or the wrong callback; then the answer buttons
// are released and the callbacks dropped, so a second answer does nothing. Random draws come
// from RandomSource.
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "game/interfaces/IDisposable.h"
#include "runtime/core/movie_clip.h"

namespace rt {
class TextField;
}

namespace tovina {

class CoreTapButton;

class ParentalPopupCore : public rt::MovieClip, public IDisposable {
  public:
    static constexpr const char* CLASS_NAME = "ParentalControlPopup";
    static constexpr const char* PROGRAM_CLASS = "ParentalPopupCore";
    static constexpr int ANSWERS = 6;

    // A new gate made from the artwork of the current class space; nullptr when the artwork is
    // missing or names another class.
    static std::shared_ptr<ParentalPopupCore> create();

    ParentalPopupCore();

    // Makes a new task and keeps the callbacks.
    void init(std::function<void()> onRight, std::function<void()> onWrong, std::function<void()> onClose);
    // Releases the answer buttons and drops the callbacks.
    void dispose() override;

    // The answer button (1 to 6) that holds the sum; 0 before init.
    int goodID() const { return _goodID; }
    const std::string& taskText() const;
    // The text of answer button k (1 to 6).
    std::string answerText(int k) const;
    // Answer button k (1 to 6), the close button; null when the artwork lacks them.
    std::shared_ptr<CoreTapButton> answerButton(int k) const;
    const std::shared_ptr<CoreTapButton>& closeButton() const { return close_btn; }

  private:
    void bindChildren();
    void answerHandler(int id);
    void closeHandler();
    void releaseAnswers();

    std::array<std::shared_ptr<CoreTapButton>, ANSWERS> _answers;
    std::array<std::shared_ptr<rt::TextField>, ANSWERS> _answerTexts;
    std::shared_ptr<CoreTapButton> close_btn;
    std::shared_ptr<rt::TextField> task_txt;

    int _goodID = 0;
    std::function<void()> _onRight, _onWrong, _onClose;
};

}  // namespace tovina
