#include "instructor/questions/DemographicPool.h"

#include "framework/core/Text.h"
#include "framework/io/FileData.h"
#include "framework/xml/Dom.h"

#include <QHash>
#include <QSet>
#include <QXmlStreamReader>

#include <algorithm>
#include <deque>

namespace {

using namespace DemographicColumns;

// The attributes of a "Q" element in the order they are written, with their columns
// (-1: written from no cell).
struct Attribute
{
    const char *name;
    int column;
};
constexpr std::array<Attribute, 14> kAttributes = {{{"Title", iColTitle},
                                                    {"Descrip", iColDescrip},
                                                    {"A", iColA},
                                                    {"B", iColB},
                                                    {"C", iColC},
                                                    {"D", iColD},
                                                    {"E", iColE},
                                                    {"A_Votes", iColA_Votes},
                                                    {"B_Votes", iColB_Votes},
                                                    {"C_Votes", iColC_Votes},
                                                    {"D_Votes", iColD_Votes},
                                                    {"E_Votes", iColE_Votes},
                                                    {"SavePoll", -1},
                                                    {"Selected", -1}}};

constexpr std::array<Attribute, 6> kKeptWhenPresent = {{{"A_Votes", iColA_Votes},
                                                        {"B_Votes", iColB_Votes},
                                                        {"C_Votes", iColC_Votes},
                                                        {"D_Votes", iColD_Votes},
                                                        {"E_Votes", iColE_Votes},
                                                        {"SavePoll", iColSavePolling}}};

// A DOCTYPE of any kind is refused before the document is parsed.
bool hasDoctype(const QByteArray &bytes)
{
    QXmlStreamReader reader(bytes);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            return true;
        case QXmlStreamReader::StartElement:
        case QXmlStreamReader::Invalid:
            return false;
        default:
            break;
        }
    }
    return false;
}

// Characters that XML 1.0 cannot hold (not even as references) are left out.
bool writable(char32_t c)
{
    if (c < 0x20)
        return c == 0x9 || c == 0xA || c == 0xD;
    if (c >= 0xD800 && c <= 0xDFFF)
        return false;
    return c != 0xFFFE && c != 0xFFFF;
}

void appendEscaped(QString &out, const QString &value)
{
    for (char32_t c : value.toUcs4()) {
        if (!writable(c))
            continue;
        switch (c) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\r': out += QLatin1String("&#13;"); break;
        case '\n': out += QLatin1String("&#10;"); break;
        case '\t': out += QLatin1String("&#9;"); break;
        default: out += QString::fromUcs4(&c, 1);
        }
    }
}

void appendQuestion(QString &out, const DemographicQuestion &row, bool isSelected)
{
    out += QLatin1String("<Q");
    for (const Attribute &a : kAttributes) {
        QString value;
        if (a.column >= 0)
            value = fw::trim(row.cells[std::size_t(a.column)]);
        else if (QLatin1String(a.name) == QLatin1String("SavePoll"))
            value = QStringLiteral("True");
        else
            value = isSelected ? QStringLiteral("True") : QStringLiteral("False");
        out += u' ' + QLatin1String(a.name) + QLatin1String("=\"");
        appendEscaped(out, value);
        out += u'"';
    }
    out += QLatin1String("/>");
}

} // namespace

