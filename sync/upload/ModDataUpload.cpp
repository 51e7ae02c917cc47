#include "sync/upload/ModDataUpload.h"

#include "sync/roster/CourseFolders.h"
#include "sync/roster/ModGeneralDeclarations.h"
#include "sync/settings/ModXML.h"

#include "framework/core/Text.h"
#include "framework/io/FileData.h"

namespace pontivo::ModDataUpload {

using namespace UploadDocument;

const QString Upload::openErrorExplanation = QStringLiteral(
    "The file may be currupt or may be opened by another Application with exclusive rights; Please check the file and then "
    "try again");
const QString Upload::noDataExplanation = QStringLiteral("No data found in the UploadFile to be uploaded");

namespace {

QStringList textLines(const QString &text)
{
    QStringList out;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            out.append(text.sliced(start, i - start));
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            start = i + 1;
        }
    }
    out.append(text.sliced(start));
    return out;
}

bool equalsCaseBlind(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// Blanks (not tabs) off both ends: a tab-separated line keeps its empty leading cells.
QString trimBlanks(const QString &text)
{
    qsizetype first = 0, end = text.size();
    while (first < end && (text.at(first) == u' ' || text.at(first) == QChar(0xA0)))
        ++first;
    while (end > first && (text.at(end - 1) == u' ' || text.at(end - 1) == QChar(0xA0)))
        --end;
    return text.sliced(first, end - first);
}

} // namespace

// Shows the course window's progress bar over the lines of one file and hides it again.
class Upload::Progress
{
public:
    Progress(Upload &owner, qsizetype lines) : m_window(owner.m_links.state->links().courseWindow)
    {
        if (!m_window)
            return;
        m_window->setProgressVisible(true);
        m_window->setProgressValue(0);
        m_window->setProgressMaximum(int(qMin<qsizetype>(lines + 1, 0x7fffffff)));
    }
    ~Progress()
    {
        if (m_window)
            m_window->setProgressVisible(false);
    }
    void step()
    {
        if (!m_window)
            return;
        const int v = m_window->progressValue();
        m_window->setProgressValue(v < m_window->progressMaximum() ? v + 1 : 0);
    }

private:
    CourseWindow *m_window;
};

Upload::Upload(Links links) : m_links(std::move(links)) {}

void Upload::yield() const
{
    if (m_links.state->links().yield)
        m_links.state->links().yield();
}

QStringList splitCells(const QString &line, int nameCell)
{
    QStringList cells;
    QString cell;
    bool quoted = false;
    for (const QChar c : line) {
        if (c == u'"')
            quoted = !quoted;
        if (c == u',' && !quoted) {
            cells.append(cell);
            cell.clear();
            continue;
        }
        cell += c;
    }
    cells.append(cell);
    if (nameCell >= 0 && nameCell < cells.size()) {
        const QString name = cells.at(nameCell);
        const qsizetype comma = name.indexOf(u',');
        if (comma >= 0) {
            cells[nameCell] = name.left(comma);
            cells.insert(nameCell + 1, name.mid(comma + 1));
        } else {
            cells.insert(nameCell + 1, QString());
        }
    }
    return cells;
}

QString GetBlackboardUserName(const QString &text)
{
    const qsizetype open = text.lastIndexOf(u'(');
    if (open < 0)
        return text;
    QString part = text.mid(open + 1);
    const qsizetype close = part.indexOf(u')');
    if (close >= 0)
        part.truncate(close);
    return fw::trim(part);
}

std::optional<QStringList> Upload::openLines(const fw::FolderItem &file)
{
    ModGeneralDeclarations &S = *m_links.state;
    fw::ui::Window *parent = S.links().courseWindow ? S.links().courseWindow->window() : nullptr;
    const auto text = file.isFile() && file.isReadable() ? fw::readText(file) : fw::IoResult<QString>(fw::IoStatus::failure(-1, {}));
    if (!text) {
        S.ShowMessage(QStringLiteral("Error opening file : ") + file.name(), QStringLiteral("Pontivo"), parent,
                      openErrorExplanation, -1);
        return std::nullopt;
    }
    QStringList lines = textLines(text.value());
    if (lines.size() < 2) {
        S.ShowMessage(QStringLiteral("Data Upload Failed"), m_links.applicationName, parent, noDataExplanation, -1);
        return std::nullopt;
    }
    return lines;
}

