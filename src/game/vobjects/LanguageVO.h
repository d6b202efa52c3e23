#pragma once
#include <string>

#include "game/interfaces/IVO.h"
#include "game/utils/XmlNamespace.h"

namespace tovina {

// One language: its locale ("pl", "en"), the namespace of its attribute variants in the
// configuration document and its id (the index into every per-language table).
class LanguageVO : public IVO {
  public:
    LanguageVO(std::string localeName, XmlNamespace ns, int languageId)
        : locale(std::move(localeName)), namespace_(std::move(ns)), id(languageId) {}

    std::string locale;
    XmlNamespace namespace_;
    int id;
};

}  // namespace tovina