const QStringList &DemographicPool::intervalTexts()
{
    static const QStringList texts = [] {
        QStringList list;
        for (int k = 0; k < 24; ++k) {
            const int seconds = (k + 1) * 10;
            list << QStringLiteral("%1:%2").arg(seconds / 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
        }
        return list;
    }();
    return texts;
}

int DemographicPool::intervalIndex(const QString &text)
{
    return int(intervalTexts().indexOf(text));
}

QString DemographicPool::autoAdvanceValue(bool checked, const QString &popupText)
{
    return checked ? fw::trim(popupText) : QStringLiteral("False");
}

fw::FolderItem DemographicPool::questionListFile(const fw::FolderItem &courseFolder)
{
    return courseFolder.child(QLatin1String(FileName));
}

std::optional<fw::xml::Document> DemographicPool::parseDocument(const QByteArray &bytes, QString *error)
{
    if (hasDoctype(bytes)) {
        if (error)
            *error = QStringLiteral("a DOCTYPE is not accepted");
        return std::nullopt;
    }
    return fw::xml::Document::parse(bytes, error);
}

std::optional<DemographicPool::Parsed> DemographicPool::parse(const QByteArray &bytes, QString *error)
{
    std::optional<fw::xml::Document> document = parseDocument(bytes, error);
    if (!document)
        return std::nullopt;
    const fw::xml::NodePtr root = document->root();
    Parsed parsed;
    parsed.autoAdvance = fw::trim(root->attribute(QStringLiteral("AutoAdvance")));
    for (const fw::xml::NodePtr &q : root->elements()) {
        DemographicQuestion row;
        row.votesFromFile = true;
        row.cells[iColTitle] = fw::trim(q->attribute(QStringLiteral("Title")));
        row.fileTitle = row.cells[iColTitle];
        for (int column = iColDescrip; column <= iColE; ++column)
            row.cells[std::size_t(column)] = fw::trim(q->attribute(QLatin1String(kAttributes[std::size_t(column)].name)));
        for (const Attribute &a : kKeptWhenPresent)
            if (q->hasAttribute(QLatin1String(a.name)))
                row.cells[std::size_t(a.column)] = fw::trim(q->attribute(QLatin1String(a.name)));
        const bool isSelected = fw::trim(q->attribute(QStringLiteral("Selected"))).toUpper() == QLatin1String("TRUE");
        (isSelected ? parsed.selected : parsed.available).push_back(std::move(row));
    }
    return parsed;
}

DemographicPool::ReadResult DemographicPool::read(const fw::FolderItem &file, const std::function<void()> &eachQuestion)
{
    ReadResult result;
    if (!file.exists())
        return result;
    fw::IoResult<QByteArray> bytes = fw::readBytes(file);
    if (!bytes) {
        result.status = ReadStatus::Unreadable;
        result.message = bytes.status().message();
        return result;
    }
    std::optional<Parsed> parsed = parse(bytes.value());
    if (!parsed) {
        result.status = ReadStatus::Invalid;
        result.message = QLatin1String(InvalidFileMessage);
        return result;
    }
    result.status = ReadStatus::Read;
    available.clear();
    selected.clear();
    const int index = intervalIndex(parsed->autoAdvance);
    if (!parsed->autoAdvance.isEmpty() && index >= 0)
        result.intervalIndex = index;
    // Rows come in document order; the two lists fill as the document is walked.
    for (auto *list : {&parsed->selected, &parsed->available})
        for (DemographicQuestion &row : *list)
            row.id = m_nextId++;
    selected = std::move(parsed->selected);
    available = std::move(parsed->available);
    if (eachQuestion)
        for (std::size_t i = 0; i < selected.size() + available.size(); ++i)
            eachQuestion();
    return result;
}

QByteArray DemographicPool::toBytes(const QString &autoAdvance, const std::function<void()> &eachQuestion) const
{
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><QuestionList AutoAdvance=\"");
    appendEscaped(out, autoAdvance);
    out += u'"';
    if (selected.empty() && available.empty()) {
        out += QLatin1String("/>");
        return out.toUtf8();
    }
    out += u'>';
    for (const DemographicQuestion &row : selected) {
        appendQuestion(out, row, true);
        if (eachQuestion)
            eachQuestion();
    }
    for (const DemographicQuestion &row : available) {
        appendQuestion(out, row, false);
        if (eachQuestion)
            eachQuestion();
    }
    out += QLatin1String("</QuestionList>");
    return out.toUtf8();
}

