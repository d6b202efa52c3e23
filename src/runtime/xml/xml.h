#pragma once
// A small namespace-aware view of libxml2 documents: parse from memory, walk elements, read
// attributes and text; make and save a document. Elements and attributes are matched by local name and
// namespace URI; the empty URI matches those without a namespace.
//
// Parsing never touches the network, substitutes no entities and refuses documents with a
// document type declaration; errors are returned, never printed or thrown.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct _xmlNode;
struct _xmlDoc;

namespace rt::xml {

class Element;

// One child node of an element: an element, text, or something a strict reader refuses.
class Node {
  public:
    enum class Kind { Element, Text, CData, Comment, ProcessingInstruction, EntityRef, Other };

    explicit Node(_xmlNode* node) : node_(node) {}
    Kind kind() const;
    // The raw text of a text or CDATA node ("" for other kinds).
    std::string content() const;
    // The line libxml2 records: where an element's start tag ends, where a text node ends.
    long line() const;
    // The element this node is; an empty view for other kinds.
    Element element() const;

  private:
    _xmlNode* node_;
};

// A non-owning view of one element; valid while its document holds the tree.
class Element {
  public:
    Element() = default;
    explicit Element(_xmlNode* node) : node_(node) {}

    explicit operator bool() const { return node_ != nullptr; }
    bool operator==(const Element&) const = default;  // the same node
    std::string localName() const;
    std::string namespaceURI() const;
    // Whether this is an element named `name` in namespace `nsURI`.
    bool is(std::string_view name, std::string_view nsURI = "") const;
    long line() const;  // as Node::line

    // Element children named `name` in namespace `nsURI`, in document order.
    std::vector<Element> children(std::string_view name, std::string_view nsURI = "") const;
    // The first such child, or an empty view.
    Element child(std::string_view name, std::string_view nsURI = "") const;
    // The first such element below this one, depth first.
    Element descendant(std::string_view name, std::string_view nsURI = "") const;
    // Every element child.
    std::vector<Element> elements() const;
    // Element children named `name` (no namespace) whose attribute `attr` (no namespace) equals `value`.
    std::vector<Element> childrenWhere(std::string_view name, std::string_view attr,
                                       std::string_view value) const;
    // Every child node, in document order.
    std::vector<Node> nodes() const;

    struct AttributeName {
        std::string name, nsURI;
    };
    // The names of every attribute, in document order.
    std::vector<AttributeName> attributeNames() const;
    bool hasAttribute(std::string_view name, std::string_view nsURI = "") const;
    std::optional<std::string> attribute(std::string_view name, std::string_view nsURI = "") const;
    // The attribute's text, or "" when absent.
    std::string attr(std::string_view name, std::string_view nsURI = "") const;

    // The URI bound to `prefix` where this element stands; absent when it is not bound.
    std::optional<std::string> namespaceForPrefix(std::string_view prefix) const;

    // The text content of the element and its descendants.
    std::string text() const;

    // Writing. A new element `name` (no namespace) after this element's children; with `text`,
    // holding that text (escaped when the document is saved).
    Element appendChild(std::string_view name) const;
    Element appendChild(std::string_view name, std::string_view text) const;
    // Sets the attribute `name` (no namespace) to `value` as it stands.
    void setAttribute(std::string_view name, std::string_view value) const;

  private:
    _xmlNode* node_ = nullptr;
};

// Children named `name` (namespace `nsURI`) of every element in `parents`, in order: a path step.
std::vector<Element> step(const std::vector<Element>& parents, std::string_view name,
                          std::string_view nsURI = "");

struct ParseOptions {
    // Any error, a namespace error too, refuses the document and the first one is named;
    // otherwise a well-formed document is kept and libxml2's last error is named.
    bool strict = false;
    // Read as UTF-8 whatever the document declares.
    bool utf8 = false;
};

struct ParseError {
    enum class Kind { None, TooLarge, OutOfMemory, Syntax, DocumentType, NoRoot };
    Kind kind = Kind::None;
    long line = 0;        // Syntax: where libxml2 found it (0 when it gave none)
    std::string message;  // Syntax: libxml2's words ("" when it gave none); otherwise ours

    // "line N: message" for a syntax error, the message for the others.
    std::string describe() const;
};

// An owned, parsed document.
class Document {
  public:
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // nullptr with the reason in `error` when the text is not a document this reader accepts.
    static std::unique_ptr<Document> parse(std::string_view text, ParseError* error = nullptr,
                                           const ParseOptions& options = {});
    // The same with the reason as text (ParseError::describe).
    static std::unique_ptr<Document> parse(std::string_view text, std::string* error,
                                           const ParseOptions& options = {});

    // A new document that holds only the root element `rootName`.
    static std::unique_ptr<Document> create(std::string_view rootName);
    // Writes the document to `path`, indented, in UTF-8; false when it cannot.
    bool save(const std::string& path) const;

    // The root element; an empty view once released.
    Element root() const;
    // Frees the tree at once. Views into it must not be used afterwards.
    void release();
    bool released() const { return doc_ == nullptr; }

  private:
    explicit Document(_xmlDoc* doc) : doc_(doc) {}
    _xmlDoc* doc_ = nullptr;
};

}  // namespace rt::xml
