/*
 * Parses a text into a libxml2 tree and owns that tree until release() or destruction. parse()
 * hands out a document only when the tree has a root and no document type declaration; root() then
 * gives a non-owning view into it.
 */
#include "game/utils/XmlDocument.h"

#include <climits>

#include <libxml/parser.h>
#include <libxml/tree.h>

namespace tovina {

XmlDocument::~XmlDocument() { release(); }

std::unique_ptr<XmlDocument> XmlDocument::parse(std::string_view text, std::string* error) {
    auto fail = [&](std::string why) -> std::unique_ptr<XmlDocument> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    // xmlCtxtReadMemory takes the length as an int, which a larger size would not fit.
    if (text.size() > static_cast<std::size_t>(INT_MAX)) return fail("document too large");
    xmlInitParser();
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) return fail("out of memory");
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;
    xmlDocPtr doc =
        xmlCtxtReadMemory(ctxt, text.data(), static_cast<int>(text.size()), nullptr, "UTF-8", options);
    std::string message;
    if (!doc) {
        // The error belongs to the parser context, so its text is copied before the context is
        // freed.
        const xmlError* e = xmlCtxtGetLastError(ctxt);
        message = e && e->message ? e->message : "not a well-formed document";
        while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
        if (e) message = "line " + std::to_string(e->line) + ": " + message;
    }
    xmlFreeParserCtxt(ctxt);
    if (!doc) return fail(message);
    if (doc->intSubset || doc->extSubset) {
        xmlFreeDoc(doc);
        return fail("document type declarations are not accepted");
    }
    if (!xmlDocGetRootElement(doc)) {
        xmlFreeDoc(doc);
        return fail("no root element");
    }
    return std::unique_ptr<XmlDocument>(new XmlDocument(doc));
}

XmlElement XmlDocument::root() const {
    if (!doc_) return {};
    return XmlElement(xmlDocGetRootElement(doc_));
}

// Clearing the pointer lets the destructor run after an explicit release without freeing the tree
// twice.
void XmlDocument::release() {
    if (doc_) xmlFreeDoc(doc_);
    doc_ = nullptr;
}

}  // namespace tovina
