/*
 * Defines the two languages with their namespaces and starts the model on LANGUAGE_PL.
 */
#include "game/model/LanguageModel.h"

namespace tovina {

const XmlNamespace LanguageModel::NS_PL{"", ""};
const XmlNamespace LanguageModel::NS_EN{"en", LanguageModel::EN_URI};
// Statics of one file are initialised top down, so the namespaces must precede the records and the
// records the list. The last argument matches the record's position in languages.
const std::shared_ptr<const LanguageVO> LanguageModel::LANGUAGE_PL =
    std::make_shared<const LanguageVO>(PL, NS_PL, 0);
const std::shared_ptr<const LanguageVO> LanguageModel::LANGUAGE_EN =
    std::make_shared<const LanguageVO>(EN, NS_EN, 1);
const std::vector<std::shared_ptr<const LanguageVO>> LanguageModel::languages = {LANGUAGE_PL, LANGUAGE_EN};

LanguageModel::LanguageModel() : language(LANGUAGE_PL), guard_(this, "LanguageModel") {}

LanguageModel::~LanguageModel() = default;

LanguageModel& LanguageModel::getInstance() { return AppContext::current().get<LanguageModel>(); }

}  // namespace tovina
