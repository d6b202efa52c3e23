// Fuzzes the loading of saved star progress. The input is lines:
//   1: the configuration's star counts per screen, one digit each (at most 21 screens)
//   2: the stored "stars" text     3: the stored "found" text
//   4: the stored "totalFound"     5: the stored "totalToFind"
//   6: finds to make: one char per find, 'r' resets, a letter a..u picks the screen, a digit the star
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "game/model/AppContext.h"
#include "game/model/StarsParam.h"
#include "game/params/ExternalLinks.h"
#include "game/utils/TextValues.h"
#include "runtime/services/platform.h"
#include "runtime/services/storage.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void checkInvariants(const std::string& counts) {
    using tovina::StarsParam;
    check(StarsParam::classState().allStars.size() == counts.size());
    int toFind = 0, found = 0;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const auto& list = StarsParam::classState().allStars[i];
        check(int(list.size()) == counts[i] - '0');
        int f = 0;
        for (int v : list) {
            check(v == 0 || v == 1);
            f += v;
        }
        check(StarsParam::classState().starsFoundPerScreen[i] == f);
        toFind += int(list.size());
        found += f;
    }
    check(StarsParam::classState().totalStarsToFind == toFind);
    check(StarsParam::classState().totalStarsFound == found);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tovina;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::string counts, stars, foundText, totalFound, totalToFind, finds;
    std::getline(in, counts);
    std::getline(in, stars);
    std::getline(in, foundText);
    std::getline(in, totalFound);
    std::getline(in, totalToFind);
    std::getline(in, finds);
    std::string clean;
    for (char c : counts)
        if (c >= '0' && c <= '3' && clean.size() < 21) clean += c;

    auto storage = rt::makeMemoryStorage();
    rt::Platform platform;
    platform.storage = storage;
    rt::Platform::install(&platform);
    {
        AppContext context;
        ExternalLinks::classState().SO_URI = "fuzz";
        auto so = storage->getLocal("fuzz/stars");
        so->set("stars", stars);
        so->set("found", foundText);
        so->set("totalFound", std::int64_t(TextValues::toInt(totalFound)));
        so->set("totalToFind", std::int64_t(TextValues::toInt(totalToFind)));

        StarsParam::init(int(clean.size()));
        for (std::size_t i = 0; i < clean.size(); ++i) StarsParam::addStarsVector(int(i), clean[i] - '0');
        StarsParam::starsVectorsAdded();
        checkInvariants(clean);

        for (char c : finds) {
            if (c == 'r')
                StarsParam::reset();
            else if (c >= 'a' && c <= 'u')
                StarsParam::classState().currentID = c - 'a';
            else if (c >= '0' && c <= '9')
                StarsParam::starFound(c - '0');
            checkInvariants(clean);
        }
        StarsParam::save();
        // What was saved reads back to the same tables.
        auto saved = StarsParam::classState().allStars;
        StarsParam::init(int(clean.size()));
        for (std::size_t i = 0; i < clean.size(); ++i) StarsParam::addStarsVector(int(i), clean[i] - '0');
        StarsParam::starsVectorsAdded();
        check(StarsParam::classState().allStars == saved);
    }
    rt::Platform::install(nullptr);
    return 0;
}
