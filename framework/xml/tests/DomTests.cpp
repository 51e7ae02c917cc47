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

TEST(Dom, NamespaceDeclarationsAreKeptInOrderAndReadAgain)
{
    const struct { QByteArray in; QByteArray out; } cases[] = {
        {"<p:y xmlns:p=\"urn:x\"/>", "<p:y xmlns:p=\"urn:x\" />"},
        {"<r a=\"1\" xmlns=\"urn:d\" b=\"2\" xmlns:q=\"urn:q\"><q:c q:z=\"3\"/></r>",
         "<r a=\"1\" xmlns=\"urn:d\" b=\"2\" xmlns:q=\"urn:q\">\r\n  <q:c q:z=\"3\" />\r\n</r>"},
        {"<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><m:R xmlns:m=\"urn:m\">v</m:R></s:Body></s:Envelope>",
         "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">\r\n  <s:Body>\r\n    <m:R xmlns:m=\"urn:m\">v</m:R>\r\n  "
         "</s:Body>\r\n</s:Envelope>"},
    };
    const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    for (const auto &c : cases) {
        auto doc = Document::parse(c.in);
        ASSERT_TRUE(doc) << c.in.constData();
        EXPECT_EQ(doc->toBytes(), declaration + c.out + "\r\n") << c.in.constData();
        auto again = Document::parse(doc->toBytes());
        ASSERT_TRUE(again) << c.in.constData();
        EXPECT_EQ(again->toBytes(), doc->toBytes());
    }
    auto doc = Document::parse("<r xmlns:p=\"urn:x\"/>");
    EXPECT_EQ(doc->root()->attribute("xmlns:p"), "urn:x");
    // a prefix that nothing declares is still refused
    EXPECT_FALSE(Document::parse("<p:y/>"));
    EXPECT_FALSE(Document::parse("<r><p:y xmlns:p=\"urn:x\"/><p:z/></r>"));
}

// The namespace rules hold wherever a document first speaks of namespaces, after any number
// of plain elements, text and comments, in a default attribute of the DTD too.
TEST(Dom, NamespaceFaultsAreRefusedWhereverTheyFirstStand)
{
    for (const char *bad : {"<r><a/>t<!--c--><b p:x=\"1\"/></r>",                          // a prefix in an attribute
                            "<r><a>t</a><b xmlns=\"http://www.w3.org/2000/xmlns/\"/></r>", // a default declaration
                            "<r><a/><b xmlns:p=\"\"/></r>",                                 // a prefix declared empty
                            "<!DOCTYPE r [<!ATTLIST b p:x CDATA \"1\">]><r><b/></r>"}) {
        QString error;
        EXPECT_FALSE(Document::parse(bad, &error)) << bad;
        EXPECT_FALSE(error.isEmpty()) << bad;
    }
    // declared late, a prefix reads as at the start
    const auto late = Document::parse("<r><a/><b xmlns:p=\"urn:p\"><p:c p:d=\"1\"/></b></r>");
    ASSERT_TRUE(late);
    EXPECT_EQ(late->root()->elementAt(1)->elementAt(0)->attribute("p:d"), "1");
}

TEST(Dom, WhiteSpaceWrittenAsReferenceOrCdataSurvivesTheRoundTrip)
{
    const struct { QByteArray in; QString text; } cases[] = {
        {"<a>&#32;</a>", " "},
        {"<a>&#9;&#10;&#13;</a>", "\t\n\r"},
        {"<a><![CDATA[ ]]></a>", " "},
        {"<a><![CDATA[\t\n]]></a>", "\t\n"},
        {"<a> &#32; </a>", "   "},
    };
    for (const auto &c : cases) {
        auto doc = Document::parse(c.in);
        ASSERT_TRUE(doc) << c.in.constData();
        ASSERT_EQ(doc->root()->children().size(), 1u) << c.in.constData();
        EXPECT_EQ(doc->root()->children().front()->value(), c.text) << c.in.constData();
        auto again = Document::parse(doc->toBytes());
        ASSERT_TRUE(again) << doc->toBytes().constData();
        ASSERT_EQ(again->root()->children().size(), 1u) << doc->toBytes().constData();
        EXPECT_EQ(again->root()->children().front()->value(), c.text) << doc->toBytes().constData();
    }
    // a white-space text built in code is written so that it reads back too
    auto root = Node::element("r");
    root->appendChild(Node::element("e"))->appendChild(Node::text(" "));
    auto again = Document::parse(Document(root).toBytes());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->root()->elementAt(0)->children().front()->value(), " ");
    // literal indentation is still layout
    EXPECT_TRUE(Document::parse("<a>\n  </a>")->root()->children().empty());
}

