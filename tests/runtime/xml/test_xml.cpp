/*
 * Parses short XML texts and checks what the element and node views, the error reports and the
 * writer make of them. A Document owns the tree; Element and Node values are views into it,
 * obtained from root() and the lookups, and a lookup that finds nothing gives an empty view. The
 * tests go from namespace lookups, text and line numbers to refused documents with their kind,
 * line and message, and end with a document that is built, saved and read back.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/xml/xml.h"
#include "support/param_name.h"

namespace {

using rt::xml::Document;
using rt::xml::Element;
using rt::xml::Node;
using rt::xml::ParseError;

// A failure is reported with the parser's own message. EXPECT_TRUE is used because the ASSERT
// macros need a function that returns void, so after a failure the result is null.
std::unique_ptr<Document> parse(const std::string& text) {
    std::string error;
    auto doc = Document::parse(text, &error);
    EXPECT_TRUE(doc) << error;
    return doc;
}

// Joins local name and URI, so one comparison checks order, names and namespaces. An element in no
// namespace gives "item@".
std::vector<std::string> names(const std::vector<Element>& list) {
    std::vector<std::string> out;
    for (const Element& e : list) out.push_back(e.localName() + "@" + e.namespaceURI());
    return out;
}

// Prefixes are the document's business: elements and attributes are found by URI.
const char* kSpaced =
    "<data xmlns:a=\"urn:one\" xmlns:b=\"urn:one\" xmlns:c=\"urn:two\">"
    "<item id=\"1\" a:id=\"one\" c:id=\"two\"/>"
    "<a:item id=\"2\"/>"
    "<b:item id=\"3\"/>"
    "<c:item id=\"4\"/>"
    "<item xmlns=\"urn:two\" id=\"5\"><inner xmlns=\"\" id=\"6\"/></item>"
    "<item id=\"1\"/>"
    "</data>";

TEST(XmlElement, ElementsAndAttributesResolveByNamespaceUri) {
    auto doc = parse(kSpaced);
    const Element root = doc->root();
    EXPECT_EQ(root.localName(), "data");
    EXPECT_EQ(root.namespaceURI(), "");
    EXPECT_TRUE(root.is("data"));
    EXPECT_FALSE(root.is("data", "urn:one"));

    // Without a URI the lookup matches elements in no namespace, not those in any namespace: two
    // of the six items.
    EXPECT_EQ(names(root.children("item")), (std::vector<std::string>{"item@", "item@"}));
    // The prefixes a and b are bound to the same URI, so both elements are found.
    EXPECT_EQ(names(root.children("item", "urn:one")),
              (std::vector<std::string>{"item@urn:one", "item@urn:one"}));
    // The first match in document order is c:item with id 4, ahead of the item that gets the URI
    // from a default namespace.
    EXPECT_EQ(root.child("item", "urn:two").attr("id"), "4");
    EXPECT_EQ(root.children("item", "urn:two").size(), 2u);
    // Six direct children; inner is nested in the fifth and not counted.
    EXPECT_EQ(root.elements().size(), 6u);

    const Element first = root.child("item");
    EXPECT_EQ(first.attr("id"), "1");
    // The element has three attributes with the local name id, told apart by URI alone.
    EXPECT_EQ(first.attr("id", "urn:one"), "one");
    EXPECT_EQ(first.attr("id", "urn:two"), "two");
    EXPECT_FALSE(first.hasAttribute("id", "urn:three"));
    // attribute() tells a missing attribute from an empty one, while attr() gives an empty string
    // for both.
    EXPECT_EQ(first.attribute("missing"), std::nullopt);
    EXPECT_EQ(first.attr("missing"), "");

    // A default namespace applies to elements, not to unprefixed attributes; xmlns="" undoes it.
    const Element fifth = root.children("item", "urn:two")[1];
    EXPECT_EQ(fifth.attr("id"), "5");
    const Element inner = fifth.child("inner");
    EXPECT_TRUE(inner.is("inner"));
    EXPECT_EQ(inner.attr("id"), "6");
    EXPECT_EQ(root.descendant("inner").attr("id"), "6");
    // The declaration xmlns="" puts inner in no namespace, although its parent is in urn:two.
    EXPECT_FALSE(root.descendant("inner", "urn:two"));

    EXPECT_EQ(root.childrenWhere("item", "id", "1").size(), 2u);
    EXPECT_TRUE(root.childrenWhere("item", "id", "4").empty());  // in a namespace

    std::vector<std::string> attrs;
    for (const auto& a : first.attributeNames()) attrs.push_back(a.name + "@" + a.nsURI);
    EXPECT_EQ(attrs, (std::vector<std::string>{"id@", "id@urn:one", "id@urn:two"}));

    EXPECT_EQ(first.namespaceForPrefix("c"), "urn:two");  // declared on an ancestor
    // Undoing the default namespace leaves the prefixes bound on the root in scope.
    EXPECT_EQ(inner.namespaceForPrefix("a"), "urn:one");
    EXPECT_EQ(root.namespaceForPrefix("en"), std::nullopt);
}

TEST(XmlElement, PathStepsTextAndNodes) {
    auto doc = parse(
        "<r><g><s n=\"1\"/><s n=\"2\"/></g><g/><g><s n=\"3\"/></g>"
        "<t>  a &amp; <![CDATA[<b>]]><!-- no --><i>c</i> </t></r>");
    const Element root = doc->root();
    std::vector<std::string> n;
    // step() gathers the matching children of all elements in the list, in order. The empty second
    // g adds nothing and does not break the chain.
    for (const Element& s : rt::xml::step(rt::xml::step({root}, "g"), "s")) n.push_back(s.attr("n"));
    EXPECT_EQ(n, (std::vector<std::string>{"1", "2", "3"}));

    const Element t = root.child("t");
    // Made of "  a & ", "<b>" from the CDATA, "c" from inside the i element and the final space.
    // The comment adds nothing, and whitespace is kept.
    EXPECT_EQ(t.text(), "  a & <b>c ");
    std::vector<Node::Kind> kinds;
    for (const Node& node : t.nodes()) kinds.push_back(node.kind());
    // The entity does not split the text around it, so there are five nodes.
    EXPECT_EQ(kinds, (std::vector<Node::Kind>{Node::Kind::Text, Node::Kind::CData, Node::Kind::Comment,
                                              Node::Kind::Element, Node::Kind::Text}));
    EXPECT_EQ(t.nodes()[1].content(), "<b>");
    EXPECT_EQ(t.nodes()[2].content(), "");  // only text and CDATA have content here
    EXPECT_EQ(t.nodes()[3].element().localName(), "i");
    EXPECT_FALSE(t.nodes()[0].element());
}

TEST(XmlElement, AnEmptyViewAnswersEveryQueryWithNothing) {
    // The view is const but the calls that modify are still allowed on it: const applies to the
    // view, not to the tree it looks into.
    const Element none;
    EXPECT_FALSE(none);
    EXPECT_EQ(none.localName(), "");
    EXPECT_EQ(none.line(), 0);
    EXPECT_TRUE(none.children("a").empty());
    EXPECT_FALSE(none.child("a"));
    EXPECT_FALSE(none.descendant("a"));
    EXPECT_TRUE(none.nodes().empty());
    EXPECT_EQ(none.attribute("a"), std::nullopt);
    EXPECT_EQ(none.text(), "");
    EXPECT_FALSE(none.appendChild("a"));
    // There is no result to check. The call on an empty view must simply return.
    none.setAttribute("a", "b");
}

TEST(XmlElement, AnElementsLineIsWhereItsStartTagEnds) {
    auto doc = parse("<r>\n<a/>\n\n<b\n x=\"1\"/></r>");
    EXPECT_EQ(doc->root().line(), 1);
    EXPECT_EQ(doc->root().child("a").line(), 2);
    EXPECT_EQ(doc->root().child("b").line(), 5);
}

struct BadDocument {
    const char* name;
    std::string text;
    ParseError::Kind kind;
    // Zero for a refused document type declaration, where no line is reported.
    long line;
    // A fragment to search for, not the whole message.
    const char* message;
    // GoogleTest finds this by argument-dependent lookup and prints the row's name when a case
    // fails.
    friend void PrintTo(const BadDocument& c, std::ostream* os) { *os << c.name; }
};

class XmlParseErrors : public testing::TestWithParam<BadDocument> {};

TEST_P(XmlParseErrors, NameTheKindAndLine) {
    const BadDocument& c = GetParam();
    ParseError e;
    EXPECT_FALSE(Document::parse(c.text, &e));
    EXPECT_EQ(e.kind, c.kind);
    EXPECT_EQ(e.line, c.line);
    EXPECT_NE(e.message.find(c.message), std::string::npos) << e.message;
    // The form that takes a string must give the same text as describe() on the structured error.
    std::string text;
    EXPECT_FALSE(Document::parse(c.text, &text));
    EXPECT_EQ(text, e.describe());
}

INSTANTIATE_TEST_SUITE_P(
    Documents, XmlParseErrors,
    testing::Values(
        BadDocument{"empty", "", ParseError::Kind::Syntax, 1, "Document is empty"},
        BadDocument{"mismatch", "<a>\n\n</b>", ParseError::Kind::Syntax, 3, "mismatch"},
        BadDocument{"unclosed", "<a>\n<b>\n</b>\n", ParseError::Kind::Syntax, 4, "Premature end"},
        BadDocument{"undefinedEntity", "<a>&x;</a>", ParseError::Kind::Syntax, 1, "'x' not defined"},
        BadDocument{"doctype", "<!DOCTYPE a [<!ENTITY x \"y\">]>\n<a>&x;</a>", ParseError::Kind::DocumentType,
                    0, "document type declarations are not accepted"},
        BadDocument{"externalDoctype", "<!DOCTYPE a SYSTEM \"http://example.com/a.dtd\"><a/>",
                    ParseError::Kind::DocumentType, 0, "not accepted"}),
    test_support::ReadableName());

TEST(XmlParse, DescribeGivesTheLineOfASyntaxError) {
    ParseError e;
    Document::parse("<a>\n</b>", &e);
    EXPECT_EQ(e.describe(), "line 2: Opening and ending tag mismatch: a line 1 and b");
    Document::parse("<!DOCTYPE a><a/>", &e);
    EXPECT_EQ(e.describe(), "document type declarations are not accepted");
}

TEST(XmlParse, TheStrictFormNamesTheFirstErrorAndRefusesNamespaceFaults) {
    const std::string unclosed = "<a>\n<b>\n</a>\n";
    ParseError lenient, strict;
    EXPECT_FALSE(Document::parse(unclosed, &lenient));
    EXPECT_FALSE(Document::parse(unclosed, &strict, {.strict = true}));
    EXPECT_EQ(strict.line, 3);
    EXPECT_NE(strict.message.find("Opening and ending tag mismatch: b line 2 and a"), std::string::npos);
    EXPECT_EQ(lenient.line, 4);
    EXPECT_NE(lenient.message.find("Premature end of data"), std::string::npos);

    // Well-formed, but a prefix is not bound: kept unless strict.
    const std::string unbound = "<a>\n<p:b/></a>";
    EXPECT_TRUE(Document::parse(unbound));
    EXPECT_FALSE(Document::parse(unbound, &strict, {.strict = true}));
    EXPECT_EQ(strict.kind, ParseError::Kind::Syntax);
    EXPECT_EQ(strict.line, 2);
    EXPECT_NE(strict.message.find("prefix p"), std::string::npos);
}

TEST(XmlParse, Utf8ReadsTheTextAsUtf8WhateverItDeclares) {
    // The byte E9 is one accented letter in ISO-8859-1, but followed by "<" it is not valid UTF-8.
    const std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>";
    auto declared = Document::parse(latin1);
    ASSERT_TRUE(declared);
    // Text comes out as UTF-8 whatever the input encoding, so the one byte has become two.
    EXPECT_EQ(declared->root().text(), "\xC3\xA9");
    ParseError e;
    EXPECT_FALSE(Document::parse(latin1, &e, {.utf8 = true}));
    EXPECT_NE(e.message.find("UTF-8"), std::string::npos) << e.message;
    // The declaration is still ISO-8859-1, but the bytes are UTF-8. Had the declaration been
    // followed, the two bytes would have been read as two characters.
    auto utf8 =
        Document::parse("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xC3\xA9</a>", &e, {.utf8 = true});
    ASSERT_TRUE(utf8);
    EXPECT_EQ(utf8->root().text(), "\xC3\xA9");
}

TEST(XmlDocument, ReleaseFreesTheTreeAtOnce) {
    auto doc = parse("<a><b/></a>");
    EXPECT_FALSE(doc->released());
    doc->release();
    EXPECT_TRUE(doc->released());
    EXPECT_FALSE(doc->root());
    // Releasing twice must be accepted.
    doc->release();
}

TEST(XmlDocument, AWrittenDocumentReadsBackAsWritten) {
    auto doc = Document::create("movie");
    ASSERT_TRUE(doc);
    Element root = doc->root();
    root.setAttribute("version", "1");
    Element s = root.appendChild("symbol");
    // Quotes, an ampersand and angle brackets all need care in an attribute, so this value tests
    // the escaping on the way out and back.
    s.setAttribute("name", "a \"b\" & <c>");
    root.appendChild("text", "1 < 2 & \"3\"");
    // Two views of the same node compare equal, however they were obtained.
    EXPECT_EQ(s, root.child("symbol"));

    // The process id keeps test runs going on at the same time from writing to one file.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("tovina-xml-" + std::to_string(::getpid()) + ".xml"))
            .string();
    ASSERT_TRUE(doc->save(path));
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Removed before the checks on the text, so a failure there leaves no file behind.
    std::filesystem::remove(path);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // It pins the declaration, the line breaks and the two-space indent.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<movie version=\"1\">\n  <symbol", 0),
              0u)
        << text;

    auto back = parse(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->root().attr("version"), "1");
    EXPECT_EQ(back->root().child("symbol").attr("name"), "a \"b\" & <c>");
    EXPECT_EQ(back->root().child("text").text(), "1 < 2 & \"3\"");
    // The directory does not exist, and save() must report that with false.
    EXPECT_FALSE(doc->save("/nonexistent-tovina-dir/x.xml"));
}

}  // namespace
