// Header columns and line values of roster files.
#include "common/roster/CsvLine.h"
#include "common/roster/StudentRoster.h"

#include "framework/core/Text.h"
#include "framework/io/FileData.h"
#include "framework/io/FolderItem.h"

bool StudentRoster::startsWith(const QString& text, const QString& prefix)
{
    return fw::equals(fw::left(fw::trim(text), fw::len(prefix)), fw::trim(prefix));
}

bool StudentRoster::endsWith(const QString& text, const QString& suffix)
{
    return fw::equals(fw::right(fw::trim(text), fw::len(suffix)), fw::trim(suffix));
}

bool StudentRoster::contains(const QString& text, const QString& part)
{
    return fw::contains(text, part);
}

namespace {

FieldPositions positionsOfCells(const QStringList& fields);

} // namespace

std::optional<FieldPositions> StudentRoster::fieldPositions(const QString& header)
{
    // Callers of this overload must handle nullopt: a header of one or two cells names no usable
    // layout.
    const QStringList fields = RosterCsv::fields(header);
    if (fields.size() < 3)
        return std::nullopt;
    return positionsOfCells(fields);
}

FieldPositions StudentRoster::fieldPositions(const QString& header, int kind)
{
    QStringList fields = RosterCsv::fields(header);
    if (kind == Moodle) {
        const QStringList tabFields = header.split(QLatin1Char('\t'));
        // The tab split wins even when it is one cell short, for example four tab cells against
        // five comma cells. The row reader applies the same rule to Moodle lines, so header and
        // line indexes agree.
        if (tabFields.size() >= fields.size() - 1)
            fields = tabFields;
    }
    return positionsOfCells(fields);
}

namespace {

FieldPositions positionsOfCells(const QStringList& fields)
{
    const auto contains = &StudentRoster::contains;
    FieldPositions p;
    for (int i = 0; i < fields.size(); ++i) {
        const QString name = fw::trim(fields.at(i));
        // An exact title overwrites what was found before it, so the rightmost one wins: "Student
        // Last Name" in cell 0 and then "Surname" in cell 1 gives last = 1.
        if (fw::equals(name, QStringLiteral("First Name"))) {
            p.first = i;
        } else if (fw::equals(name, QStringLiteral("Last Name")) || fw::equals(name, QStringLiteral("Surname"))) {
            p.last = i;
        } else if (fw::equals(name, QStringLiteral("User ID")) || fw::equals(name, QStringLiteral("ID Number"))) {
            p.user = i;
        } else if (fw::equals(name, QStringLiteral("Email Address"))) {
            p.email = i;
        } else if (contains(name, QStringLiteral("Name"))) {
            // A title that only contains a word never replaces a column found earlier.
            if (contains(name, QStringLiteral("last")) && p.last < 0)
                p.last = i;
            if (contains(name, QStringLiteral("surname")) && p.last < 0)
                p.last = i;
            if (contains(name, QStringLiteral("first")) && p.first < 0)
                p.first = i;
        } else if (contains(name, QStringLiteral("Email"))) {
            if (p.email < 0)
                p.email = i;
        }
    }
    // Must run before the user default below. With "Last Name,First Name,Section,Email Address"
    // the email is cell 3, so user becomes 3 and not the section in cell 2.
    if (p.user < 0 && p.email >= 0)
        p.user = p.email;
    // The defaults follow the last, first, user order that readRosterLine assumes when it gets no
    // positions.
    if (p.last < 0)
        p.last = 0;
    if (p.first < 0)
        p.first = 1;
    if (p.user < 0)
        p.user = 2;
    return p;
}

} // namespace

QStringList StudentRoster::readRosterLine(const QString& line, const FieldPositions* positions, qsizetype headerCells)
{
    QStringList fields = RosterCsv::fields(line);
    const QStringList tabFields = line.split(QLatin1Char('\t'));
    // A tie goes to the tab split, so folding is tried only on lines with more comma cells than
    // tab cells. Under a three-cell header with the last name first, "Ortiz, Jr,Ana,s1" has four
    // cells, and the surplus one goes back into the last name.
    if (tabFields.size() >= fields.size())
        fields = tabFields;
    else if (positions && headerCells >= 3)
        fields = RosterCsv::foldedNameCells(fields, headerCells, positions->last);
    if (fields.size() < 3)
        return {QString()};

    QString user, first, last, email;
    if (positions) {
        user = RosterCsv::cell(fields, positions->user);
        first = RosterCsv::cell(fields, positions->first);
        last = RosterCsv::cell(fields, positions->last);
        if (positions->hasEmail())
            email = RosterCsv::cell(fields, positions->email);
    } else {
        last = fields.at(0);
        first = fields.at(1);
        user = fields.at(2);
    }
    if (user.isEmpty())
        user = email;
    return {user, first, last, email};
}

QString StudentRoster::readStudentRoster_New(const QString& path)
{
    const fw::FolderItem file(path);
    // An empty path, a missing file and a failed read all give an empty string, just as a blank
    // file does.
    if (path.isEmpty() || !file.exists())
        return QString();
    const auto text = fw::readText(file);
    return text.ok() ? fw::trim(text.value()) : QString();
}
