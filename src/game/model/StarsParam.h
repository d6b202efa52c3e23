#pragma once
// Star progress per screen and its persistence (class-level).
//
// Stored in the shared object ExternalLinks::classState().SO_URI + "/stars" (path "/"):
//   "stars"        each screen's stars as digits ("1" found, "0" not), screens joined by ":"
//   "totalFound"   integer
//   "totalToFind"  integer
//   "found"        one digit per screen: the found stars of that screen
// Saved progress is checked against the configuration's shapes screen by screen while the
// configuration adds its screens: a screen keeps the saved stars that fit its star count (missing
// ones start not found, extra digits are dropped, a character other than "1" is not found), and
// the totals are recomputed from the lists.
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rt {
class SharedObject;
}

namespace tovina {

class StarsParam final {
  public:
    StarsParam() = delete;

    // The class-level values, one set per application context.
    struct ClassState {
        bool isInited = false;
        int totalStarsToFind = 0;
        int totalStarsFound = 0;
        std::vector<std::vector<int>> allStars;
        std::vector<int> starsFoundPerScreen;
        int currentID = 0;
        bool isDemo = false;

      private:
        friend class StarsParam;
        std::shared_ptr<rt::SharedObject> so;
        std::optional<std::vector<std::string>> saved;
    };
    static ClassState& classState();

    // The current screen's list, or nullptr without tables or with `currentID` out of range.
    static const std::vector<int>* stars();
    static int starsFound();
    static bool allStarsFound() { return classState().totalStarsFound >= classState().totalStarsToFind; }

    // Opens the shared object and prepares empty tables for `n` screens (saved progress is
    // taken over screen by screen in addStarsVector).
    static void init(int n);
    static void addStarsVector(int screenIndex, int starCount, bool fixed = true);
    static void starsVectorsAdded();
    // Marks star `id` of the current screen found and saves; true only for a new find.
    static bool starFound(int id);
    // Clears all progress (shapes kept) and saves.
    static void reset();
    static void save();

    // The texts of the stored keys.
    static std::string starsText();
    static std::string foundText();
};

}  // namespace tovina
