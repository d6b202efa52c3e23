#pragma once
#include <string>

namespace tovina {

// An XML namespace: the prefix a document uses and the URI that identifies it. The empty URI is
// "no namespace".
struct XmlNamespace {
    std::string prefix;
    std::string uri;
    bool operator==(const XmlNamespace& o) const { return uri == o.uri; }
};

}  // namespace tovina
