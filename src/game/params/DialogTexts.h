#pragma once
// The texts of the book's action sheets in one table, by language ("pl", "en"): each sheet's title
// (may be empty), message and the labels of its actions in order.
#include <string>
#include <vector>

namespace tovina {

class DialogTexts {
  public:
    DialogTexts() = delete;

    enum class Sheet {
        Rate,        // the rate prompt: never, now, later
        ResetStars,  // the stars' reset: yes, no
        Store,       // the offer of the full story: buy, cancel
    };

    struct Texts {
        std::string title;
        std::string message;
        std::vector<std::string> actions;
    };

    // The sheet in `language` (a locale of LanguageModel); the English texts for any other.
    static const Texts& of(Sheet sheet, const std::string& language);
};

}  // namespace tovina
