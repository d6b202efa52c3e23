#pragma once
// The two languages and the current one (singleton of the current AppContext).
#include <memory>
#include <string>
#include <vector>

#include "game/model/AppContext.h"
#include "game/utils/XmlNamespace.h"
#include "game/vobjects/LanguageVO.h"

namespace tovina {

class LanguageModel final {
  public:
    LanguageModel();  // the singleton guard: throws SingletonError when one exists
    ~LanguageModel();

    static LanguageModel& getInstance();

    static constexpr const char* PL = "pl";
    static constexpr const char* EN = "en";
    // The English namespace of the configuration document (its prefix "en").
    static constexpr const char* EN_URI = "ns.en.zubri";
    static const XmlNamespace NS_PL;
    static const XmlNamespace NS_EN;

    // The two languages (fixed values, the same in every context); `languages` by id.
    static const std::shared_ptr<const LanguageVO> LANGUAGE_PL;
    static const std::shared_ptr<const LanguageVO> LANGUAGE_EN;
    static const std::vector<std::shared_ptr<const LanguageVO>> languages;

    // The current language.
    std::shared_ptr<const LanguageVO> language;
    bool isPolish() const { return language == LANGUAGE_PL; }

  private:
    SingletonGuard<LanguageModel> guard_;
};

}  // namespace tovina