QString Upload::finish(const std::vector<UploadUser> &users, Copy copy)
{
    ModGeneralDeclarations &S = *m_links.state;
    if (users.empty())
        return {};
    const QString document = build(S.gCourseID, users);
    const fw::FolderItem course = CheckSessionDataFolder(S.links().baseFolder).parent();
    QString sub = copy == Copy::Grades ? QStringLiteral("Grades") : fw::trim(S.gCmsType);
    if (!fw::FolderItem::isPlainName(sub))
        sub = QStringLiteral("Grades");
    const fw::FolderItem folder = course.child(QStringLiteral("Uploaded")).child(sub);
    fw::IoStatus status = folder.createFolder(true);
    if (status)
        status = fw::writeText(folder.child(stampNow() + QStringLiteral("_UploadFile.Xml")), document);
    if (!status) {
        fw::ui::Window *parent = S.links().courseWindow ? S.links().courseWindow->window() : nullptr;
        S.ShowMessage(QStringLiteral("Data Upload Failed"), m_links.applicationName, parent,
                      QStringLiteral("The copy of the upload could not be saved in the course folder: ") + status.message(), -1);
        return {};
    }
    return document;
}

namespace {

// The name and points possible of a score header: "name|points", or the name alone with the
// settings' default.
std::pair<QString, QString> headerItem(const QString &cell, const QString &defaultPoints)
{
    const qsizetype bar = cell.indexOf(u'|');
    if (bar >= 0)
        return {clean(cell.left(bar)), clean(cell.mid(bar + 1))};
    return {clean(cell), defaultPoints};
}

// The name and points possible of every header cell, worked out once per file.
std::vector<std::pair<QString, QString>> headerItems(const QStringList &header, const QString &defaultPoints)
{
    std::vector<std::pair<QString, QString>> out;
    out.reserve(size_t(header.size()));
    for (const QString &cell : header)
        out.push_back(headerItem(cell, defaultPoints));
    return out;
}

} // namespace

QString Upload::readBlackboard(const fw::FolderItem &file)
{
    const auto lines = openLines(file);
    if (!lines)
        return {};
    // The settings' defaults do not change during a read: fetched once.
    const QString defaultPoints = m_links.settings->FetchPointsPossible();
    const QString category = m_links.settings->FetchCategory();
    QStringList header = splitCells(lines->at(0));
    // The composite layout ("Last, First (user) | id" in one cell) reads its name as two pieces.
    bool composite = false;
    if (!header.isEmpty() && fw::upper(header[0]).contains(QLatin1String("STUDENT ID")) && header[0].contains(u',')) {
        header = splitCells(lines->at(0), 0);
        composite = true;
    } else if (header.size() > 1 && fw::upper(header[1]).contains(QLatin1String("STUDENT ID"))) {
        composite = true;
    }
    int idColumn = -1, firstScore = -1;
    idColumn = findColumn(header, [](const QString &cell) { return fw::upper(cell).contains(QLatin1String("STUDENT ID")); });
    if (const int at = findColumn(header, [](const QString &cell) { return equalsCaseBlind(clean(cell), "TOTAL"); }); at >= 0)
        firstScore = at + 1;
    if (idColumn < 0) {
        for (int i = 0; i < header.size(); ++i) {
            if (equalsCaseBlind(clean(header[i]), "USERNAME")) {
                idColumn = i;
                break;
            }
        }
    }
    if (firstScore < 0)
        firstScore = idColumn + 1;

    const auto items = headerItems(header, defaultPoints);
    std::vector<UploadUser> users;
    {
        Progress progress(*this, lines->size());
        for (qsizetype l = 1; l < lines->size(); ++l) {
            const QString line = fw::trim(lines->at(l));
            if (idColumn >= 0 && !line.isEmpty()) {
                const QStringList row = splitCells(line, composite ? 0 : -1);
                if (idColumn < row.size() && !fw::trim(row[idColumn]).isEmpty() && row.size() - 1 >= firstScore) {
                    UploadUser user;
                    const QString field1 = row.size() > 1 ? fw::trim(row[1]) : QString();
                    user.id = field1.contains(u'|') ? QString(GetBlackboardUserName(field1)).remove(u'"')
                                                    : clean(row[idColumn]);
                    for (int k = firstScore; k < row.size(); ++k) {
                        if (blankCell(row[k]) || k >= header.size())
                            continue;
                        const auto &[name, points] = items[size_t(k)];
                        user.items.push_back({name, points, category, numberText(row[k])});
                        yield();
                    }
                    users.push_back(std::move(user));
                }
            }
            progress.step();
            yield();
        }
    }
    return finish(users, Copy::TypeFolder);
}