TEST(Dom, MalformedInputIsRefusedWithAMessage)
{
    for (const char *bad : {"", "   ", "<a>", "<a></b>", "<a/><b/>", "<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><a>&e;</a>",
                            "just text", "<!DOCTYPE a SYSTEM \"x.dtd\"><a b=\"&e;\"/>", "<!DOCTYPE a SYSTEM \"x.dtd\"><a>&e;</a>",
                            "<!DOCTYPE a PUBLIC \"-//x//y\" \"x.dtd\"><a b=\"x&e;y\"/>", "<a b=\"&e;\"/>"}) {
        QString error;
        EXPECT_FALSE(Document::parse(bad, &error)) << bad;
        EXPECT_FALSE(error.isEmpty()) << bad;
    }
}

// A name with a character that no XML name holds (a raw control character, DEL, U+0080) is
// refused with the words the reader uses for such an element name, wherever the name stands;
// the characters names may hold from beyond ASCII are kept.
TEST(Dom, ACharacterNoNameMayHoldIsRefusedInEveryName)
{
    QString elementError;
    ASSERT_FALSE(Document::parse(QByteArray("<a\x01" "b/>"), &elementError));
    const QString message = elementError.section(QStringLiteral(": "), 1);
    ASSERT_FALSE(message.isEmpty()) << elementError.toStdString();
    for (const char *bad : {"<a b\x01" "c=\"1\"/>", "<a b=\"1\" c\x0b=\"2\"/>", "<a b\x7f" "c=\"1\"/>",
                            "<a b\xc2\x80" "c=\"1\"/>", "<a xmlns:p\x02=\"u\"/>", "<a><b c\x1f=\"\"/></a>",
                            "<?pi\x01x?><a/>", "<!DOCTYPE a\x01><a/>"}) {
        QString error;
        EXPECT_FALSE(Document::parse(QByteArray(bad), &error)) << bad;
        EXPECT_TRUE(error.endsWith(QStringLiteral(": ") + message)) << bad << " " << error.toStdString();
    }
    const auto kept = Document::parse(QByteArray("<?pi-x.y z?><!DOCTYPE a><a \xc3\xa9l\xc2\xb7v=\"1\" y-z.0=\"2\" _\xe2\x80\xbf=\"3\"/>"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->root()->attribute(QString::fromUtf8("\xc3\xa9l\xc2\xb7v")), QStringLiteral("1"));
    EXPECT_EQ(kept->root()->attribute(QStringLiteral("y-z.0")), QStringLiteral("2"));
    EXPECT_EQ(kept->root()->attributes().size(), 3);
}

// Text that UTF-8 cannot carry (a lone half of a surrogate pair, from a UTF-7 document) is
// refused wherever it stands, so a document read and written again says what was read; a
// whole pair is a character like any other.
TEST(Dom, ALoneSurrogateIsRefusedAndAPairIsKept)
{
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-7\"?>";
    for (const char *bad : {"<a b=\"x+2AA-\"/>", "<a>+3AA-</a>", "<a+2AA-/>", "<a c+3AA-=\"1\"/>", "<a><!--+2AA-x--></a>",
                            "<a b=\"+//8-\"/>", "<a>+AAE-</a>"}) {
        QString error;
        const auto doc = Document::parse(head + bad, &error);
        EXPECT_FALSE(doc) << bad << " -> " << (doc ? doc->toBytes().toStdString() : std::string());
        EXPECT_FALSE(error.isEmpty()) << bad;
    }
    const auto kept = Document::parse(head + "<a b=\"+2D3eAA-\">+2D3eAA-</a>");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->root()->attribute(QStringLiteral("b")), QString::fromUtf8("\xf0\x9f\x98\x80"));
    const auto again = Document::parse(kept->toBytes());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->root()->attribute(QStringLiteral("b")), QString::fromUtf8("\xf0\x9f\x98\x80"));
    EXPECT_EQ(again->root()->children().front()->value(), QString::fromUtf8("\xf0\x9f\x98\x80"));
}

// A UTF-8 document cut inside a character is refused: the reader would drop the cut character
// without a word. A whole character at the end, or a document in another encoding, is read.
TEST(Dom, AUtf8DocumentCutInsideACharacterIsRefused)
{
    for (const char *bad : {"<a/>\xcd", "<a/>\xe2\x82", "<a/>\n\xf0\x9f\x98", "<?xml version=\"1.0\" encoding=\"utf-8\"?><a/>\xc3"}) {
        QString error;
        EXPECT_FALSE(Document::parse(QByteArray(bad), &error)) << bad;
        EXPECT_FALSE(error.isEmpty()) << bad;
    }
    for (const char *good : {"<a>\xe2\x82\xac</a>", "<a/>\n", "<a>\xf0\x9f\x98\x80</a>"})
        EXPECT_TRUE(Document::parse(QByteArray(good))) << good;
    EXPECT_TRUE(Document::parse(QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xe9</a>")));
}
