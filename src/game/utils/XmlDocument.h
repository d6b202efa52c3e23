#pragma once
// An owned, parsed XML document (libxml2). Parsing never touches the network, substitutes no
// entities and refuses documents with a document type declaration; errors are returned, never
// printed or thrown.
#include <memory>
#include <string>
#include <string_view>

#include "game/utils/XmlElement.h"

struct _xmlDoc;

namespace tovina {

class XmlDocument {
  public:
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // nullptr with the reason in `error` when the text is not a well-formed document.
    static std::unique_ptr<XmlDocument> parse(std::string_view text, std::string* error = nullptr);

    // The root element; an empty view once released.
    XmlElement root() const;
    // Frees the tree at once. Views into it must not be used afterwards.
    void release();
    bool released() const { return doc_ == nullptr; }

  private:
    explicit XmlDocument(_xmlDoc* doc) : doc_(doc) {}
    _xmlDoc* doc_ = nullptr;
};

}  // namespace tovina