QString Upload::readAngel(const fw::FolderItem &file)
{
    const auto lines = openLines(file);
    if (!lines)
        return {};
    // The settings' defaults do not change during a read: fetched once.
    const QString defaultPoints = m_links.settings->FetchPointsPossible();
    const QString category = m_links.settings->FetchCategory();
    const QStringList header = splitCells(lines->at(0));
    int h = -1, t = -1;
    h = findColumn(header, [](const QString &cell) { return fw::upper(fw::trim(cell)).contains(QLatin1String("USER ID")); });
    t = findColumn(header, [](const QString &cell) { return equalsCaseBlind(clean(cell), "TOTAL"); });
    const int s = t >= 0 ? t + 1 : h + 2;

    const auto items = headerItems(header, defaultPoints);
    std::vector<UploadUser> users;
    {
        Progress progress(*this, lines->size());
        for (qsizetype l = 1; l < lines->size(); ++l) {
            const QString line = fw::trim(lines->at(l));
            if (h >= 0 && !line.isEmpty()) {
                const QStringList row = splitCells(line, 0);
                if (h + 1 < row.size() && !fw::trim(row[h + 1]).isEmpty() && row.size() - 1 >= s) {
                    UploadUser user;
                    user.id = clean(row[h + 1]);
                    if (s < header.size()) {
                        for (int k = s; k < header.size(); ++k) {
                            if (k + 1 < row.size() && !blankCell(row[k + 1])) {
                                const auto &[name, points] = items[size_t(k)];
                                user.items.push_back({name, points, category, numberText(row[k + 1])});
                            }
                            yield();
                        }
                    } else if (s - 1 >= 0 && s - 1 < header.size() && !blankCell(row[s])) {
                        // One session: its column follows the id column.
                        const auto &[name, points] = items[size_t(s - 1)];
                        user.items.push_back({name, points, category, numberText(row[s])});
                    }
                    users.push_back(std::move(user));
                }
            }
            progress.step();
            yield();
        }
    }
    return finish(users, Copy::Grades);
}

int Upload::findColumn(const QStringList &header, const std::function<bool(const QString &)> &matches) const
{
    for (int i = 0; i < header.size(); ++i) {
        if (matches(header[i]))
            return i;
        yield();
    }
    return -1;
}

QString Upload::readWebCT(const fw::FolderItem &file)
{
    const auto lines = openLines(file);
    if (!lines)
        return {};
    // The settings' defaults do not change during a read: fetched once.
    const QString defaultPoints = m_links.settings->FetchPointsPossible();
    const QString category = m_links.settings->FetchCategory();
    const QStringList header = splitCells(lines->at(0));
    int idColumn = -1, first = -1;
    idColumn = findColumn(header, [](const QString &cell) { return equalsCaseBlind(fw::trim(cell), "USER ID"); });
    if (const int at = findColumn(header, [](const QString &cell) { return equalsCaseBlind(clean(cell), "TOTAL"); }); at >= 0)
        first = at + 1;
    if (first < 0)
        first = idColumn + 1;

    const auto items = headerItems(header, defaultPoints);
    std::vector<UploadUser> users;
    {
        Progress progress(*this, lines->size());
        for (qsizetype l = 1; l < lines->size(); ++l) {
            const QString line = fw::trim(lines->at(l));
            if (idColumn >= 0 && !line.isEmpty()) {
                const QStringList row = splitCells(line);
                const QString id = idColumn < row.size() ? clean(row[idColumn]) : QString();
                const bool demo = id.left(11).compare(QLatin1String("webct_demo_"), Qt::CaseInsensitive) == 0;
                if (idColumn < row.size() && first < row.size() && !fw::trim(row[idColumn]).isEmpty() && !demo) {
                    UploadUser user;
                    user.id = id;
                    for (int k = first; k < row.size() && k < header.size(); ++k) {
                        if (!blankCell(row[k])) {
                            const auto &[name, points] = items[size_t(k)];
                            user.items.push_back({name, points, category, numberText(row[k])});
                        }
                        yield();
                    }
                    users.push_back(std::move(user));
                }
            }
            progress.step();
            yield();
        }
    }
    return finish(users, Copy::TypeFolder);
}

