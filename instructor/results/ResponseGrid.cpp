/*
 * Turns incoming votes into the coloured cells of one grid page. A vote passes the filters in
 * recordVote, is stored in ids and votes, two lists kept index for index, and RefreshUI then
 * rebuilds list from the slice for the current page, handing each key and colour to AddVote.
 * Paging only moves page and rebuilds, so the stored votes are the lasting state and list is
 * derived from them. Once a running poll overflows, votes are ignored until resetAfterSave shows
 * the list again.
 */
#include "instructor/results/ResponseGrid.h"

#include "framework/core/Text.h"

namespace instructor::results {

namespace {

int indexOfCaseBlind(const QStringList &list, const QString &text)
{
    for (int k = 0; k < list.size(); ++k) {
        if (fw::equals(list.at(k), text))
            return k;
    }
    return -1;
}

} // namespace

const QString ResponseGrid::kProcessingText =
    QStringLiteral("The number of votes has exceeded the maximum allowable for the response grid.");

ResponseGrid::ResponseGrid(Services services)
    : m_services(std::move(services))
{
}

QColor ResponseGrid::theme(const QString &name) const
{
    // An unset service or an invalid colour falls through to the built-in defaults, where a name
    // outside Grid.1 to Grid.5 gives white.
    if (m_services.themeColour) {
        const QColor c = m_services.themeColour(name);
        if (c.isValid())
            return c;
    }
    static const QColor defaults[] = {{36, 152, 218}, {195, 56, 105}, {238, 236, 43}, {131, 77, 211}, {231, 140, 22}};
    for (int k = 0; k < 5; ++k) {
        if (name == QStringLiteral("Grid.") + QString::number(k + 1))
            return defaults[k];
    }
    return QColor(255, 255, 255);
}

QString ResponseGrid::setting(const QString &key, const QString &defaultValue) const
{
    return m_services.setting ? m_services.setting(key, defaultValue) : defaultValue;
}

QColor ResponseGrid::colorForVote(const QString &vote) const
{
    static const char *const letters[] = {"A", "B", "C", "D", "E"};
    for (int k = 0; k < 5; ++k) {
        if (fw::equals(vote, QString::fromLatin1(letters[k])))
            return theme(QStringLiteral("Grid.") + QString::number(k + 1));
    }
    return theme(QStringLiteral("WindowBackdrop"));
}

QColor ResponseGrid::colorForVoteAlphaNumeric(int index, const QString &) const
{
    return theme(index % 2 == 0 ? QStringLiteral("Grid.1") : QStringLiteral("Grid.2"));
}

std::optional<QColor> ResponseGrid::cellBackground(int row, int column) const
{
    if (row < 0 || row >= int(list.size()) || column < 0 || column >= cols)
        return std::nullopt;
    // The last row may be partly filled; its unused cells have no colour text and come out white.
    const QString &colour = list[size_t(row)][size_t(column)].colour;
    return colour.isEmpty() ? QColor(255, 255, 255) : QColor(colour);
}

QString ResponseGrid::pageText() const
{
    const int perPage = rows * cols;
    // Rounds up, with at least one page: 51 votes give (51 + 49) / 50 = 2, and no votes give 1.
    const int pages = std::max(1, (voteCount() + perPage - 1) / perPage);
    return QString::number(page + 1) + QStringLiteral(" of ") + QString::number(std::max(pages, page + 1));
}

void ResponseGrid::recordVote(int choice, const QString &remote)
{
    // Choice 6 maps to "L"; a choice outside 1 to 6 becomes an empty vote, which the other
    // overload does not store.
    static const char *const labels[] = {"A", "B", "C", "D", "E", "L"};
    recordVote(choice >= 1 && choice <= 6 ? QString::fromLatin1(labels[choice - 1]) : QString(), remote);
}

void ResponseGrid::recordVote(const QString &vote, const QString &remote)
{
    if (!listVisible)
        return;
    // True from 82 stored votes on: with 81 the test is 80 > 80, so one more is still accepted.
    // The vote that trips it is not stored, even if it would only change an earlier answer.
    if (running() && voteCount() - 1 > kMaxEntries - 1) {
        listVisible = false;
        processingVisible = true;
        return;
    }
    // Any text but FALSE switches this on, whereas SHOWGRIDVOTES below needs exactly TRUE, both
    // after trimming and upper-casing.
    const bool onlyRegistered =
        fw::upper(fw::trim(setting(QStringLiteral("OnlyRegistered"), QStringLiteral("FALSE")))) != QStringLiteral("FALSE");
    auto student = [&] {
        return m_services.studentForRemote ? fw::trim(m_services.studentForRemote(remote)) : QString();
    };
    if (vote.isEmpty() || (onlyRegistered && student().isEmpty()))
        return;
    windowVisible = !fw::equals(setting(QStringLiteral("ShowGrid"), QStringLiteral("False")), QStringLiteral("False"));

    QString key = remote;
    if (running()
        && fw::upper(fw::trim(setting(QStringLiteral("SHOWGRIDVOTES"), QStringLiteral("FALSE")))) == QStringLiteral("TRUE")) {
        // The session's loan takes precedence over the registered student; with neither, the vote
        // is dropped because it would have no key.
        const QString lent = m_services.lentTo ? m_services.lentTo(remote) : QString();
        key = lent.isEmpty() ? student() : lent;
        if (key.isEmpty())
            return;
    }
    const int found = indexOfCaseBlind(ids, key);
    // A repeated key keeps its place and only its answer changes. For keys under 10 characters
    // each repeat also toggles the mark, so a typed answer's cell visibly changes colour even if
    // the new text is the same.
    if (found >= 0) {
        votes[found] = vote;
        if (key.size() < 10) {
            const qsizetype removed =
                ids_show_alternate_color.removeIf([&](const QString &marked) { return fw::equals(marked, key); });
            if (removed == 0)
                ids_show_alternate_color.append(key);
        }
    } else {
        ids.append(key);
        votes.append(vote);
    }
    RefreshUI();
}

void ResponseGrid::AddVote(const QString &key, const QString &colourText)
{
    const QString wanted = fw::trim(key);
    // A key already in the grid is only recoloured. The comparison trims both sides, so ids
    // differing only in outer spaces share a cell.
    for (auto &row : list) {
        for (Cell &cell : row) {
            if (!cell.text.isEmpty() && fw::equals(fw::trim(cell.text), wanted)) {
                cell.colour = colourText;
                return;
            }
        }
    }
    if (key.isEmpty())
        return;
    // Finds the last filled column of the last row; the new cell goes right after it, or starts a
    // new row when that column is the last or the grid is empty.
    int column = -1;
    if (!list.empty()) {
        column = 0;
        for (int c = 0; c < cols; ++c) {
            if (!list.back()[size_t(c)].text.isEmpty())
                column = c;
        }
    }
    if (list.empty() || column == cols - 1) {
        list.emplace_back();
        list.back()[0] = Cell{key, colourText};
    } else {
        list.back()[size_t(column + 1)] = Cell{key, colourText};
    }
}

void ResponseGrid::RefreshUI()
{
    const QString type = fw::trim(m_services.voteType ? m_services.voteType() : QString());
    const bool alternating = fw::equals(type, QStringLiteral("ALPHA")) || fw::equals(type, QStringLiteral("NUMERIC"));
    legendVisible = !alternating;

    // Only the page on show is listed: the list is emptied before the page is written.
    list.clear();
    int index = page * rows * cols;
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= cols; ++c, ++index) {
            if (index >= ids.size())
                continue;
            const QString &key = ids.at(index);
            QColor colour;
            // Row plus column gives the checkerboard, and a mark shifts it by one: row 2, column 2
            // sums to 4 and takes Grid.1, but marked it is 5 and takes Grid.2.
            if (alternating)
                colour = colorForVoteAlphaNumeric(r + c + (indexOfCaseBlind(ids_show_alternate_color, key) >= 0 ? 1 : 0),
                                                  votes.at(index));
            else
                colour = colorForVote(votes.at(index));
            if (!key.isEmpty())
                AddVote(key, colour.name());
        }
    }
    previousVisible = page * rows * cols > 0;
    // With 50 votes page 0 compares 49 < 49 and offers no next page; the 51st vote makes it true.
    nextVisible = (page + 1) * rows * cols - 1 < voteCount() - 1;
    pageLabelVisible = voteCount() > rows * cols;
}

// Leaves the colour marks and the overflow state alone; resetAfterSave clears those as well.
void ResponseGrid::clearVotes()
{
    votes.clear();
    ids.clear();
    list.clear();
    legendVisible = false;
    page = 0; // a new poll's first entries are on the first page
}

void ResponseGrid::resetAfterSave()
{
    ids_show_alternate_color.clear();
    clearVotes();
    listVisible = true;
    processingVisible = false;
}

void ResponseGrid::btnPrevious_Action()
{
    page = std::max(0, page - 1);
    RefreshUI();
}

void ResponseGrid::btnNext_Action()
{
    ++page;
    RefreshUI();
}

} // namespace instructor::results