fw::IoStatus DemographicPool::save(const fw::FolderItem &file, const QString &autoAdvance, bool replaceInvalid,
                                   const std::function<void()> &eachQuestion)
{
    if (file.exists()) {
        fw::IoResult<QByteArray> current = fw::readBytes(file);
        if (!current)
            return current.status();
        std::optional<Parsed> parsed = parse(current.value());
        if (!parsed) {
            if (!replaceInvalid)
                return fw::IoStatus::failure(-1, QLatin1String(InvalidFileMessage));
            const fw::FolderItem bad = file.parent().child(QLatin1String(BadCopyName));
            if (fw::IoStatus kept = fw::writeBytes(bad, current.value()); !kept)
                return kept;
        } else {
            // The vote lists as the file holds them now, by title, in document order.
            QHash<QString, std::deque<std::array<QString, 5>>> votes;
            for (const auto *list : {&parsed->selected, &parsed->available})
                for (const DemographicQuestion &row : *list) {
                    std::array<QString, 5> v;
                    for (std::size_t i = 0; i < 5; ++i)
                        v[i] = row.cells[std::size_t(Votes[i])];
                    votes[row.title()].push_back(v);
                }
            for (auto *list : {&selected, &available})
                for (DemographicQuestion &row : *list) {
                    if (!row.votesFromFile)
                        continue;
                    auto it = votes.find(fw::trim(row.title()));
                    if (it == votes.end() || it->empty())
                        continue;
                    for (std::size_t i = 0; i < 5; ++i)
                        row.cells[std::size_t(Votes[i])] = it->front()[i];
                    it->pop_front();
                }
        }
    }
    return fw::writeBytes(file, toBytes(autoAdvance, eachQuestion));
}

void DemographicPool::SortList()
{
    std::stable_sort(available.begin(), available.end(), [](const DemographicQuestion &a, const DemographicQuestion &b) {
        const int blind = a.title().compare(b.title(), Qt::CaseInsensitive);
        if (blind != 0)
            return blind < 0;
        return a.title() < b.title();
    });
}

DemographicQuestion DemographicPool::newRow()
{
    DemographicQuestion row;
    row.id = m_nextId++;
    return row;
}

namespace {

// A moved question: title (trimmed or not), text and answers trimmed; nothing else.
DemographicQuestion movedCopy(const DemographicQuestion &source, bool trimTitle)
{
    DemographicQuestion row;
    row.id = source.id;
    row.fileTitle = source.fileTitle;
    row.cells[iColTitle] = trimTitle ? fw::trim(source.title()) : source.title();
    for (int column = iColDescrip; column <= iColE; ++column)
        row.cells[std::size_t(column)] = fw::trim(source.cells[std::size_t(column)]);
    return row;
}

// Moves the rows at these positions (in list order) from one list to the end of the other.
bool moveRows(std::vector<DemographicQuestion> &from, std::vector<DemographicQuestion> &to, std::vector<int> rows,
              bool trimTitle)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(std::remove_if(rows.begin(), rows.end(), [&](int r) { return r < 0 || r >= int(from.size()); }),
               rows.end());
    if (rows.empty())
        return false;
    for (int r : rows)
        to.push_back(movedCopy(from[std::size_t(r)], trimTitle));
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        from.erase(from.begin() + *it);
    return true;
}

} // namespace

bool DemographicPool::addToSelected(const std::vector<int> &availableRows)
{
    if (!moveRows(available, selected, availableRows, true))
        return false;
    SortList();
    return true;
}

bool DemographicPool::removeFromSelected(const std::vector<int> &selectedRows)
{
    if (!moveRows(selected, available, selectedRows, false))
        return false;
    SortList();
    return true;
}

int DemographicPool::moveUp(int selectedRow)
{
    if (selectedRow < 0 || selectedRow >= int(selected.size()))
        return -1;
    if (selectedRow == 0)
        return 0;
    DemographicQuestion &row = selected[std::size_t(selectedRow)];
    row.cells[iColTitle] = fw::trim(row.title());
    std::swap(selected[std::size_t(selectedRow)], selected[std::size_t(selectedRow - 1)]);
    return selectedRow - 1;
}

