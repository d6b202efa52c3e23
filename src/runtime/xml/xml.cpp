/*
 * Wraps libxml2 trees in small view objects and keeps ownership of a tree in one place, the
 * document object. Parsing or creating yields that owner; its root gives a view, and further views
 * are reached by walking raw node pointers, so no view may outlive the tree or its release.
 * Lookups share the same name and namespace test, and strings are copied out of libxml2 memory
 * before they are returned. An empty view answers with empty results instead of failing, which
 * lets lookups be chained without a check at each step.
 */
#include "runtime/xml/xml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <climits>

namespace rt::xml {

namespace {

// A null string from libxml2 reads as "", since building a std::string from a null pointer is
// undefined.
std::string str(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : ""; }
// Borrows the string's buffer, so the result is good only while `s` lives. Callers write
// X(std::string(view)) inside the call itself: the temporary supplies the terminating zero a
// string_view may lack and lasts until that call returns.
const xmlChar* X(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }

// Takes a string libxml2 allocated.
std::string take(xmlChar* s) {
    std::string out = str(s);
    xmlFree(s);
    return out;
}

// An empty `uri` asks for no namespace, and a namespace whose href is missing or empty counts as
// none. A non-empty `uri` must equal the href exactly; prefixes play no part.
bool nsMatches(const xmlNs* ns, std::string_view uri) {
    if (uri.empty()) return ns == nullptr || ns->href == nullptr || ns->href[0] == 0;
    return ns != nullptr && ns->href != nullptr && uri == reinterpret_cast<const char*>(ns->href);
}

bool isElement(const xmlNode* n, std::string_view name, std::string_view uri) {
    return n->type == XML_ELEMENT_NODE && n->name != nullptr &&
           name == reinterpret_cast<const char*>(n->name) && nsMatches(n->ns, uri);
}

// Depth first, testing a node before its own children and finishing its subtree before its next
// sibling. Under <a><b><x/></b><x/></a> the search from a returns the x inside b, not the one
// directly below a. The parent itself is not tested, and recursion goes as deep as the elements
// nest.
const xmlNode* firstDescendant(const xmlNode* parent, std::string_view name, std::string_view uri) {
    for (const xmlNode* c = parent->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        if (isElement(c, name, uri)) return c;
        if (const xmlNode* d = firstDescendant(c, name, uri)) return d;
    }
    return nullptr;
}

}  // namespace

// ---- Node -------------------------------------------------------------------------------------

Node::Kind Node::kind() const {
    switch (node_->type) {
        case XML_ELEMENT_NODE:
            return Kind::Element;
        case XML_TEXT_NODE:
            return Kind::Text;
        case XML_CDATA_SECTION_NODE:
            return Kind::CData;
        case XML_COMMENT_NODE:
            return Kind::Comment;
        case XML_PI_NODE:
            return Kind::ProcessingInstruction;
        // Entity references can stay in the tree as nodes because parse does not ask libxml2 to
        // substitute them.
        case XML_ENTITY_REF_NODE:
            return Kind::EntityRef;
        default:
            return Kind::Other;
    }
}

std::string Node::content() const {
    auto k = kind();
    return k == Kind::Text || k == Kind::CData ? str(node_->content) : "";
}

long Node::line() const { return xmlGetLineNo(node_); }

Element Node::element() const { return kind() == Kind::Element ? Element(node_) : Element(); }

// ---- Element ----------------------------------------------------------------------------------

std::string Element::localName() const { return node_ ? str(node_->name) : ""; }

std::string Element::namespaceURI() const { return node_ && node_->ns ? str(node_->ns->href) : ""; }

bool Element::is(std::string_view name, std::string_view nsURI) const {
    return node_ && isElement(node_, name, nsURI);
}

long Element::line() const { return node_ ? xmlGetLineNo(node_) : 0; }

std::vector<Element> Element::children(std::string_view name, std::string_view nsURI) const {
    std::vector<Element> out;
    if (!node_) return out;
    for (xmlNode* c = node_->children; c; c = c->next)
        if (isElement(c, name, nsURI)) out.emplace_back(c);
    return out;
}

Element Element::child(std::string_view name, std::string_view nsURI) const {
    if (!node_) return {};
    for (xmlNode* c = node_->children; c; c = c->next)
        if (isElement(c, name, nsURI)) return Element(c);
    return {};
}

Element Element::descendant(std::string_view name, std::string_view nsURI) const {
    if (!node_) return {};
    // The search works on const nodes while a view holds a mutable pointer, hence the cast. No
    // match gives null, which becomes an empty view.
    return Element(const_cast<xmlNode*>(firstDescendant(node_, name, nsURI)));
}

std::vector<Element> Element::elements() const {
    std::vector<Element> out;
    if (!node_) return out;
    for (xmlNode* c = node_->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE) out.emplace_back(c);
    return out;
}

std::vector<Element> Element::childrenWhere(std::string_view name, std::string_view attrName,
                                            std::string_view value) const {
    std::vector<Element> out;
    // An absent attribute is an empty optional and equals no value, not even "": a child lacking
    // the attribute is left out, while one with attr="" matches "".
    for (auto& c : children(name))
        if (c.attribute(attrName) == value) out.push_back(c);
    return out;
}

std::vector<Node> Element::nodes() const {
    std::vector<Node> out;
    if (!node_) return out;
    for (xmlNode* c = node_->children; c; c = c->next) out.emplace_back(c);
    return out;
}

std::vector<Element::AttributeName> Element::attributeNames() const {
    std::vector<AttributeName> out;
    if (!node_) return out;
    // Namespace declarations do not appear here: libxml2 keeps xmlns entries in a separate list,
    // not among the properties.
    for (xmlAttr* a = node_->properties; a; a = a->next)
        out.push_back({str(a->name), a->ns ? str(a->ns->href) : ""});
    return out;
}

bool Element::hasAttribute(std::string_view name, std::string_view nsURI) const {
    return attribute(name, nsURI).has_value();
}

std::optional<std::string> Element::attribute(std::string_view name, std::string_view nsURI) const {
    if (!node_) return std::nullopt;
    for (xmlAttr* a = node_->properties; a; a = a->next) {
        if (!a->name || name != reinterpret_cast<const char*>(a->name) || !nsMatches(a->ns, nsURI)) continue;
        // An attribute's value is a list of text and entity reference nodes, joined here into one
        // newly allocated string that take() frees. If libxml2 returns null for an empty value,
        // the result is still a present "", distinct from the nullopt of an absent attribute.
        return take(xmlNodeListGetString(node_->doc, a->children, 1));
    }
    return std::nullopt;
}

std::string Element::attr(std::string_view name, std::string_view nsURI) const {
    return attribute(name, nsURI).value_or("");
}

std::optional<std::string> Element::namespaceForPrefix(std::string_view prefix) const {
    if (!node_) return std::nullopt;
    // Looks on this element first and then up through its ancestors, so the nearest declaration of
    // a prefix wins.
    xmlNs* ns = xmlSearchNs(node_->doc, node_, X(std::string(prefix)));
    if (!ns || !ns->href) return std::nullopt;
    return str(ns->href);
}

std::string Element::text() const { return node_ ? take(xmlNodeGetContent(node_)) : ""; }

Element Element::appendChild(std::string_view name) const {
    if (!node_) return {};
    return Element(xmlNewChild(node_, nullptr, X(std::string(name)), nullptr));
}

Element Element::appendChild(std::string_view name, std::string_view text) const {
    if (!node_) return {};
    // xmlNewTextChild takes the text literally; xmlNewChild would read entity references in it, so
    // a value such as "a & b" needs this call.
    return Element(xmlNewTextChild(node_, nullptr, X(std::string(name)), X(std::string(text))));
}

void Element::setAttribute(std::string_view name, std::string_view value) const {
    // Setting a name that is already there replaces its value. The method is const because the
    // view does not change, though the tree does.
    if (node_) xmlSetProp(node_, X(std::string(name)), X(std::string(value)));
}

std::vector<Element> step(const std::vector<Element>& parents, std::string_view name,
                          std::string_view nsURI) {
    std::vector<Element> out;
    // Results are grouped by parent: if the first parent has two matches and the second one, the
    // first parent's two come first. A parent listed twice contributes its children twice.
    for (auto& p : parents) {
        auto c = p.children(name, nsURI);
        out.insert(out.end(), c.begin(), c.end());
    }
    return out;
}

// ---- Document ---------------------------------------------------------------------------------

std::string ParseError::describe() const {
    if (kind != Kind::Syntax) return message;
    if (message.empty()) return "not a well-formed XML document";
    return "line " + std::to_string(line) + ": " + message;
}

Document::~Document() { release(); }

std::unique_ptr<Document> Document::parse(std::string_view text, ParseError* error,
                                          const ParseOptions& options) {
    using Kind = ParseError::Kind;
    auto fail = [&](Kind kind, long line, std::string message) -> std::unique_ptr<Document> {
        if (error) *error = ParseError{kind, line, std::move(message)};
        return nullptr;
    };
    // xmlCtxtReadMemory takes the length as an int, so this check must come before the narrowing
    // cast below.
    if (text.size() > static_cast<std::size_t>(INT_MAX)) return fail(Kind::TooLarge, 0, "document too large");
    xmlInitParser();
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) return fail(Kind::OutOfMemory, 0, "out of memory");
    // The strict form keeps the first error: later ones are mostly consequences of it.
    struct FirstError {
        bool set = false;
        long line = 0;
        std::string message;
    } first;
    if (options.strict) {
        // Recoverable errors, such as an undeclared namespace prefix, can still leave a tree, so
        // strict mode listens for them as they are raised. Warnings fall below XML_ERR_ERROR and
        // are ignored. The message is copied because the error record belongs to libxml2.
        xmlSetStructuredErrorFunc(&first, [](void* data, xmlErrorPtr e) {
            auto* f = static_cast<FirstError*>(data);
            if (f->set || !e || e->level < XML_ERR_ERROR) return;
            f->set = true;
            f->line = e->line;
            f->message = e->message ? e->message : "";
        });
    }
    // BIG_LINES lets libxml2 record line numbers beyond the 16-bit limit of its node field, which
    // the line() methods depend on in long documents.
    const int flags = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_BIG_LINES;
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt, text.data(), static_cast<int>(text.size()), nullptr,
                                      options.utf8 ? "UTF-8" : nullptr, flags);
    // The handler holds a pointer to the local `first`, so it has to be removed before this
    // function returns.
    if (options.strict) xmlSetStructuredErrorFunc(nullptr, nullptr);
    if (!doc || first.set) {
        long line = first.line;
        std::string message = first.message;
        if (!first.set) {
            // The last error lives in the parser context, so its line and message are copied
            // before the context is freed below.
            const xmlError* e = xmlCtxtGetLastError(ctxt);
            line = e ? e->line : 0;
            message = e && e->message ? e->message : "";
        }
        while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
        // In strict mode a tree may exist despite the error; no Document owns it yet, so it is
        // freed by hand.
        if (doc) xmlFreeDoc(doc);
        xmlFreeParserCtxt(ctxt);
        return fail(Kind::Syntax, line, std::move(message));
    }
    xmlFreeParserCtxt(ctxt);
    // Freeing the context leaves the tree alone. From here `out` owns it, and the two refusals
    // below free it simply by returning.
    std::unique_ptr<Document> out(new Document(doc));
    if (doc->intSubset || doc->extSubset)
        return fail(Kind::DocumentType, 0, "document type declarations are not accepted");
    if (!xmlDocGetRootElement(doc)) return fail(Kind::NoRoot, 0, "no root element");
    return out;
}

