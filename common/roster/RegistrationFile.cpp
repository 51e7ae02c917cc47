#include "common/roster/RegistrationFile.h"

#include "common/roster/CsvLine.h"
#include "common/roster/DaviderChecksum.h"

#include "framework/core/Text.h"
#include "framework/io/FileData.h"
#include "framework/io/TextCodec.h"

#include <QHash>

#include <algorithm>

namespace RegistrationFile {

namespace {

// A field's value as it reads once written: bytes that are no UTF-8 are kept as escapes, and
// escapes that the reading brought together (dropping a NUL, a quote or a "#" between them) may
// be a character.
QString asItReadsWritten(const QString& field)
{
    if (std::none_of(field.cbegin(), field.cend(), [](QChar c) { return fw::isEscapedByte(c.unicode()); }))
        return field;
    return fw::decodeUtf8(fw::encodeUtf8(field));
}

} // namespace

QString remoteKey(const QString& field, const RegistrationOptions& options)
{
    // A web ID is told by the text its key is, so that the key, written and read again, is
    // told the same way: the field as it reads written, or (the instructor program's key) the
    // same without its marks, where bytes that a mark kept apart may read as one character.
    const QString written = asItReadsWritten(field);
    if (options.webIDKey == RegistrationOptions::WebIDKey::MarkedPlain) {
        const QString plain = asItReadsWritten(DaviderChecksum::withoutMarks(written));
        if (DaviderChecksum::isWebID(plain))
            return QLatin1Char('#') + plain;
    } else if (DaviderChecksum::isWebID(written)) {
        return written;
    }
    return DaviderChecksum::canonicalRemoteID(written);
}

QString studentID(const QString& field, const RegistrationOptions& options)
{
    switch (options.studentField) {
    case RegistrationOptions::StudentField::TrimKeepMarks:
        return fw::trim(field);
    case RegistrationOptions::StudentField::RemoveMarksUntrimmed:
        return QString(field).remove(QLatin1Char('#'));
    case RegistrationOptions::StudentField::AsWritten:
        return field;
    case RegistrationOptions::StudentField::TrimRemoveMarks:
    default:
        // Trimmed after the marks are gone too, so that "#" never leaves a blank at an end.
        return fw::trim(QString(field).remove(QLatin1Char('#')));
    }
}

QStringList lines(const QString& text)
{
    QStringList result;
    for (const QString& raw : RosterCsv::lines(text)) {
        const QString line = fw::trim(fw::removeNuls(raw));
        if (!line.isEmpty())
            result.append(line);
    }
    return result;
}

Table parseTable(const QString& text, const RegistrationOptions& options)
{
    Table table;
    QList<Registration>& result = table.registrations;
    QHash<QString, int> index; // case key of the remote -> position in result
    for (const QString& line : lines(text)) {
        const QStringList fields = RosterCsv::fields(line, options.dialect);
        if (fields.size() < 2)
            continue;
        Registration r{remoteKey(fields.at(0), options), asItReadsWritten(studentID(fields.at(1), options))};
        const QString key = fw::caseKey(r.remote);
        const auto it = index.constFind(key);
        if (it != index.cend()) {
            table.overridden.append(result.at(*it));
            result[*it].student = r.student;
        } else {
            index.insert(key, int(result.size()));
            result.append(std::move(r));
        }
    }
    return table;
}

QList<Registration> parse(const QString& text, const RegistrationOptions& options)
{
    return parseTable(text, options).registrations;
}

QList<Registration> withOverridden(const QList<Registration>& registrations, const QList<Registration>& overridden)
{
    if (overridden.isEmpty())
        return registrations;
    QHash<QString, QList<int>> earlier; // case key of the remote -> its overridden lines
    for (int i = 0; i < overridden.size(); ++i)
        earlier[fw::caseKey(overridden.at(i).remote)].append(i);
    QList<Registration> out;
    out.reserve(registrations.size() + overridden.size());
    for (const Registration& r : registrations) {
        const auto it = earlier.constFind(fw::caseKey(r.remote));
        if (it != earlier.cend()) {
            for (int i : *it)
                out.append({r.remote, overridden.at(i).student});
        }
        out.append(r);
    }
    return out;
}

void dropOverridden(QList<Registration>& overridden, const QString& remote)
{
    if (overridden.isEmpty())
        return;
    const QString key = fw::caseKey(remote);
    overridden.removeIf([&](const Registration& r) { return fw::caseKey(r.remote) == key; });
}

QString format(const QList<Registration>& registrations, RegistrationOptions::WriteShape shape)
{
    static const QString quote = QStringLiteral("\"");
    static const QString crlf = QStringLiteral("\r\n");
    QString text;
    // The file's dialect has no escape for a double quote and no quoted line breaks: both
    // are left out of a field, and a field in double quotes keeps its commas.
    const auto field = [](const QString& value) {
        QString f = value;
        f.remove(QLatin1Char('"'));
        f.remove(QLatin1Char('\r'));
        f.remove(QLatin1Char('\n'));
        return f;
    };
    for (const Registration& r : registrations) {
        const QString student = field(r.student);
        const QString remote = field(r.remote);
        if (shape == RegistrationOptions::WriteShape::BothQuoted || remote.contains(QLatin1Char(',')))
            text += quote + remote + QStringLiteral("\",\"") + student + quote + crlf;
        else
            text += remote + QStringLiteral(",\"") + student + quote + crlf;
    }
    return text;
}

QString backupName(const fw::Date& when)
{
    QString date = when.shortDate();
    date.replace(QLatin1Char('/'), QLatin1Char('_'));
    QString time = when.longTime();
    time.replace(QLatin1Char(':'), QLatin1Char('_'));
    time.replace(QLatin1Char(' '), QLatin1Char('_'));
    return QStringLiteral("RemoteID_Copy_") + date + QLatin1Char('_') + fw::trim(time) + QStringLiteral(".csv");
}

fw::IoResult<QString> makeVerifiedBackup(const fw::FolderItem& file, const QByteArray& expected,
                                         const fw::Date& when)
{
    const fw::FolderItem folder = file.parent();
    const QString name = backupName(when);
    fw::FolderItem backup = folder.child(name);
    for (int n = 2; backup.exists() && n < 100; ++n)
        backup = folder.child(name.chopped(4) + QLatin1Char('_') + QString::number(n) + QStringLiteral(".csv"));
    if (backup.isNull() || backup.exists())
        return fw::IoStatus::failure(-1, QStringLiteral("No free name for a backup of %1").arg(file.path()));

    const fw::IoStatus copied = file.copyTo(backup);
    if (!copied.ok())
        return copied;
    const auto check = fw::readBytes(backup);
    if (!check.ok())
        return check.status();
    if (check.value() != expected)
        return fw::IoStatus::failure(-1, QStringLiteral("The backup %1 does not match %2").arg(backup.path(), file.path()));
    return backup.path();
}

} // namespace RegistrationFile
