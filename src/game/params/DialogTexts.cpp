/*
 * Holds the action sheets' texts as one constant table and looks them up by sheet and language.
 * The lookup scans the rows for the sheet, then searches that row's map by language. Callers get a
 * reference into the table, so no text is copied.
 */
#include "game/params/DialogTexts.h"

#include <map>

#include "game/model/LanguageModel.h"

namespace tovina {

namespace {

struct Row {
    DialogTexts::Sheet sheet;
    std::map<std::string, DialogTexts::Texts> byLanguage;
};

// Each row needs an English entry: the fallback reads it with at(), which throws std::out_of_range
// when the key is missing.
const Row kRows[] = {
    {DialogTexts::Sheet::Rate,
     {{LanguageModel::PL,
       {"Jeśli podoba Ci się",
        "Tovina i Wirblan \nwersja skrócona, \nproszę oceń ją na 5 gwiazdek :)",
        {"Nie pytaj więcej", "Ocenię teraz", "Ocenię później"}}},
      {LanguageModel::EN,
       {"If you like the story",
        "Tovina and Grumbleshade \nLITE version, \nplease rate it 5 stars :)",
        {"Don't ask again", "Rate now", "Rate later"}}}}},
    {DialogTexts::Sheet::ResetStars,
     {{LanguageModel::PL,
       {"Kasowanie gwiazdek",
        "Czy na pewno chcesz wykasować wszystkie znalezione gwiazdki?",
        {"Tak", "Nie"}}},
      {LanguageModel::EN,
       {"Deleting stars", "Are you sure you want to delete all found stars?", {"Yes", "No"}}}}},
    {DialogTexts::Sheet::Store,
     {{LanguageModel::PL, {"", "Aby kontynuować, potrzebujesz pełnej wersji opowieści", {"Kup", "Anuluj"}}},
      {LanguageModel::EN, {"", "To continue, you need the full version of the story", {"Buy", "Cancel"}}}}},
};

}  // namespace

const DialogTexts::Texts& DialogTexts::of(Sheet sheet, const std::string& language) {
    for (const Row& row : kRows) {
        if (row.sheet != sheet) continue;
        auto it = row.byLanguage.find(language);
        // For Store and "de", find() misses and the English entry with "Buy" and "Cancel" comes
        // back.
        return it != row.byLanguage.end() ? it->second : row.byLanguage.at(LanguageModel::EN);
    }
    return kRows[0].byLanguage.at(LanguageModel::EN);  // every sheet has a row
}

}  // namespace tovina