QString Upload::readMoodle(const fw::FolderItem &file)
{
    const auto lines = openLines(file);
    if (!lines)
        return {};
    // The settings' defaults do not change during a read: fetched once.
    const QString defaultPoints = m_links.settings->FetchPointsPossible();
    const QString category = m_links.settings->FetchCategory();
    const QStringList header = lines->at(0).split(u'\t');
    int idColumn = -1, first = -1;
    idColumn = findColumn(header, [](const QString &cell) { return equalsCaseBlind(fw::trim(cell), "ID NUMBER"); });
    if (const int at = findColumn(header, [](const QString &cell) { return equalsCaseBlind(clean(cell), "TOTAL"); }); at >= 0)
        first = at + 1;
    if (first < 0)
        first = idColumn + 1;

    const auto items = headerItems(header, defaultPoints);
    std::vector<UploadUser> users;
    {
        Progress progress(*this, lines->size());
        for (qsizetype l = 1; l < lines->size(); ++l) {
            // Only blanks are trimmed: an empty first cell keeps its place.
            const QString line = trimBlanks(lines->at(l));
            if (idColumn >= 0 && !fw::trim(line).isEmpty()) {
                const QStringList row = line.split(u'\t');
                if (idColumn < row.size() && !fw::trim(row[idColumn]).isEmpty() && first < row.size()) {
                    UploadUser user;
                    user.id = clean(row[idColumn]);
                    for (int k = first; k < header.size(); ++k) {
                        if (k < row.size() && !blankCell(row[k])) {
                            const auto &[name, points] = items[size_t(k)];
                            user.items.push_back({name, points, category, numberText(row[k])});
                        }
                        yield();
                    }
                    users.push_back(std::move(user));
                }
            }
            progress.step();
            yield();
        }
    }
    return finish(users, Copy::TypeFolder);
}

QString Upload::readSakai(const fw::FolderItem &file)
{
    const auto lines = openLines(file);
    if (!lines)
        return {};
    // The settings' defaults do not change during a read: fetched once.
    const QString defaultPoints = m_links.settings->FetchPointsPossible();
    const QString category = m_links.settings->FetchCategory();
    const QStringList header = splitCells(lines->at(0));
    int first = -1;
    if (const int at = findColumn(header, [](const QString &cell) { return equalsCaseBlind(clean(cell), "Cumulative"); }); at >= 0)
        first = at + 1;
    if (first < 0) {
        first = header.size() >= 3 && equalsCaseBlind(fw::trim(header[0]), "STUDENT ID")
                    && equalsCaseBlind(fw::trim(header[1]), "STUDENT NAME")
                    ? 2
                    : 1;
    }
    QList<int> columns;
    if (first <= header.size() - 1) {
        for (int j = first; j < header.size(); ++j)
            columns.append(j);
    } else if (!header.isEmpty()) {
        columns.append(header.size() - 1);
    }

    const auto items = headerItems(header, defaultPoints);
    std::vector<UploadUser> users;
    {
        Progress progress(*this, lines->size());
        for (qsizetype l = 1; l < lines->size(); ++l) {
            const QString line = fw::trim(lines->at(l));
            if (!line.isEmpty()) {
                // The quoted "Last, First" name is two pieces: every value stands one on.
                const QStringList row = splitCells(line, 1);
                if (!fw::trim(row[0]).isEmpty() && first < row.size()) {
                    UploadUser user;
                    user.id = clean(row[0]);
                    for (const int j : columns) {
                        if (j + 1 < row.size() && !blankCell(row[j + 1])) {
                            const auto &[name, points] = items[size_t(j)];
                            user.items.push_back({name, points, category, clean(row[j + 1])});
                        }
                        yield();
                    }
                    users.push_back(std::move(user));
                }
            }
            progress.step();
            yield();
        }
    }
    return finish(users, Copy::Grades);
}

