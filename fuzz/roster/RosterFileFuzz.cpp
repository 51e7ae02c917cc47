// A course's roster file as any bytes, read by the course roster of either program: the first
// byte picks the course system (and, bit 0x10, the instructor program's options), the rest is
// the file. The file is never written; what the reading leaves out of the file's bytes (a
// UTF-16 file's odd last byte, a character UTF-16 cannot give) is told once, and so is a
// header that is refused; nothing else is told.
#include "common/base/UnicodeStuff.h"
#include "common/roster/StudentRoster.h"

#include "framework/io/FolderItem.h"
#include "framework/io/TextCodec.h"

#include "fuzz/ScratchFolder.h"

#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Names the check that failed before the run stops, so that a report says what was lost.
[[noreturn]] void fail(int line)
{
    std::fprintf(stderr, "check failed at line %d\n", line);
    std::abort();
}

// The "CMS" setting of each kind.
const char *const kSettings[] = {"General", "Web CT V", "BB",      "ANGEL", "MOODLE", "Web CT CE 4.1",
                                 "Web CT CE 6.1", "BB73", "BB80", "SAKAI", "D2L",    "CANVAS"};

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const fuzzing::ScratchFolder folder;
    folder.clear();
    const int kind = data[0] % 12;
    const bool instructor = data[0] & 0x10;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QString path = fw::FolderItem(folder.path()).child(StudentRoster::rosterFileName(kind)).path();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            fail(__LINE__);
    }

    QStringList messages;
    StudentRoster roster({[] { return folder.path(); }, [kind] { return QString::fromLatin1(kSettings[kind]); },
                          [] { return false; }, [&messages](const QString &m) { messages.append(m); }},
                         instructor ? RosterOptions::instructor() : RosterOptions::gradebook());
    const int count = roster.studentCount();
    const QStringList ids = roster.studentIDs();
    if (roster.studentCount() != count || (!instructor && ids.size() != count))
        fail(__LINE__);
    for (int i = 0; i < count; ++i)
        if (!instructor && roster.studentID(i).isEmpty())
            fail(__LINE__); // the gradebook keeps no student under the empty ID

    // The file stays as it was.
    if (contents(path) != bytes)
        fail(__LINE__);

    // The text read, written again in the form its mark announced, is the file, but for what
    // the roster told of.
    bool cut = false;
    const QString text = UnicodeStuff::unicodeStringData(fw::FolderItem(path), &cut);
    qsizetype markLength = 0;
    const fw::TextEncoding encoding = fw::detectByteOrderMark(bytes, &markLength);
    const QByteArray again = fw::encodeText(text, encoding, markLength > 0);
    const RosterReadResult result = StudentRoster::readRoster(text, kind, instructor ? RosterOptions::instructor()
                                                                                      : RosterOptions::gradebook());
    const bool told = !result.damage.isEmpty() || cut;
    if (again != bytes && !told)
        fail(__LINE__);
    // A refused header is told (the instructor program tells it at each reading, since it
    // keeps nothing); otherwise damage is told once, and a whole file not at all.
    if (result.headerRejected) {
        if (messages.isEmpty() || messages.count(result.message) != messages.size())
            fail(__LINE__);
    } else if (messages.size() != (told ? 1 : 0)) {
        fail(__LINE__);
    }
    return 0;
}