int DemographicPool::moveDown(int selectedRow)
{
    if (selectedRow < 0 || selectedRow >= int(selected.size()))
        return -1;
    if (selectedRow == int(selected.size()) - 1)
        return selectedRow;
    DemographicQuestion &row = selected[std::size_t(selectedRow)];
    row.cells[iColTitle] = fw::trim(row.title());
    std::swap(selected[std::size_t(selectedRow)], selected[std::size_t(selectedRow + 1)]);
    return selectedRow + 1;
}

int DemographicPool::saveQuestion(int editIndex, const QString &title, const QString &question,
                                  const std::array<QString, 5> &answers)
{
    if (editIndex < 0 || editIndex >= int(available.size())) {
        available.push_back(newRow());
        editIndex = int(available.size()) - 1;
    }
    DemographicQuestion &row = available[std::size_t(editIndex)];
    row.cells[iColTitle] = fw::trim(title);
    QString text = question;
    text.replace(QLatin1String("\r\n"), QLatin1String("{/n}"));
    text.replace(QLatin1Char('\r'), QLatin1String("{/n}"));
    text.replace(QLatin1Char('\n'), QLatin1String("{/n}"));
    row.cells[iColDescrip] = text;
    for (std::size_t i = 0; i < 5; ++i)
        row.cells[std::size_t(iColA) + i] = fw::trim(answers[i]);
    row.cells[iColSavePolling] = QStringLiteral("True");
    return editIndex;
}

QString DemographicPool::shownForEditing(const QString &cell)
{
    QString text = cell;
    if (const qsizetype at = text.indexOf(QLatin1String("%3F")); at >= 0)
        text.replace(at, 3, QLatin1Char('?'));
    if (const qsizetype at = text.indexOf(QLatin1String("&apos;")); at >= 0)
        text.replace(at, 6, QLatin1Char('\''));
    return text;
}

DemographicPool::ImportStatus DemographicPool::importFrom(const fw::FolderItem &file)
{
    if (!file.exists())
        return ImportStatus::NotFound;
    fw::IoResult<QByteArray> bytes = fw::readBytes(file);
    if (!bytes)
        return ImportStatus::Unreadable;
    std::optional<fw::xml::Document> document = parseDocument(bytes.value());
    if (!document)
        return ImportStatus::Invalid;
    available.clear();
    selected.clear();
    QSet<QString> seen;
    for (const fw::xml::NodePtr &q : document->root()->elements()) {
        const QString title = fw::trim(q->attribute(QStringLiteral("Title")));
        const QString key = title.toCaseFolded();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        const bool isSelected = fw::trim(q->attribute(QStringLiteral("Selected"))).toUpper() == QLatin1String("TRUE");
        DemographicQuestion row = newRow();
        row.cells[iColTitle] = title;
        const QString descrip = fw::trim(q->attribute(QStringLiteral("Descrip")));
        row.cells[iColDescrip] = isSelected ? shownForEditing(descrip) : descrip;
        for (int column = iColA; column <= iColE; ++column)
            row.cells[std::size_t(column)] = fw::trim(q->attribute(QLatin1String(kAttributes[std::size_t(column)].name)));
        if (q->hasAttribute(QStringLiteral("SavePoll")))
            row.cells[iColSavePolling] = fw::trim(q->attribute(QStringLiteral("SavePoll")));
        (isSelected ? selected : available).push_back(std::move(row));
    }
    return ImportStatus::Imported;
}

