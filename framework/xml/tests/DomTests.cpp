#include "framework/xml/Dom.h"

#include <gtest/gtest.h>

using fw::xml::Document;
using fw::xml::Node;

TEST(Dom, KeepsAttributeOrderAndIgnoresIndentation)
{
    const QByteArray file = "<?xml version=\"1.0\"?>\n<R z=\"1\" a=\"2\" m=\"3\">\n   \n  <First k=\"v\"/>\n  <!-- note -->\n  "
                            "<Second>text &amp; more</Second>\n</R>\n";
    auto doc = Document::parse(file);
    ASSERT_TRUE(doc);
    auto root = doc->root();
    EXPECT_EQ(root->elementCount(), 2);
    EXPECT_EQ(root->elementAt(0)->name(), "First");
    root->setAttribute("a", "changed");
    root->setAttribute("new", "x\r\ny\"<&");
    QStringList names;
    for (const auto &a : root->attributes())
        names << a.first;
    EXPECT_EQ(names, (QStringList{"z", "a", "m", "new"}));

    auto again = Document::parse(doc->toBytes());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->toBytes(), doc->toBytes());
    EXPECT_EQ(again->root()->attribute("new"), "x\r\ny\"<&");
    EXPECT_EQ(again->root()->attribute("a"), "changed");
    EXPECT_EQ(again->root()->elementAt(1)->children().front()->value(), "text & more");
    EXPECT_EQ(again->root()->children().size(), 3u); // the comment is kept
}

TEST(Dom, EditingChildrenInPlace)
{
    auto root = Node::element("R");
    auto a = root->appendChild(Node::element("C"));
    auto b = root->appendChild(Node::element("C"));
    auto c = Node::element("C");
    c->setAttribute("n", "new");
    EXPECT_TRUE(root->replaceChild(a, c));
    EXPECT_EQ(root->elementAt(0), c);
    EXPECT_EQ(root->elementAt(1), b);
    EXPECT_FALSE(root->replaceChild(a, c));
    EXPECT_EQ(Document(root).toBytes(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<R>\r\n  <C n=\"new\" />\r\n  <C />\r\n</R>\r\n");
}

TEST(Dom, MalformedInputIsRefusedWithAMessage)
{
    for (const char *bad : {"", "   ", "<a>", "<a></b>", "<a/><b/>", "<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><a>&e;</a>",
                            "just text"}) {
        QString error;
        EXPECT_FALSE(Document::parse(bad, &error)) << bad;
        EXPECT_FALSE(error.isEmpty()) << bad;
    }
}
