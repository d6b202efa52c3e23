#pragma once
// A non-owning view of one element of a parsed document (XmlDocument). Names are matched by local
// name and namespace URI; the empty URI matches elements and attributes without a namespace.
// A view is valid while its document holds the tree (until release()).
#include <optional>
#include <string>
#include <vector>

struct _xmlNode;

namespace tovina {

class XmlElement {
  public:
    XmlElement() = default;
    explicit XmlElement(_xmlNode* node) : node_(node) {}

    explicit operator bool() const { return node_ != nullptr; }
    std::string localName() const;
    std::string namespaceURI() const;

    // Element children named `name` in namespace `nsURI`, in document order.
    std::vector<XmlElement> children(const std::string& name, const std::string& nsURI = "") const;
    // The first such child, or an empty view.
    XmlElement child(const std::string& name, const std::string& nsURI = "") const;
    // Every element child.
    std::vector<XmlElement> elements() const;
    // Element children named `name` whose attribute `attr` (no namespace) equals `value`.
    std::vector<XmlElement> childrenWhere(const std::string& name, const std::string& attr,
                                          const std::string& value) const;

    bool hasAttribute(const std::string& name, const std::string& nsURI = "") const;
    std::optional<std::string> attribute(const std::string& name, const std::string& nsURI = "") const;
    // The attribute's text, or "" when absent.
    std::string attr(const std::string& name, const std::string& nsURI = "") const;

    // The text content of the element and its descendants.
    std::string text() const;

  private:
    _xmlNode* node_ = nullptr;
};

// Children named `name` (namespace `nsURI`) of every element in `parents`, in order: a path step.
std::vector<XmlElement> xmlStep(const std::vector<XmlElement>& parents, const std::string& name,
                                const std::string& nsURI = "");

}  // namespace tovina
