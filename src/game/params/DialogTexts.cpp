/*
 * Looks up a sheet's texts in one constant table that holds the Polish and English versions side
 * by side. Callers get a reference into that table, so nothing is copied.
 */
#include "game/params/DialogTexts.h"

namespace tovina {

namespace {

struct Row {
    DialogTexts::Sheet sheet;
    DialogTexts::Texts polish, english;
};

// The fields are filled by position: sheet, Polish, English. Keep the action labels of both
// languages in the same order, since a label's place tells which action it names.
const Row kRows[] = {
    {DialogTexts::Sheet::Rate,
     {"Jeśli podoba Ci się",
      "Tovina i Wirblan \nwersja skrócona, \nproszę oceń ją na 5 gwiazdek :)",
      {"Nie pytaj więcej", "Ocenię teraz", "Ocenię później"}},
     {"If you like the story",
      "Tovina and Grumbleshade \nLITE version, \nplease rate it 5 stars :)",
      {"Don't ask again", "Rate now", "Rate later"}}},
    {DialogTexts::Sheet::ResetStars,
     {"Kasowanie gwiazdek", "Czy na pewno chcesz wykasować wszystkie znalezione gwiazdki?", {"Tak", "Nie"}},
     {"Deleting stars", "Are you sure you want to delete all found stars?", {"Yes", "No"}}},
    {DialogTexts::Sheet::Store,
     {"", "Aby kontynuować, potrzebujesz pełnej wersji opowieści", {"Kup", "Anuluj"}},
     {"", "To continue, you need the full version of the story", {"Buy", "Cancel"}}},
};

}  // namespace

const DialogTexts::Texts& DialogTexts::of(Sheet sheet, bool polish) {
    for (const Row& row : kRows)
        if (row.sheet == sheet) return polish ? row.polish : row.english;
    return kRows[0].english;  // every sheet has a row
}

}  // namespace tovina
