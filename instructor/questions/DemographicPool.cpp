#include "instructor/questions/DemographicPool.h"

#include "framework/core/Text.h"
#include "framework/io/FileData.h"
#include "framework/xml/Dom.h"

#include <QHash>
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
