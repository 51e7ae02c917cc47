// A small XML document object model that keeps what the files it edits need kept:
// attributes in their document order (a new attribute goes last, a changed one keeps its
// place), namespace declarations ("xmlns", "xmlns:p") among them as attributes like any
// other, elements, text and comments in order. Names are kept as written, prefix and all;
// a prefix that nothing declares is refused. Text that is only literal white space between
// elements is not kept and never counts as a child, so readers may address elements by
// position whatever the file's indentation; white space written as character references or
// CDATA is text and is kept (and written back as references). Processing instructions and
// the DTD are dropped; a DTD that declares entities, and any entity other than the XML ones
// (in text or in an attribute value, with or without an outside DTD subset), are refused by
// the parser (nothing outside the bytes given is ever loaded).
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace fw::xml {

class Node;
using NodePtr = std::shared_ptr<Node>;

class Node
{
public:
    enum class Kind { Element, Text, Comment };

    static NodePtr element(const QString &name);
    static NodePtr text(const QString &value);
    static NodePtr comment(const QString &value);

    Kind kind() const { return m_kind; }
    bool isElement() const { return m_kind == Kind::Element; }
    const QString &name() const { return m_name; }   // element name
    const QString &value() const { return m_value; } // text or comment

    // Attributes (elements). Names match exactly, as XML says.
    const QList<QPair<QString, QString>> &attributes() const { return m_attributes; }
    bool hasAttribute(const QString &name) const;
    QString attribute(const QString &name, const QString &missing = QString()) const;
    void setAttribute(const QString &name, const QString &value);
    bool removeAttribute(const QString &name);

    // All children (elements, text, comments) in order.
    const std::vector<NodePtr> &children() const { return m_children; }
    // The element children only, in order; elementAt(0) is the first child element.
    std::vector<NodePtr> elements() const;
    NodePtr elementAt(qsizetype index) const;
    qsizetype elementCount() const;
    // The first child element of that name (exact), or null.
    NodePtr firstElement(const QString &name) const;

    NodePtr appendChild(NodePtr child);
    // Puts replacement where old is (false when old is not a child).
    bool replaceChild(const NodePtr &old, NodePtr replacement);
    bool removeChild(const NodePtr &child);

private:
    friend class Document; // the parser fills a new element's attributes in place
    explicit Node(Kind kind) : m_kind(kind) {}

    Kind m_kind;
    QString m_name;
    QString m_value;
    QList<QPair<QString, QString>> m_attributes;
    std::vector<NodePtr> m_children;
};

class Document
{
public:
    Document() = default;
    explicit Document(NodePtr root) : m_root(std::move(root)) {}

    // Parses a document; nullopt with the parser's message (line and column) when the bytes
    // are not well-formed XML or have no root element.
    static std::optional<Document> parse(const QByteArray &bytes, QString *error = nullptr);

    NodePtr root() const { return m_root; }
    void setRoot(NodePtr root) { m_root = std::move(root); }

    // UTF-8 with an XML declaration; elements indented by two blanks per level, one per line,
    // lines ending in CR LF. An element holding text is written on one line as it is. In
    // attribute values, CR, LF and tab are written as character references so that they
    // survive a reading.
    QByteArray toBytes() const;

private:
    NodePtr m_root;
};

} // namespace fw::xml
