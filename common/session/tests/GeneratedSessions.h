#pragma once
// What the generated-session round trips of both programs share: a small deterministic
// random source, the odd texts and remote IDs the sessions are made of, and the golden files
// the sessions are compared with.
//
// The golden files under data/generated were written by the session code of their time, from
// the same seeds. A test makes each session again through the programs' own calls and
// compares the file it writes, reads the golden file back and compares what the reader makes
// of it (its scores and the file it writes back). Run a test with REGENERATE_SESSION_FIXTURES
// set to write the golden files anew instead (only when a change of the files is meant).
#include "CourseFixture.h"

#include "common/roster/DaviderChecksum.h"

#include "framework/io/FileData.h"
#include "framework/io/FolderItem.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>
#include <charconv>
#include <string>

namespace generated {

// splitmix64: the same numbers on every platform and library.
class Random
{
public:
    explicit Random(std::uint64_t seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 12345) {}
    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 .. n-1
    int below(int n) { return n <= 0 ? 0 : int(next() % std::uint64_t(n)); }
    bool chance(int percent) { return below(100) < percent; }
    template <class T, std::size_t N>
    const T &pick(const T (&items)[N])
    {
        return items[below(int(N))];
    }
    const QString &pick(const QStringList &items) { return items.at(below(int(items.size()))); }

private:
    std::uint64_t m_state;
};

// Answers people type, odd ones included: commas, quotes, bars, blanks, markers, other
// scripts, line breaks, a NUL, a long one.
inline const QStringList &oddAnswers()
{
    static const QStringList texts = {
        QStringLiteral("Paris"),   QStringLiteral("paris"),        QStringLiteral(" Rome "),
        QStringLiteral("pa,ris"),  QStringLiteral("say \"no\""),   QStringLiteral("na\u00efve"),
        QStringLiteral("\u65e5\u672c"), QStringLiteral("42"),      QStringLiteral("042"),
        QStringLiteral("4.20"),    QStringLiteral("-3"),           QStringLiteral("1e3"),
        QStringLiteral("a|b"),     QStringLiteral("%AP%"),         QStringLiteral("%ap%"),
        QStringLiteral("x y z"),   QStringLiteral("two\r\nlines"), QString::fromUtf16(u"nul\0x", 5),
        QStringLiteral("Response"), QStringLiteral("#1"),          QStringLiteral("A"),
        QStringLiteral("b"),       QStringLiteral("C"),            QStringLiteral("3"),
        QStringLiteral("a very long answer that goes well past sixteen characters"),
    };
    return texts;
}

// Question names, odd ones included.
inline const QStringList &oddNames()
{
    static const QStringList texts = {
        QStringLiteral("Capital"), QStringLiteral(""), QStringLiteral("Why, then?"),
        QStringLiteral("\"Quoted\""), QStringLiteral("Gr\u00f6\u00dfe"), QStringLiteral("  padded  "),
        QStringLiteral("Question 7"),
    };
    return texts;
}

// The remotes of a session: handheld remotes in every written form, web IDs with and without
// "#", and the same remote in another letter case.
inline QStringList remotePool(Random &random, int count)
{
    QStringList remotes;
    static const char *web[] = {"ABCDEFGHIJKL", "#Web0Student1", "zyxwvutsrqpo", "#mnopQRSTuvwx"};
    for (int i = 0; i < count; ++i) {
        const int kind = random.below(10);
        if (kind < 6) {
            remotes.append(DaviderChecksum::normalisedRemoteID(0x010000 + 0x101 * random.below(4000)));
        } else if (kind == 6) {
            remotes.append(QString::fromLatin1(random.pick(web)));
        } else if (kind == 7 && !remotes.isEmpty()) {
            remotes.append(remotes.at(random.below(int(remotes.size()))).toLower());
        } else if (kind == 8) {
            remotes.append(QString::number(0x20000 + random.below(0xFFFF), 16)); // without "#"
        } else {
            remotes.append(DaviderChecksum::normalisedRemoteID(0x800000 + random.below(0xFFFF)));
        }
    }
    return remotes;
}

// The course of one seed: its settings, its remotes and their registrations, drawn by each
// program's test in its own way.
struct SeedCourse
{
    QHash<QString, QString> settings;
    sessiontest::MemoryRegistration registration;
    QStringList remotes;
    QStringList students;

    // Points the context at the folder, the settings and the registrations.
    template <class Context>
    void attach(Context &context, const QString &folder) const
    {
        context.rootFolder = fw::FolderItem(folder);
        context.settings = [s = settings](const QString &key) -> std::optional<QString> {
            const auto it = s.constFind(key);
            return it == s.constEnd() ? std::nullopt : std::optional<QString>(*it);
        };
        context.registration = &registration;
    }
};

// A number as it is compared: every digit of a double, with a "." whatever the locale (the
// C library's printf follows the locale Qt sets from the environment).
inline QString exact(double value)
{
    char text[40];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 17).ptr;
    return QString::fromLatin1(text, end - text);
}

// ---- golden files -------------------------------------------------------------------------

inline bool regenerating() { return qEnvironmentVariableIsSet("REGENERATE_SESSION_FIXTURES"); }

inline QString goldenPath(const QString &folder, const QString &name) { return folder + QLatin1Char('/') + name; }

inline QByteArray readGolden(const QString &folder, const QString &name)
{
    return fw::readBytes(fw::FolderItem(goldenPath(folder, name))).valueOr(QByteArray());
}

inline bool goldenExists(const QString &folder, const QString &name)
{
    return QFile::exists(goldenPath(folder, name));
}

inline void writeGolden(const QString &folder, const QString &name, const QByteArray &bytes)
{
    QDir().mkpath(folder);
    ASSERT_TRUE(fw::writeBytes(fw::FolderItem(goldenPath(folder, name)), bytes).ok()) << name.toStdString();
}

// Where two texts first differ, with the line there on both sides.
inline std::string firstDifference(const QByteArray &expected, const QByteArray &actual)
{
    const QList<QByteArray> a = expected.split('\n');
    const QList<QByteArray> b = actual.split('\n');
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const QByteArray x = a.value(i), y = b.value(i);
        if (x != y)
            return "line " + std::to_string(i + 1) + "\n  expected: " + x.toStdString() + "\n  actual:   "
                   + y.toStdString();
    }
    return "same lines";
}

// Compares the bytes with the golden file, or (regenerating) writes them as the golden file.
inline void expectGolden(const QString &folder, const QString &name, const QByteArray &actual)
{
    if (regenerating()) {
        writeGolden(folder, name, actual);
        return;
    }
    ASSERT_TRUE(goldenExists(folder, name)) << "missing golden file " << name.toStdString();
    const QByteArray expected = readGolden(folder, name);
    EXPECT_TRUE(expected == actual) << name.toStdString() << ": " << firstDifference(expected, actual);
}

// A file written back after reading is kept as its own golden file only when it differs from
// the file read; otherwise the file read is the expectation.
inline void expectRewritten(const QString &folder, const QString &source, const QString &name,
                            const QByteArray &actual)
{
    if (regenerating()) {
        QFile::remove(goldenPath(folder, name));
        if (actual != readGolden(folder, source))
            writeGolden(folder, name, actual);
        return;
    }
    const QByteArray expected = readGolden(folder, goldenExists(folder, name) ? name : source);
    EXPECT_TRUE(expected == actual) << name.toStdString() << ": " << firstDifference(expected, actual);
}

} // namespace generated
