/*
 * Turns one poll of a lecture into the values of a QuestionPage and carries scoring edits back to
 * the poll. updateQuestionPage sets navigation, type, title and accepted answers, then calls
 * refGrid, which regroups the votes and writes up to five rows from the scroll position, or hands
 * over to the version grid. Both fills read poll.responseCounts, so grouping must come before the
 * keys are listed. Locks are applied last, because filling the rows enables fields again.
 */
#include "gradebook/session_window/QuestionPage.h"

#include "common/base/MoreStringStuff.h"

#include "framework/core/Number.h"
#include "framework/core/Text.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace gradebook::sessionwindow {

namespace {

// Separates the stored accepted answers, as in "A|C", and also an answer from its version in a
// grouped label, as in "B|0".
const QString kBar = QStringLiteral("|");

// Brings the type to one form, so that " nu " passes the exact comparisons with "NU", "AN" and
// "MC".
QString typeOf(const PollData &poll)
{
    return fw::upper(fw::trim(poll.qType));
}

bool sameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A count's share of the question's votes, rounded to a whole number (0 without votes).
double percentOf(const QString &count, std::int32_t total)
{
    if (total <= 0)
        return 0;
    // The count is kept as text and read as a number here: 1 vote of 3 gives 33.
    return fw::round(fw::val(count) * 100.0 / double(total));
}

// The significant figures of the page when they are in force (strictly between 0 and 16,
// field enabled), else none.
std::optional<int> figuresInForce(const QuestionPage &page)
{
    const double figures = fw::val(page.figText);
    if (page.figEnabled && figures > 0 && figures < 16)
        return fw::toInt32(figures);
    return std::nullopt;
}

// The text before the first "|", trimmed; the whole text without one.
QString answerPart(const QString &key)
{
    // For "12|0" the result is "12". A key without a bar comes back untrimmed, so a caller that
    // needs it trimmed does that itself.
    const qsizetype bar = key.indexOf(QLatin1Char('|'));
    return bar < 0 ? key : fw::trim(key.left(bar));
}

void labelChoices(QuestionPage &page)
{
    for (const char *letter : {"A", "B", "C", "D", "E"}) {
        const QString text = QString::fromLatin1(letter);
        // VoteNumber is taken as a place counted from 1, so 1 becomes row 0. A result outside 1 to
        // 5 labels no row, which keeps the array index in range.
        const int row = MoreStringStuff::VoteNumber(text) - 1;
        if (row >= 0 && row < kGridRows)
            page.rows[size_t(row)].label = text;
    }
}

// Count and percentage of a multiple-choice row. A share that rounds to 0 shows the real
// count beside the percentage "0".
void fillChoiceCount(GridRow &row, const PollData &poll, const QString &key)
{
    // An answer nobody gave has no entry in the table, and its row then shows "0" for both texts.
    if (const QString *count = poll.responseCounts.find(key)) {
        row.count = fw::trim(*count);
        const double share = percentOf(row.count, poll.iTotalVotes);
        row.percent = share > 0 ? fw::str(share) : QStringLiteral("0");
    } else {
        row.count = QStringLiteral("0");
        row.percent = QStringLiteral("0");
    }
}

QString countOf(const PollData &poll, const QString &key)
{
    // The label is trimmed before the lookup, and a missing entry or a blank stored count both
    // read as "0", so the caller can always use the text as a number.
    const QString *count = poll.responseCounts.find(fw::trim(key));
    if (count && !fw::trim(*count).isEmpty())
        return fw::trim(*count);
    return QStringLiteral("0");
}

void disableEmptyRows(QuestionPage &page)
{
    // Runs after the labels are written. With three answers the last two rows stay blank, and they
    // must take neither a tick nor points, since there is no answer to store them under. It only
    // switches fields off; clearGrid is what switches them on.
    for (GridRow &row : page.rows) {
        if (fw::trim(row.label).isEmpty()) {
            row.pointsEnabled = false;
            row.checkEnabled = false;
        }
    }
}

// Anonymous and deleted questions may not be edited.
void lockQuestion(QuestionPage &page, const PollData &poll)
{
    if (!poll.AnonymousPolling && !poll.Deleted)
        return;
    for (GridRow &row : page.rows) {
        row.checkEnabled = false;
        row.pointsEnabled = false;
    }
    // Only the page's text is cleared, and only for an anonymous question. A deleted question
    // still shows its accepted answers, and the poll itself keeps them in both cases.
    if (poll.AnonymousPolling)
        page.answerText.clear();
    page.answerEnabled = false;
    page.figEnabled = false;
    page.upDownEnabled = false;
}

QStringList sortedKeys(const LabelTable &counts, bool (*admit)(const QString &))
{
    // A null admit function lets every key through. The keys are sorted as text, not by value, so
    // "10" comes before "2" even for a numeric question. The fixed order lets a scroll position
    // mean the same rows at each refill.
    QStringList keys;
    keys.reserve(counts.count());
    for (const auto &entry : counts.entries()) {
        if (!admit || admit(entry.first))
            keys.append(entry.first);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

} // namespace

int QuestionPage::versionTag() const
{
    // With the entries "1", "2" and so on that updateQuestionPage builds, the tag equals
    // versionIndex: entry "3" stands at index 2 and gives 2. Votes carry versions counted from 0,
    // hence the subtraction.
    return fw::toInt32(fw::val(fw::trim(versionText()))) - 1;
}

// ---- grid rows --------------------------------------------------------------------------------

void clearGrid(QuestionPage &page)
{
    // The visible flag is left alone, as hideShowGridControls decides it. minimumAdded is cleared
    // together with the points text, because it describes what is contained in that text.
    for (GridRow &row : page.rows) {
        row.ticked = false;
        row.checkEnabled = true;
        row.label.clear();
        row.points = QStringLiteral("0");
        row.count = QStringLiteral("0");
        row.percent = QStringLiteral("0");
        row.pointsEnabled = true;
        row.minimumAdded = 0;
    }
}

void hideShowGridControls(QuestionPage &page, bool show)
{
    for (GridRow &row : page.rows)
        row.visible = show;
    page.noAnswerMessageVisible = !show;
    page.scrollVisible = show;
}

// ---- grouping ---------------------------------------------------------------------------------

void doGrouping(PollData &poll)
{
    poll.groupAnswers();
}

void doGroupingAnswerKeyVersions(PollData &poll, int version)
{
    // Leaves before the counts are cleared, since an anonymous poll's counts are kept and not
    // rebuilt from votes.
    if (poll.AnonymousPolling)
        return;
    // The counts are rebuilt from nothing, so calling this again does not count a vote twice. They
    // now hold one version only, until the next grouping replaces them.
    poll.responseCounts.clear();
    const QString type = typeOf(poll);
    for (const session::VoteRecord &record : poll.Participants) {
        const int recordVersion = record.version.value_or(0);
        if (recordVersion != version)
            continue;
        QString answer = record.vote;
        // Only the part before the first bar is the answer. What follows is dropped, because the
        // version is appended again below from the record.
        if (const qsizetype bar = answer.indexOf(QLatin1Char('|')); bar >= 0)
            answer.truncate(bar);
        // Numbers are not reshaped in the gradebook: a numeric answer stands as given.
        const QString normal = type == QStringLiteral("AN") ? fw::left(answer, std::max(poll.qSigChars, 0)) : answer;
        // An alphanumeric vote is cut before it is trimmed. With qSigChars 3 and version 1,
        // "abcdef" becomes "abc|1", so votes that differ only after the third character share one
        // group.
        const QString label = fw::trim(normal) + kBar + QString::number(recordVersion);
        // When increment() reports that it found no such label, this is the first vote of its
        // group, which is entered with a count of 1.
        if (!poll.responseCounts.increment(label))
            poll.responseCounts.set(label, QStringLiteral("1"));
    }
}

// ---- filling the page -------------------------------------------------------------------------

int testPosition(Lecture &lecture, int qIndex)
{
    const PollData *poll = lecture.poll(qIndex);
    if (!poll)
        return 0;
    const int polls = lecture.pollCount();
    // The search starts at the first question, so it finds where the run with this key begins. If
    // question index 6 has a key first met at index 4, the result is 2; the first question of a
    // test gives 0.
    for (int i = 0; i < polls; ++i) {
        if (const PollData *other = lecture.poll(i); other && other->key == poll->key)
            return qIndex - i;
    }
    return 0;
}

void refGrid(Lecture &lecture, int qIndex, QuestionPage &page)
{
    // Both conditions are needed: versionIndex can keep an old value while the popup is hidden.
    if (page.versionVisible && page.versionIndex >= 0) {
        refGridAnswerKeyVersions(lecture, qIndex, page);
        return;
    }
    int first = page.scrollValue;
    PollData *poll = lecture.poll(qIndex);
    // An index without a question leaves the page just as it was.
    if (!poll || qIndex < 0)
        return;
    clearGrid(page);
    doGrouping(*poll);

    // The numeric form of a key is the key itself in the gradebook, so every key is listed
    // as it stands.
    const QStringList answers = sortedKeys(poll->responseCounts, nullptr);
    const QString type = typeOf(*poll);
    const bool choice = type == QStringLiteral("MC");
    // A multiple-choice question has its fixed rows A to E, including letters nobody chose. Its
    // labels come from here and not from the sorted keys.
    if (choice) {
        labelChoices(page);
        first = 0;
    }
    // Returns before fillingData is raised, so a question without votes cannot leave that flag
    // standing and block later clicks.
    if (answers.isEmpty()) {
        hideShowGridControls(page, false);
        return;
    }
    page.fillingData = true;
    hideShowGridControls(page, true);

    if (choice) {
        for (GridRow &row : page.rows) {
            const QString key = fw::trim(row.label);
            row.points = poll->responsePoints.contains(key) ? fw::str(poll->responsePoints.number(key))
                                                            : QStringLiteral("0");
            fillChoiceCount(row, *poll, key);
        }
        page.figEnabled = false;
    } else {
        const QString figureText = fw::trim(page.figText);
        // The rows are a window onto the sorted keys. With 8 keys and a scroll value of 3, keys 3
        // to 7 go to rows 0 to 4. A window that runs past the last key leaves the remaining rows
        // blank.
        for (int k = std::max(first, 0), j = 0; k < answers.size() && j < kGridRows; ++k, ++j) {
            GridRow &row = page.rows[size_t(j)];
            const QString answer = fw::trim(answers[k]);
            // With figures 4 in force, "abcdef" is shown as "ABCD". With none in force the first
            // 16 characters are shown in their own case. A numeric answer skips this, because
            // cutting off digits would change its value.
            const std::optional<int> figures = figuresInForce(page);
            if (type == QStringLiteral("NU"))
                row.label = answer;
            else if (figures)
                row.label = fw::upper(fw::trim(fw::left(answer, *figures)));
            else
                row.label = fw::trim(fw::left(answer, 16));
            row.count = countOf(*poll, row.label);
            // The points are looked up for the whole answer and not for the shortened label. Typed
            // accepted answers are passed too, since they take precedence over the stored ones for
            // a numeric question.
            row.points = getPointsForVote(answer, poll->responsePoints, fw::toInt32(fw::val(figureText)),
                                          poll->qCorrectAnswer(), type, page.answerText);
            // If the answer has 2 points and the session's minimum is 1, the row shows "3" and
            // minimumAdded holds 1, so the stored 2 can be recovered.
            if (poll->IsCorrectAnswer(fw::trim(row.label), poll->qSigChars, poll->qType)) {
                row.minimumAdded = lecture.minimumCorrect;
                row.points = fw::str(fw::val(row.points) + row.minimumAdded);
                row.ticked = true;
            }
            const double share = percentOf(row.count, poll->iTotalVotes);
            row.percent = share > 0 ? fw::str(share) : QStringLiteral("0");
            page.figWhite = true;
            page.figEnabled = true;
            page.scrollEnabled = true;
        }
    }

    // The tick pass: the typed accepted answers, else the stored ones.
    const bool typed = !fw::trim(page.answerText).isEmpty();
    const QStringList accepted = typed ? fw::splitExact(page.answerText, QStringLiteral(","))
                                       : fw::splitExact(poll->qCorrectAnswer(), kBar);
    // The numeric form of an accepted answer is the answer itself in the gradebook.
    for (const QString &element : accepted) {
        const QString wanted = fw::upper(fw::trim(element));
        // Without this, a blank item, such as the one in "A,,B", would equal the empty label of an
        // unused row and tick it.
        if (wanted.isEmpty())
            continue;
        for (GridRow &row : page.rows) {
            const QString label = fw::upper(fw::trim(row.label));
            if (label == wanted) {
                row.ticked = true;
                break;
            }
        }
    }

    const int groups = int(answers.size());
    // The maximum is the last scroll position that still fills all rows: 8 groups give 3, which
    // shows keys 3 to 7. Five groups or fewer give 0.
    page.scrollMaximum = groups > kGridRows ? groups - kGridRows : 0;
    page.fillingData = false;
    disableEmptyRows(page);
    // Comes last because the row loop has enabled the figures field, which a deleted or anonymous
    // question must not have.
    lockQuestion(page, *poll);
}

// The row loop resembles refGrid's, but the grouped keys carry a version, as in "B|0". The row
// shows only "B", and the key is put together again for each lookup of counts and points.
void refGridAnswerKeyVersions(Lecture &lecture, int qIndex, QuestionPage &page)
{
    const int first = page.scrollValue;
    PollData *poll = lecture.poll(qIndex);
    if (!poll || qIndex < 0)
        return;
    clearGrid(page);
    // The index serves directly as the version number, so the entry "1" at index 0 selects the
    // votes of version 0.
    doGroupingAnswerKeyVersions(*poll, page.versionIndex);

    const QString type = typeOf(*poll);
    // A numeric question lists the keys whose answer part is a number.
    bool (*admit)(const QString &) = nullptr;
    // The version must be cut off before the test, since "12|0" as a whole is not a number. The
    // lambda captures nothing, which is what allows it to become a plain function pointer.
    if (type == QStringLiteral("NU"))
        admit = [](const QString &key) { return fw::isNumeric(answerPart(key)); };
    const QStringList keys = sortedKeys(poll->responseCounts, admit);
    const bool choice = type == QStringLiteral("MC");
    if (choice)
        labelChoices(page);
    if (keys.isEmpty()) {
        hideShowGridControls(page, false);
        return;
    }
    page.fillingData = true;
    hideShowGridControls(page, true);

    const QString tag = QString::number(page.versionTag());
    // For a self-paced question the label "B" under the entry "1" gives the key "B|0", the form
    // the grouping wrote. The label is trimmed first, so no space ends up before the bar.
    const auto rowKey = [&](const QString &label) {
        return poll->bThisIsSelfPaced ? fw::trim(fw::trim(label) + kBar + tag) : fw::trim(label);
    };
    if (choice) {
        for (GridRow &row : page.rows) {
            const QString key = rowKey(row.label);
            row.points = poll->responsePoints.contains(key) ? fw::str(poll->responsePoints.number(key))
                                                            : QStringLiteral("0");
            fillChoiceCount(row, *poll, key);
        }
        page.figEnabled = false;
    } else {
        for (int k = std::max(first, 0), j = 0; k < keys.size() && j < kGridRows; ++k, ++j) {
            GridRow &row = page.rows[size_t(j)];
            const QString answer = fw::trim(answerPart(keys[k]));
            if (type == QStringLiteral("NU"))
                row.label = answer;
            else
                row.label = fw::upper(fw::trim(fw::left(answer, figuresInForce(page).value_or(16))));
            const QString key = rowKey(row.label);
            row.count = countOf(*poll, key);
            // A missing entry and negative points both show as "0".
            const double points = poll->responsePoints.contains(key) ? poll->responsePoints.number(key) : 0;
            row.points = points > 0 ? fw::str(points) : QStringLiteral("0");
            const double share = percentOf(row.count, poll->iTotalVotes);
            row.percent = share > 0 ? fw::str(share) : QStringLiteral("0");
            page.figWhite = true;
            page.figEnabled = true;
            page.scrollEnabled = true;
        }
    }

    // The chosen version's correct answer.
    const session::AnswerRow *keyRow = nullptr;
    // The poll's key is an index into the answer key files. It is checked against both ends, and
    // the lecture may have no self-paced object at all; in each such case no answer is ticked from
    // a key.
    if (lecture.SelfPacedObject && poll->key >= 0
        && poll->key < int(lecture.SelfPacedObject->AnswerKeyFiles.size())) {
        keyRow = lecture.SelfPacedObject->AnswerKeyFiles[size_t(poll->key)].row(page.versionIndex,
                                                                                  testPosition(lecture, qIndex));
    }
    // An answer row that is marked removed or is blank changes nothing, so the accepted answers
    // already on the page remain.
    if (keyRow && !keyRow->blnRemoveThis && !fw::trim(keyRow->AnswerText).isEmpty()) {
        const QString correct = fw::trim(keyRow->AnswerText);
        // The version's own answer replaces the text on the page. lockQuestion below may still
        // clear it for an anonymous question.
        page.answerText = correct;
        // Only the first row with this label is ticked, and its points become those of the answer
        // key. If no listed row has the answer, because nobody gave it or it is scrolled out, no
        // row is changed.
        for (GridRow &row : page.rows) {
            if (fw::upper(fw::trim(row.label)) == fw::upper(correct)) {
                row.ticked = true;
                row.points = QString::number(keyRow->AnswerPoints);
                break;
            }
        }
    }

    const int listed = int(keys.size());
    page.scrollMaximum = listed > kGridRows ? listed - kGridRows : 0;
    page.fillingData = false;
    disableEmptyRows(page);
    lockQuestion(page, *poll);
    page.screenShotEnabled = false;
    page.histEnabled = false;
}

void updateQuestionPage(Lecture &lecture, int &qIndex, QuestionPage &page)
{
    const int polls = lecture.pollCount();
    page.firstEnabled = page.previousEnabled = page.nextEnabled = page.lastEnabled = true;
    // qIndex is the caller's variable, so a negative value is corrected there too. With a single
    // question both tests apply and all four navigation buttons are off.
    if (qIndex <= 0) {
        qIndex = 0;
        page.firstEnabled = page.previousEnabled = false;
    }
    if (qIndex >= polls - 1)
        page.nextEnabled = page.lastEnabled = false;
    page.positionText = QString::number(qIndex + 1) + QStringLiteral(" of ") + QString::number(polls);
    PollData *poll = lecture.poll(qIndex);
    // The page is replaced as a whole by a fresh one, so nothing of the question shown before
    // remains in it.
    if (!poll) {
        // A session without questions (one whose file was cut before them): an empty page.
        QuestionPage empty;
        for (GridRow &row : empty.rows)
            row.visible = false;
        empty.scrollVisible = false;
        empty.figText.clear();
        empty.figEnabled = empty.upDownEnabled = empty.answerEnabled = empty.titleEnabled = false;
        empty.firstEnabled = empty.previousEnabled = empty.nextEnabled = empty.lastEnabled = false;
        empty.positionText = QStringLiteral("0 of 0");
        empty.screenShotEnabled = empty.histEnabled = false;
        page = empty;
        return;
    }

    page.versionVisible = poll->key >= 0;
    if (page.versionVisible) {
        // Versions count from 0 and entries from 1, so a highest version of 2 gives "1", "2" and
        // "3". Votes without a version count as 0, which leaves at least the entry "1".
        int highest = 0;
        for (const session::VoteRecord &record : poll->Participants)
            highest = std::max(highest, record.version.value_or(0));
        page.versions.clear();
        for (int v = 1; v <= highest + 1; ++v)
            page.versions.append(QString::number(v));
        // Choosing an entry here is what makes refGrid below take the version grid.
        page.versionIndex = 0;
    }
    if (poll->responseCounts.count() <= kGridRows) {
        page.scrollValue = 0;
        page.scrollEnabled = false;
    } else {
        page.scrollEnabled = true;
    }

    const QString type = typeOf(*poll);
    const bool typed = type == QStringLiteral("NU") || type == QStringLiteral("AN");
    page.typeText = type == QStringLiteral("NU")   ? QStringLiteral("Type: Numeric")
                    : type == QStringLiteral("AN") ? QStringLiteral("Type: Alpha Numeric")
                                                   : QStringLiteral("Type: Multiple Choice");
    page.answerLimit = typed ? 0 : 1;
    page.hintVisible = typed;
    page.figEnabled = typed;
    page.upDownEnabled = typed;

    // Must be set before the fill, which reads this text to shorten the labels. A value of 16
    // means no figures are in force.
    page.figText = QString::number(poll->qSigChars);
    page.titleText = poll->Name;
    page.titleEnabled = !poll->Deleted;
    page.clkPreviousVisible = qIndex > 0;
    page.clkNextVisible = qIndex < polls - 1;

    page.markVisible = poll->Deleted || poll->AnonymousPolling;
    // Deletion goes before anonymity when a question is both.
    page.markText = poll->Deleted ? QStringLiteral("* Question Deleted")
                                  : (poll->AnonymousPolling ? QStringLiteral("* Anonymous Polling") : QString());
    page.deleteCaption = poll->Deleted ? QStringLiteral("Undelete Question") : QStringLiteral("Delete Question");
    const bool locked = poll->Deleted || poll->AnonymousPolling;
    page.answerEnabled = !locked;
    for (GridRow &row : page.rows) {
        row.pointsEnabled = !locked;
        row.checkEnabled = !locked;
    }
    // Takes back what the type allowed above, so this has to follow it.
    if (locked) {
        page.figEnabled = false;
        page.upDownEnabled = false;
    }

    // The replacement works on a copy, so the poll keeps its bars: "A|C" is shown as "A,C". The
    // text must be ready before refGrid, which takes ticks and numeric points from it.
    page.answerText = fw::trim(QString(poll->qCorrectAnswer()).replace(QLatin1Char('|'), QLatin1Char(',')));
    refGrid(lecture, qIndex, page);
    // Set after the fill because the version grid switches this button off; the value given here
    // is the one that stays.
    page.screenShotEnabled = !poll->bThisIsSelfPaced_ForReports;
}

QString deleteQuestion(Lecture &lecture, int qIndex, bool deleting)
{
    PollData *poll = lecture.poll(qIndex);
    if (!poll || qIndex < 0 || poll->Deleted == deleting)
        return {};
    // Must be read before the deleted flag changes, as the message compares the requirement on
    // both sides of the change.
    const int before = lecture.minimumParticipation(false);
    poll->Deleted = deleting;
    lecture.setMinimumParticipation(-1);
    // As the header's refresh does: while a question is active the requirement is at least 1.
    if (lecture.activePollCount() > 0 && lecture.minimumParticipation(true) == 0)
        lecture.setMinimumParticipation(1);
    const int after = lecture.minimumParticipation(false);
    // A rise from 4 to 5 gives no message, while 5 to 4 and an unchanged 4 both do.
    if (before < after)
        return {};
    const QString eol = QStringLiteral("\n");
    const QString head = deleting ? QStringLiteral("Deleting a Question") : QStringLiteral("Restoring a Question");
    const QString reason =
        deleting ? QStringLiteral("Because you are deleting this question and the number of overall questions in your "
                                  "session has changed, ")
                 : QStringLiteral("Because you are un-deleting this question and the number of overall questions in "
                                  "your session will increase, ");
    return head + eol + eol + reason + eol
           + QStringLiteral("Scorva will automatically adjust the session's participation points requirements (as "
                            "determined in Settings/Preferences). ")
           + eol + eol
           + QStringLiteral("The number of required responses needed to earn participation points will now shift from ")
           + QString::number(before) + QStringLiteral(" to ") + QString::number(after) + eol + eol
           + QStringLiteral("You can override this change by manually entering the new requirement in the ")
           + QStringLiteral("'Minimum number of required responses (to qualify for participation points)' box on the "
                            "'Session Settings' tab.");
}

// ---- scoring rules ------------------------------------------------------------------------------

QString getPointsForVote(const QString &answer, const LabelTable &points, int sigChars,
                         const QString &correctAnswers, const QString &type, const QString &answerFieldText)
{
    // Starting from 0 means negative points never become the result.
    double best = 0;
    const QString wanted = fw::upper(fw::trim(answer));
    const bool alphanumeric = sameText(fw::trim(type), QStringLiteral("AN"));
    const auto &entries = points.entries();
    const auto &numbers = points.numbers();
    // The two tables run in parallel: numbers[i] holds the points of entries[i].
    for (size_t i = 0; i < entries.size(); ++i) {
        const QString &key = entries[i].first;
        // Several keys can shorten to the same form. With 3 figures, "abcd" at 1 point and "abce"
        // at 3 both become "ABC", and the answer "abc" earns the better one, 3. The answer itself
        // is not shortened here.
        const QString form = alphanumeric ? fw::left(fw::upper(fw::trim(key)), std::max(sigChars, 0)) : key;
        if (sameText(wanted, form))
            best = std::max(best, numbers[i]);
    }
    // A numeric answer gets a second chance through the accepted answers, which can raise the
    // result but not lower it.
    if (sameText(type, QStringLiteral("NU"))) {
        const QStringList accepted = fw::trim(answerFieldText).isEmpty()
                                         ? fw::splitExact(correctAnswers, kBar)
                                         : fw::splitExact(answerFieldText, QStringLiteral(","));
        for (const QString &item : accepted) {
            if (fw::trim(item).isEmpty())
                continue;
            if (fw::upper(fw::trim(item)) == wanted && points.contains(item))
                best = std::max(best, points.number(item));
        }
    }
    return fw::str(best);
}

void setRemoveCorrectAnswer(PollData &poll, const QString &answer, bool remove)
{
    QStringList items = fw::splitExact(poll.qCorrectAnswer(), kBar);
    // An empty text holds no answers, whatever splitting it returns, so the list starts with no
    // item.
    if (poll.qCorrectAnswer().isEmpty())
        items.clear();
    if (remove) {
        // A numeric answer is removed wherever it occurs, compared in trimmed form. The loop below
        // then removes only the first match, so for other types taking "A" out of "A|B|A" leaves
        // "B|A".
        if (sameText(fw::trim(poll.qType), QStringLiteral("NU"))) {
            // The numeric form of an item is the item itself in the gradebook.
            const QString wanted = fw::trim(answer);
            items.removeIf([&](const QString &item) { return sameText(item, wanted); });
        }
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (sameText(items[i], answer)) {
                items.removeAt(i);
                break;
            }
        }
    } else if (std::none_of(items.cbegin(), items.cend(), [&](const QString &item) { return sameText(item, answer); })) {
        // Reached only if no item equals the answer apart from case, so adding "b" to "A|B"
        // changes nothing.
        items.append(answer);
    }
    // Blank items are dropped on each store, whether adding or removing, so "A||C" is written back
    // as "A|C".
    QStringList kept;
    for (const QString &item : items) {
        if (!fw::trim(item).isEmpty())
            kept.append(item);
    }
    poll.setQCorrectAnswer(kept.join(kBar));
}

} // namespace gradebook::sessionwindow
