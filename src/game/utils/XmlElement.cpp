/*
 * Reads names, attributes, text and child elements straight from libxml2 nodes without owning
 * them. Element lookups by name go through isElement and nsMatches, which compare local name and
 * namespace URI and ignore the prefix. An empty view answers with empty results. Returned strings
 * are copies, whereas returned views still point into the document's tree.
 */
#include "game/utils/XmlElement.h"

#include <libxml/tree.h>

namespace tovina {

namespace {

const char* cstr(const xmlChar* s) { return reinterpret_cast<const char*>(s); }

// An empty uri asks for "no namespace", which a missing namespace, a missing href and an empty
// href all satisfy. With a non-empty uri the node must carry exactly that href.
bool nsMatches(const xmlNs* ns, const std::string& uri) {
    if (uri.empty()) return ns == nullptr || ns->href == nullptr || ns->href[0] == 0;
    return ns != nullptr && ns->href != nullptr && uri == cstr(ns->href);
}

bool isElement(const xmlNode* n, const std::string& name, const std::string& uri) {
    return n->type == XML_ELEMENT_NODE && n->name != nullptr && name == cstr(n->name) &&
           nsMatches(n->ns, uri);
}

}  // namespace

std::string XmlElement::localName() const {
    if (!node_ || !node_->name) return "";
    return cstr(node_->name);
}

std::string XmlElement::namespaceURI() const {
    if (!node_ || !node_->ns || !node_->ns->href) return "";
    return cstr(node_->ns->href);
}

std::vector<XmlElement> XmlElement::children(const std::string& name, const std::string& nsURI) const {
    std::vector<XmlElement> out;
    if (!node_) return out;
    for (xmlNode* c = node_->children; c; c = c->next)
        if (isElement(c, name, nsURI)) out.emplace_back(c);
    return out;
}

XmlElement XmlElement::child(const std::string& name, const std::string& nsURI) const {
    if (!node_) return {};
    for (xmlNode* c = node_->children; c; c = c->next)
        if (isElement(c, name, nsURI)) return XmlElement(c);
    return {};
}

std::vector<XmlElement> XmlElement::elements() const {
    std::vector<XmlElement> out;
    if (!node_) return out;
    for (xmlNode* c = node_->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE) out.emplace_back(c);
    return out;
}

// Looks only at children without a namespace. Comparing the optional with `value` means that a
// child lacking the attribute does not match, even when `value` is empty.
std::vector<XmlElement> XmlElement::childrenWhere(const std::string& name, const std::string& attrName,
                                                  const std::string& value) const {
    std::vector<XmlElement> out;
    for (auto& c : children(name))
        if (c.attribute(attrName) == value) out.push_back(c);
    return out;
}

bool XmlElement::hasAttribute(const std::string& name, const std::string& nsURI) const {
    return attribute(name, nsURI).has_value();
}

std::optional<std::string> XmlElement::attribute(const std::string& name, const std::string& nsURI) const {
    if (!node_) return std::nullopt;
    for (xmlAttr* a = node_->properties; a; a = a->next) {
        if (!a->name || name != cstr(a->name) || !nsMatches(a->ns, nsURI)) continue;
        // libxml2 keeps the value as a list of child nodes and joins them into a newly allocated
        // string, which is copied and then freed here. An attribute without a value gives "", not
        // nullopt.
        xmlChar* v = xmlNodeListGetString(node_->doc, a->children, 1);
        std::string s = v ? cstr(v) : "";
        xmlFree(v);
        return s;
    }
    return std::nullopt;
}

std::string XmlElement::attr(const std::string& name, const std::string& nsURI) const {
    return attribute(name, nsURI).value_or("");
}

std::string XmlElement::text() const {
    if (!node_) return "";
    xmlChar* v = xmlNodeGetContent(node_);
    std::string s = v ? cstr(v) : "";
    xmlFree(v);
    return s;
}

// Matches are appended parent by parent and duplicates are kept: a parent listed twice contributes
// its children twice.
std::vector<XmlElement> xmlStep(const std::vector<XmlElement>& parents, const std::string& name,
                                const std::string& nsURI) {
    std::vector<XmlElement> out;
    for (auto& p : parents) {
        auto c = p.children(name, nsURI);
        out.insert(out.end(), c.begin(), c.end());
    }
    return out;
}

}  // namespace tovina