QString Upload::readD2L(const fw::FolderItem &file)
{
    const auto lines = openLines(file);
    if (!lines)
        return {};
    // The settings' defaults do not change during a read: fetched once.
    const QString defaultPoints = m_links.settings->FetchPointsPossible();
    const QString category = m_links.settings->FetchCategory();
    const QStringList header = splitCells(lines->at(0));
    int userColumn = -1, first = -1;
    userColumn = findColumn(header, [](const QString &cell) { return equalsCaseBlind(fw::trim(cell), "USERNAME"); });
    if (const int at = findColumn(header, [](const QString &cell) { return equalsCaseBlind(clean(cell), "Total Points Grade"); }); at >= 0)
        first = at + 1;
    if (first < 0)
        first = 1;
    const int last = header.size() - 1;
    const bool single = first >= last;
    QList<int> columns;
    if (!single) {
        for (int k = first; k < last; ++k)
            columns.append(k);
    } else if (first < header.size()) {
        columns.append(first);
    }
    const auto dropPointsGrade = [](QString text) {
        return text.remove(QStringLiteral("Points Grade"), Qt::CaseInsensitive);
    };

    // Each column's name and points possible, worked out once.
    std::vector<std::pair<QString, QString>> items(size_t(header.size()));
    for (const int k : columns) {
        const QString &h = header[k];
        const qsizetype bar = h.indexOf(u'|');
        if (bar >= 0)
            items[size_t(k)] = {clean(fw::trim(dropPointsGrade(h.left(bar)))), clean(h.mid(bar + 1))};
        else
            items[size_t(k)] = {fw::trim(dropPointsGrade(clean(h))), defaultPoints};
    }
    std::vector<UploadUser> users;
    {
        Progress progress(*this, lines->size());
        for (qsizetype l = 1; l < lines->size(); ++l) {
            const QString line = fw::trim(lines->at(l));
            if (userColumn >= 0 && !line.isEmpty()) {
                const QStringList row = splitCells(line);
                if (userColumn < row.size() && !fw::trim(row[userColumn]).isEmpty() && first < row.size()) {
                    UploadUser user;
                    user.id = clean(row[userColumn]);
                    for (const int k : columns) {
                        const bool used = single ? (k < row.size() && !blankCell(row[k])) : k + 1 < row.size();
                        if (used) {
                            UploadLineItem item;
                            item.name = items[size_t(k)].first;
                            item.pointsPossible = items[size_t(k)].second;
                            item.type = single ? category : QString();
                            item.score = numberText(row[k]);
                            user.items.push_back(std::move(item));
                        }
                        if (!single)
                            yield();
                    }
                    users.push_back(std::move(user));
                }
            }
            progress.step();
            yield();
        }
    }
    return finish(users, Copy::Grades);
}

QString Upload::readCanvas(const fw::FolderItem &file)
{
    const auto lines = openLines(file);
    if (!lines)
        return {};
    // The settings' defaults do not change during a read: fetched once.
    const QString defaultPoints = m_links.settings->FetchPointsPossible();
    const QString category = m_links.settings->FetchCategory();
    const QStringList header = splitCells(lines->at(0));
    int section = -1, idColumn = -1;
    section = findColumn(header, [](const QString &cell) { return equalsCaseBlind(clean(cell), "Section"); });
    idColumn = findColumn(header, [](const QString &cell) { return equalsCaseBlind(fw::trim(cell), "ID"); });
    const int first = section >= 0 ? section + 1 : idColumn + 2;
    const QStringList points = splitCells(lines->at(1));
    const int lastItem = header.size() - 3;
    std::vector<std::pair<QString, QString>> items(size_t(qMax(0, lastItem + 1)));
    for (int col = qMax(0, first); col <= lastItem; ++col)
        items[size_t(col)] = {clean(header[col]), fw::trim(clean(points.value(col)))};

    std::vector<UploadUser> users;
    {
        Progress progress(*this, lines->size());
        for (qsizetype l = 2; l < lines->size(); ++l) {
            const QString line = fw::trim(lines->at(l));
            if (idColumn >= 0 && !line.isEmpty()) {
                // The name cell is two pieces whatever it holds ("Last, First", an address
                // with "@" and no comma, a name with two commas): the id and every score stand
                // one place right of their header cells.
                const QStringList row = splitCells(line, 0);
                if (idColumn + 1 < row.size() && !blankCell(row[idColumn + 1])) {
                    UploadUser user;
                    user.id = clean(row[idColumn + 1]);
                    for (int col = first; col <= lastItem; ++col) {
                        if (col + 1 < row.size()) {
                            user.items.push_back({items[size_t(col)].first, items[size_t(col)].second, category,
                                                  numberText(row[col + 1])});
                        }
                        yield();
                    }
                    users.push_back(std::move(user));
                }
            }
            progress.step();
            yield();
        }
    }
    return finish(users, Copy::Grades);
}