std::unique_ptr<Document> Document::parse(std::string_view text, std::string* error,
                                          const ParseOptions& options) {
    ParseError e;
    auto doc = parse(text, &e, options);
    // `error` is written on failure alone; after a success it keeps whatever the caller had in it.
    if (!doc && error) *error = e.describe();
    return doc;
}

std::unique_ptr<Document> Document::create(std::string_view rootName) {
    xmlDocPtr doc = xmlNewDoc(X("1.0"));
    if (!doc) return nullptr;
    std::unique_ptr<Document> out(new Document(doc));
    xmlNodePtr root = xmlNewNode(nullptr, X(std::string(rootName)));
    // Until it is attached, the root is separate from the document; if it cannot be made, `out`
    // frees the bare document on return.
    if (!root) return nullptr;
    xmlDocSetRootElement(doc, root);
    return out;
}

bool Document::save(const std::string& path) const {
    if (!doc_) return false;
    xmlSetStructuredErrorFunc(nullptr, [](void*, xmlErrorPtr) {});  // the result says it
    // The call returns the number of bytes written, or -1 on failure. The handler set around it is
    // libxml2's shared one, and resetting it to null also drops any handler installed earlier.
    const bool ok = xmlSaveFormatFileEnc(path.c_str(), doc_, "UTF-8", 1) >= 0;
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    return ok;
}

Element Document::root() const { return doc_ ? Element(xmlDocGetRootElement(doc_)) : Element(); }

void Document::release() {
    if (doc_) xmlFreeDoc(doc_);
    // Clearing the pointer keeps the destructor from freeing the tree a second time after an
    // explicit release, and makes root() return an empty view.
    doc_ = nullptr;
}

}  // namespace rt::xml
