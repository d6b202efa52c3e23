#include "game/model/LanguageModel.h"

namespace tovina {

namespace {
constexpr const char* kName = "LanguageModel";
}

const XmlNamespace LanguageModel::NS_PL{"", ""};
const XmlNamespace LanguageModel::NS_EN{"en", LanguageModel::EN_URI};

LanguageModel::LanguageModel() : guard_(kName, this) {
    LANGUAGE_PL = std::make_shared<LanguageVO>(PL, NS_PL, 0);
    LANGUAGE_EN = std::make_shared<LanguageVO>(EN, NS_EN, 1);
    languages = {LANGUAGE_PL, LANGUAGE_EN};
    language = LANGUAGE_PL;
}

LanguageModel::~LanguageModel() = default;

LanguageModel& LanguageModel::getInstance() { return AppContext::current().instance<LanguageModel>(kName); }

void LanguageModel::resetClassState() {
    LANGUAGE_PL.reset();
    LANGUAGE_EN.reset();
    languages.clear();
}

}  // namespace tovina