void Upload::FetchDataToUpload()
{
    ModGeneralDeclarations &S = *m_links.state;
    CourseWindow *course = S.links().courseWindow;
    fw::ui::Window *parent = course ? course->window() : nullptr;
    const fw::FolderItem folder = courseFolder(S.links().baseFolder);

    using Reader = QString (Upload::*)(const fw::FolderItem &);
    struct Row { const char *code; const char *file; Reader reader; };
    static const Row rows[] = {
        {"BB60", "UploadFile.csv", &Upload::readBlackboard},
        {"BB63", "UploadFile.csv", &Upload::readBlackboard},
        {"BB70", "UploadFile.csv", &Upload::readBlackboard},
        {"BB91", "UploadFile.csv", &Upload::readBlackboard},
        {"ANGEL6.3", "UploadFile.csv", &Upload::readAngel},
        {"ANGEL7.2", "UploadFile.csv", &Upload::readAngel},
        {"WEBCTVISTA", "UploadFile.csv", &Upload::readWebCT},
        {"MOODLE", "MoodleUpload.xls", &Upload::readMoodle},
        {"SAKAI", "UploadFile.csv", &Upload::readSakai},
        {"D2L", "UploadFile.csv", &Upload::readD2L},
        {"CANVAS", "UploadFile.csv", &Upload::readCanvas},
    };
    const QString code = fw::upper(fw::trim(S.gCmsType));
    const Row *row = nullptr;
    for (const Row &r : rows) {
        if (equalsCaseBlind(code, r.code)) {
            row = &r;
            break;
        }
    }
    if (!row)
        return;
    if (equalsCaseBlind(code, "CANVAS") && course)
        course->setStatusText(QStringLiteral("Fetching data to upload..."));
    const QString fileName = QString::fromLatin1(row->file);
    S.strScoreFileName = fileName;
    const fw::FolderItem gradeFile = folder.child(fileName);
    if (gradeFile.isNull() || !gradeFile.exists()) {
        const QString explanation =
            QStringLiteral("We cannot locate your Scorva score file, ") + fileName
            + QStringLiteral(", within your course folder. In order to upload your students' scores to your course management "
                             "system, ")
            + QStringLiteral("the ") + fileName + QStringLiteral(" file must be housed in your course folder. To create the ")
            + fileName + QStringLiteral(", simply export relevant sessions from the main Scorva screen.") + QStringLiteral("\r\r")
            + QStringLiteral("Note: You can export multiple sessions or one session (via Scorva). See accompanying "
                             "documentation for more ")
            + QStringLiteral("information or contact us at ") + m_links.supportAddress + QStringLiteral(".");
        S.ShowMessage(QStringLiteral("File not found"), m_links.applicationName, parent, fw::trim(explanation), -1);
        return;
    }
    const QString document = (this->*(row->reader))(gradeFile);
    if (fw::trim(document).isEmpty())
        return;
    // A posting that failed (no answer, an answer that does not read) has told why; the grade
    // file stays and the window stays usable.
    if (!m_links.postGrades)
        return;
    if (course)
        course->updateMessage(QStringLiteral("Uploading scores..."));
    const bool posted = m_links.postGrades(document);
    if (course)
        course->updateMessage(QString());
    if (!posted) {
        const QString why = fw::trim(S.strCMSError);
        S.strCMSError.clear();
        S.ShowMessage(QStringLiteral("Upload Failed"), m_links.applicationName, parent,
                      why.isEmpty() ? QStringLiteral("The scores were not uploaded. The score file is kept; please try again.") : why,
                      -1);
        return;
    }
    if (!fw::trim(S.gTransDescrip).isEmpty()) {
        if (m_links.showErrorReport)
            m_links.showErrorReport();
        return;
    }
    S.ShowMessage(QStringLiteral("Data uploaded successfully."), QStringLiteral("Pontivo."), parent,
                  QStringLiteral("Scores from Scorva were uploaded successfully to your LMS server"), -1);
    if (m_links.quit)
        m_links.quit(0);
}

} // namespace pontivo::ModDataUpload