fw::IoStatus DemographicPool::deleteAvailable(const std::vector<int> &availableRows, const fw::FolderItem &file)
{
    std::vector<int> rows = availableRows;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<QString> fromFile;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (*it < 0 || *it >= int(available.size()))
            continue;
        const DemographicQuestion &row = available[std::size_t(*it)];
        if (!row.fileTitle.isEmpty() || row.votesFromFile)
            fromFile.push_back(row.fileTitle);
        available.erase(available.begin() + *it);
    }
    SortList();
    if (fromFile.empty() || !file.exists())
        return fw::IoStatus();
    fw::IoResult<QByteArray> current = fw::readBytes(file);
    if (!current)
        return current.status();
    std::optional<Parsed> parsed = parse(current.value());
    if (!parsed)
        return fw::IoStatus();
    // The file's question of that title, an available one first.
    bool changed = false;
    for (const QString &title : fromFile) {
        bool gone = false;
        for (auto *list : {&parsed->available, &parsed->selected}) {
            auto it = std::find_if(list->begin(), list->end(),
                                   [&](const DemographicQuestion &q) { return q.title() == title; });
            if (it != list->end()) {
                list->erase(it);
                gone = changed = true;
                break;
            }
        }
        (void)gone;
    }
    if (!changed)
        return fw::IoStatus();
    DemographicPool onDisk;
    onDisk.selected = std::move(parsed->selected);
    onDisk.available = std::move(parsed->available);
    return fw::writeBytes(file, onDisk.toBytes(parsed->autoAdvance));
}

QString DemographicPool::dragLine(const DemographicQuestion &row)
{
    QString line;
    for (const QString &cell : row.cells) {
        if (fw::trim(line).isEmpty())
            line = fw::trim(cell);
        else
            line += QLatin1Char('|') + fw::trim(cell);
    }
    return line;
}

DemographicPool::Drag DemographicPool::startDrag(bool fromSelected, const std::vector<int> &rows) const
{
    const std::vector<DemographicQuestion> &list = fromSelected ? selected : available;
    Drag drag;
    drag.fromSelected = fromSelected;
    std::vector<int> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    for (int r : sorted) {
        if (r < 0 || r >= int(list.size()))
            continue;
        const QString line = dragLine(list[std::size_t(r)]);
        if (!fw::trim(line).isEmpty()) {
            if (!fw::trim(drag.text).isEmpty())
                drag.text += QLatin1String("[\\n]");
            drag.text += line;
        }
        drag.ids.push_back(list[std::size_t(r)].id);
    }
    drag.text = fw::trim(drag.text);
    return drag;
}

DemographicPool::DropResult DemographicPool::drop(bool ontoSelected, const QString &text, std::optional<Drag> &drag)
{
    if (drag && drag->fromSelected == ontoSelected)
        return DropResult::Refused;
    std::vector<DemographicQuestion> &target = ontoSelected ? selected : available;
    std::vector<DemographicQuestion> &source = ontoSelected ? available : selected;
    // The current drag's own text: its rows move by identity.
    if (drag && !drag->ids.empty() && text == drag->text) {
        bool moved = false;
        for (quint64 id : drag->ids) {
            auto it = std::find_if(source.begin(), source.end(), [id](const DemographicQuestion &q) { return q.id == id; });
            if (it == source.end())
                continue;
            target.push_back(movedCopy(*it, true));
            source.erase(it);
            moved = true;
        }
        drag->ids.clear();
        SortList();
        return moved ? DropResult::Moved : DropResult::Nothing;
    }
    // Any other text is read as drag text: it adds questions and takes none away.
    bool added = false;
    for (const QString &line : text.split(QLatin1String("[\\n]"))) {
        const QStringList fields = line.split(QLatin1Char('|'));
        if (fields.size() <= iColE)
            break;
        DemographicQuestion row = newRow();
        row.cells[iColTitle] = fw::trim(fields[iColTitle]);
        for (int column = iColDescrip; column <= iColE; ++column)
            row.cells[std::size_t(column)] = fields[column];
        target.push_back(std::move(row));
        added = true;
    }
    SortList();
    return added ? DropResult::Added : DropResult::Nothing;
}
