#pragma once
// "Scripts.plist" files of the shapes that once held the program before the consent question
// (each close to the largest size read): unclosed tags, deep nesting around a large text, many
// events linked to one large source, and one long chain of links.
#include <QByteArray>
#include <QString>

namespace instructor::testing {

inline QByteArray scriptsEntry(const QByteArray &event, const QByteArray &source, const QByteArray &linked = {})
{
    QByteArray e = "<key>" + event + "</key><dict><key>enabled</key><true/>";
    if (!source.isNull())
        e += "<key>Source</key><string>" + source + "</string>";
    if (!linked.isEmpty())
        e += "<key>LinkedTo</key><string>" + linked + "</string>";
    return e + "</dict>";
}

inline QByteArray scriptsPlist(const QByteArray &entries)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + entries + "</dict></plist>\n";
}

enum class HostileShape { UnclosedTags, DeepNesting, ManyLinksToOneSource, LongChain };

// The file, and the events (in order) and outside calls that the consent question names for it.
struct HostileScriptsFile {
    QByteArray bytes;
    int events = 0;
    QString firstEvent, lastEvent, calls;
};

inline HostileScriptsFile hostileScriptsFile(HostileShape shape)
{
    const QByteArray shell = "ExecuteCommand('true')";
    HostileScriptsFile f;
    switch (shape) {
    case HostileShape::UnclosedTags: // 7 MB of "<dict " that no ">" closes
        f.bytes = scriptsPlist(scriptsEntry("PollStart", shell) + "<key>x</key>" + QByteArray("<dict ").repeated(1200000));
        f.events = 1;
        f.firstEvent = f.lastEvent = "PollStart";
        f.calls = "shell commands";
        break;
    case HostileShape::DeepNesting: // 250 arrays around a 7 MB text
        f.bytes = scriptsPlist("<key>deep</key>" + QByteArray("<array>").repeated(250) + "<string>"
                               + QByteArray("x").repeated(7000000) + "</string>" + QByteArray("</array>").repeated(250)
                               + scriptsEntry("PollStart", "print(1)"));
        f.events = 1;
        f.firstEvent = f.lastEvent = "PollStart";
        f.calls = "none";
        break;
    case HostileShape::ManyLinksToOneSource: { // 4,000 events linked to one 3 MB source
        QByteArray entries = scriptsEntry("PollStart", QByteArray("-- x\n").repeated(600000) + shell);
        for (int i = 0; i < 4000; ++i)
            entries += scriptsEntry("E" + QByteArray::number(i), QByteArray(), "PollStart");
        f.bytes = scriptsPlist(entries);
        f.events = 4001;
        f.firstEvent = "PollStart";
        f.lastEvent = "E3999";
        f.calls = "shell commands";
        break;
    }
    case HostileShape::LongChain: { // 20,000 events, each linked to the next
        QByteArray entries;
        for (int i = 0; i < 20000; ++i)
            entries += scriptsEntry("E" + QByteArray::number(i), QByteArray(), "E" + QByteArray::number(i + 1));
        entries += scriptsEntry("E20000", shell);
        f.bytes = scriptsPlist(entries);
        f.events = 20001;
        f.firstEvent = "E0";
        f.lastEvent = "E20000";
        f.calls = "shell commands";
        break;
    }
    }
    return f;
}

} // namespace instructor::testing
