/*
 * Edits made on the question page become changes to the points per answer, the accepted answers
 * and, for a self-paced question, the rows of the answer key version shown. A press on a box goes
 * through chkMouseDown to handleAnswerCheck, which moves the points and hands self-paced changes
 * to doKeyHandling. A typed answer takes its points from the old answers before the new ones
 * receive theirs. Points are stored by label, and self-paced labels end in "|" and a version tag,
 * so lookups compare folded forms of the keys. Edits apply at once, so CancelSnapshot has to be
 * taken before the first one.
 */
#include "gradebook/session_window/QuestionScoring.h"

#include "framework/core/Number.h"
#include "framework/core/Text.h"

#include <QSet>

#include <algorithm>

namespace gradebook::sessionwindow {

namespace {

const QString kBar = QStringLiteral("|");

QString typeOf(const PollData &poll)
{
    return fw::upper(fw::trim(poll.qType));
}

bool sameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// "12.5 |3" gives "12.5". A key without a bar comes back untrimmed, so callers that compare it
// trim it themselves.
QString answerPart(const QString &key)
{
    const qsizetype bar = key.indexOf(QLatin1Char('|'));
    return bar < 0 ? key : fw::trim(key.left(bar));
}

// The version a key carries after its "|", or none.
std::optional<QString> keyVersion(const QString &key)
{
    const qsizetype bar = key.indexOf(QLatin1Char('|'));
    // No bar and nothing after the bar are different results: "A" has no version, while "A|" has
    // an empty one.
    if (bar < 0)
        return std::nullopt;
    return fw::trim(key.mid(bar + 1));
}

void givePoints(LabelTable &points, const QString &key, double given)
{
    points.set(key, points.number(key) + given);
}

// Stops at zero, so taking and giving the same amount is not always neutral: 3 less 5 leaves 0,
// and giving 5 back makes 5.
void takePointsBack(LabelTable &points, const QString &key, double taken)
{
    const double left = points.number(key) - taken;
    points.set(key, left > 0 ? left : 0.0);
}

// The labels of the table as they stand now.
QStringList keysOf(const LabelTable &table)
{
    // A copy is needed because callers change the same table while they walk its labels.
    QStringList keys;
    keys.reserve(table.count());
    for (const auto &entry : table.entries())
        keys.append(entry.first);
    return keys;
}

// The items of a "|"-joined list that are not blank, each once (compared trimmed, case-blind).
QStringList distinctItems(const QString &list)
{
    QStringList items;
    QSet<QString> seen;
    for (const QString &item : fw::splitExact(list, kBar)) {
        const QString folded = fw::upper(fw::trim(item));
        if (folded.isEmpty() || seen.contains(folded))
            continue;
        seen.insert(folded);
        // The first spelling is kept as typed, so "a| A|b" yields "a" and "b" and callers still
        // trim or fold each item. Without the duplicate test, an answer listed twice would gain or
        // lose its points twice.
        items.append(item);
    }
    return items;
}

// The rows of the shown version of the question's answer key, or none.
std::vector<session::AnswerRow> *shownVersionRows(Lecture &lecture, const PollData &poll, const QuestionPage &page)
{
    // poll.key picks the file and page.versionIndex the version inside it. Both are tested for
    // negative values before the casts to size_t, which would turn -1 into a huge index.
    if (!lecture.SelfPacedObject || poll.key < 0)
        return nullptr;
    auto &files = lecture.SelfPacedObject->AnswerKeyFiles;
    if (poll.key >= int(files.size()))
        return nullptr;
    auto &versions = files[size_t(poll.key)].Versions;
    if (page.versionIndex < 0 || page.versionIndex >= int(versions.size()))
        return nullptr;
    return &versions[size_t(page.versionIndex)].Answers;
}

// Makes row `position` exist: rows missing before it are added as removed rows (written as
// removed answers are: their place kept, no answer), then the row itself.
session::AnswerRow &ensureRow(std::vector<session::AnswerRow> &rows, int position)
{
    // With 2 rows and position 4, rows 2 and 3 are added as removed and row 4 follows as a fresh
    // one. Position must not be negative, which callers check. The returned reference holds only
    // until the vector grows again.
    while (int(rows.size()) < position) {
        session::AnswerRow gap;
        gap.blnRemoveThis = true;
        rows.push_back(gap);
    }
    if (int(rows.size()) == position)
        rows.emplace_back();
    return rows[size_t(position)];
}

// The form of a points key compared with a row key when a row is ticked or un-ticked.
QString matchForm(const PollData &poll, const QString &key, const QString &type, const QString &tag)
{
    // For type AN with qSigChars 4 and tag 2, the key "12.345|2" is cut to "12.3" and becomes
    // "12.3|2", the form a row key has. Other types keep the full answer part.
    QString form = answerPart(fw::trim(key));
    if (type == QStringLiteral("AN"))
        form = fw::left(form, std::max(poll.qSigChars, 0));
    form = fw::upper(form);
    if (poll.bThisIsSelfPaced)
        form += kBar + tag;
    return fw::upper(fw::trim(form));
}

} // namespace

double correctChoicePoints(const Lecture &lecture)
{
    return lecture.context().correctChoicePoints();
}

// ---- check boxes ------------------------------------------------------------------------------

bool chkMouseDown(Lecture &lecture, int qIndex, QuestionPage &page, int row)
{
    if (page.fillingData || row < 0 || row >= kGridRows)
        return false;
    PollData *poll = lecture.poll(qIndex);
    if (!poll || qIndex < 0)
        return false;
    if (typeOf(*poll) == QStringLiteral("MC") || poll->bThisIsSelfPaced) {
        poll->setQCorrectAnswer(QString());
        for (int other = 0; other < kGridRows; ++other) {
            if (other == row)
                continue;
            // Called before the tick is cleared, because handleAnswerCheck reads the tick to
            // choose its direction: a box already cleared would be given points instead of losing
            // them. In a self-paced question the rows share one key row, so the old answer must be
            // marked removed before the pressed row writes its own.
            if (page.rows[size_t(other)].ticked)
                handleAnswerCheck(lecture, qIndex, page, other);
            page.rows[size_t(other)].ticked = false;
        }
    }
    // The tick still shows the state before the press, so a clear box is marked and a ticked one
    // unmarked.
    handleAnswerCheck(lecture, qIndex, page, row);
    // Without an answer key the tick is left as it was, and the new state depends on the caller's
    // redraw.
    if (poll->key < 0)
        return true;
    page.rows[size_t(row)].ticked = !page.rows[size_t(row)].ticked;
    return false;
}

// Uses the row's tick but leaves changing it to the caller. With 5 points per correct answer,
// marking a row that shows 2 makes it 7, and unmarking a row that shows 7 makes it 2.
void handleAnswerCheck(Lecture &lecture, int qIndex, QuestionPage &page, int index)
{
    PollData *poll = lecture.poll(qIndex);
    if (!poll || qIndex < 0 || index < 0 || index >= kGridRows)
        return;
    GridRow &row = page.rows[size_t(index)];
    const QString type = typeOf(*poll);
    const QString tag = QString::number(page.versionTag());
    QString rowKey = fw::upper(fw::trim(row.label));
    double perCorrect = correctChoicePoints(lecture);
    if (poll->bThisIsSelfPaced) {
        rowKey += kBar + tag;
        double keyPoints = 0;
        if (const auto *rows = shownVersionRows(lecture, *poll, page)) {
            const int position = testPosition(lecture, qIndex);
            if (position >= 0 && position < int(rows->size()))
                keyPoints = (*rows)[size_t(position)].AnswerPoints;
        }
        // Positive points in the key row win over the course's value; otherwise the course's value
        // is used if it is positive. Key 3 with course 5 gives 3, key 0 with course 5 gives 5, and
        // 0 with 0 gives 0.
        perCorrect = keyPoints > 0 || perCorrect <= 0 ? keyPoints : perCorrect;
    }
    const bool grouped = type == QStringLiteral("NU") || type == QStringLiteral("AN");
    // The points shown without the session's "Min Correct" that the fill added.
    const double shown = fw::val(row.points) - row.minimumAdded;
    // The row is about to show points without the addition, so the amount must be forgotten. If 7
    // included 2, shown is 5; a 2 left here would be subtracted again at the next edit.
    row.minimumAdded = 0;

    if (!row.ticked) {
        setRemoveCorrectAnswer(*poll, rowKey, false);
        row.points = fw::str(shown + perCorrect);
        const QString value = fw::trim(row.points);
        bool matched = false;
        if (grouped) {
            // Several stored keys can fold to one row: with 4 characters, "12.34" and "12.31" both
            // belong to row "12.3". Each of them receives the row's full new value.
            for (const QString &key : keysOf(poll->responsePoints)) {
                if (matchForm(*poll, key, type, tag) == rowKey) {
                    poll->responsePoints.set(key, value);
                    matched = true;
                }
            }
        }
        // Types that are not grouped, and grouped rows that no stored key matches, get their entry
        // under the row key itself.
        if (!matched)
            poll->responsePoints.set(rowKey, value);
        // The label goes in without the version tag, since the key row already belongs to one
        // version. The points passed are the raised total, not the amount added.
        if (poll->bThisIsSelfPaced)
            doKeyHandling(lecture, qIndex, page, row.label, fw::val(row.points), true);
        return;
    }

    if (grouped) {
        for (const QString &key : keysOf(poll->responsePoints)) {
            if (matchForm(*poll, key, type, tag) == rowKey)
                takePointsBack(poll->responsePoints, key, perCorrect);
        }
    }
    setRemoveCorrectAnswer(*poll, rowKey, true);
    if (poll->bThisIsSelfPaced)
        doKeyHandling(lecture, qIndex, page, row.label, shown, false);
    // Matching keys were lowered from their own stored values, but the row's own key is set from
    // what the page showed. Showing 3 with 5 to take gives "0", not a negative value.
    const double lowered = shown - perCorrect;
    row.points = lowered > 0 ? fw::str(lowered) : QStringLiteral("0");
    poll->responsePoints.set(rowKey, fw::trim(row.points));
}

// ---- points fields ----------------------------------------------------------------------------

void handleCorrectAnswerTextBox(Lecture &lecture, int qIndex, QuestionPage &page, int index)
{
    PollData *poll = lecture.poll(qIndex);
    if (!poll || qIndex < 0 || index < 0 || index >= kGridRows)
        return;
    const GridRow &row = page.rows[size_t(index)];
    QString rowKey = fw::upper(fw::trim(row.label));
    if (poll->bThisIsSelfPaced) {
        rowKey += kBar + QString::number(page.versionTag());
        // The tick decides what happens to the key row: a ticked row writes its answer and points
        // there, and an unticked one marks it removed if it holds this answer.
        doKeyHandling(lecture, qIndex, page, row.label, fw::val(row.points), row.ticked);
    }
    // Points shown with the session's "Min Correct" added are stored without it.
    const QString value = row.minimumAdded != 0 ? fw::str(fw::val(row.points) - row.minimumAdded)
                                                : fw::trim(row.points);
    // Stored spellings that differ in case or outer spaces are updated in place, so points typed
    // for "1E3" reach an entry named "1e3". Only when none matches is the row key written below.
    if (typeOf(*poll) == QStringLiteral("NU") && !poll->bThisIsSelfPaced) {
        bool matched = false;
        for (const QString &key : keysOf(poll->responsePoints)) {
            if (fw::upper(fw::trim(key)) == rowKey) {
                poll->responsePoints.set(key, value);
                matched = true;
            }
        }
        if (matched)
            return;
    }
    poll->responsePoints.set(rowKey, value);
}

// The question has one row per key version, at the place testPosition gives. Without a shown
// version or a valid place, neither the key nor the page's answer field is touched.
void doKeyHandling(Lecture &lecture, int qIndex, QuestionPage &page, const QString &choice, double points, bool add)
{
    PollData *poll = lecture.poll(qIndex);
    if (!poll || qIndex < 0)
        return;
    std::vector<session::AnswerRow> *rows = shownVersionRows(lecture, *poll, page);
    if (!rows)
        return;
    const int position = testPosition(lecture, qIndex);
    if (position < 0)
        return;
    // Cleared in both directions; only adding fills it again, so unmarking leaves the typed-answer
    // field empty.
    page.answerText.clear();
    if (add) {
        page.answerText = fw::trim(choice);
        session::AnswerRow &row = ensureRow(*rows, position);
        row.AnswerText = choice;
        // The key row takes a whole number, so a fraction of a point does not survive here.
        row.AnswerPoints = fw::toInt32(points);
        row.blnRemoveThis = false;
        return;
    }
    if (position < int(rows->size())) {
        session::AnswerRow &row = (*rows)[size_t(position)];
        // Unmarking a choice the row does not hold leaves the key's answer alone. The row is
        // flagged rather than erased, so the answers after it keep their positions.
        if (fw::upper(fw::trim(row.AnswerText)) == fw::upper(fw::trim(choice)))
            row.blnRemoveThis = true;
    }
}

// ---- typed accepted answers ---------------------------------------------------------------------

bool handleTxtAnswerLostFocus(Lecture &lecture, int qIndex, QuestionPage &page)
{
    PollData *poll = lecture.poll(qIndex);
    if (!poll || qIndex < 0)
        return false;
    const double perCorrect = correctChoicePoints(lecture);
    LabelTable &points = poll->responsePoints;

    if (poll->bThisIsSelfPaced) {
        std::vector<session::AnswerRow> *rows = shownVersionRows(lecture, *poll, page);
        const int position = testPosition(lecture, qIndex);
        if (!rows || position < 0)
            return false;
        const QString typed = fw::trim(page.answerText);
        const bool hasRow = position < int(rows->size());
        const QString old = hasRow ? (*rows)[size_t(position)].AnswerText : QString();
        if (sameText(fw::trim(old), typed))
            return false; // nothing changed: no points move
        const QString tag = QString::number(page.versionTag());
        // Entries of the shown version only, by their answer part cut to the figures.
        const auto entryForm = [&](const QString &key) -> std::optional<QString> {
            // With 4 figures and tag 2, "12.345|2" becomes "12.3|2". A key of another version, or
            // without one, yields no form and so equals neither the old nor the typed answer.
            const std::optional<QString> version = keyVersion(key);
            if (!version || *version != tag)
                return std::nullopt;
            const QString part = fw::trim(answerPart(key));
            return fw::upper(fw::trim(fw::left(part, std::max(poll->qSigChars, 0))) + kBar + tag);
        };
        if (hasRow && !fw::trim(old).isEmpty()) {
            const QString oldForm = fw::upper(fw::trim(old + kBar + tag));
            for (const QString &key : keysOf(points)) {
                if (entryForm(key) == oldForm)
                    takePointsBack(points, key, perCorrect);
            }
        }
        const QString typedForm = fw::upper(typed) + kBar + tag;
        // Only entries already in the table gain points; a typed answer without one is recorded in
        // the key row alone.
        for (const QString &key : keysOf(points)) {
            if (entryForm(key) == typedForm)
                givePoints(points, key, perCorrect);
        }
        session::AnswerRow &row = ensureRow(*rows, position);
        if (!hasRow)
            row.AnswerPoints = fw::toInt32(perCorrect);
        row.AnswerText = typed;
        // An existing row keeps its own positive points: 3 stays 3 when the course gives 5, while
        // 0 becomes 5.
        if (row.AnswerPoints <= 0)
            row.AnswerPoints = fw::toInt32(perCorrect);
        return false;
    }

    const QString type = typeOf(*poll);
    const QString oldList = poll->qCorrectAnswer();
    // Commas and bars both separate answers, so "A, B" is stored as "A| B" and "1,5" counts as two
    // answers. The order matters to the comparison below: "B|A" differs from "A|B".
    const QString newList = fw::trim(fw::trim(page.answerText).replace(QLatin1Char(','), QLatin1Char('|')));
    if (sameText(oldList, newList))
        return true; // nothing changed: no points move

    const int sig = std::max(poll->qSigChars, 0);
    for (const QString &item : distinctItems(oldList)) {
        const QString wanted = fw::upper(fw::trim(item));
        if (type == QStringLiteral("MC")) {
            // Tested first because takePointsBack ends in a set, which would store a zero for a
            // letter that has no entry.
            if (points.contains(fw::trim(item)))
                takePointsBack(points, fw::trim(item), perCorrect);
            continue;
        }
        for (const QString &key : keysOf(points)) {
            const QString form = type == QStringLiteral("AN") ? fw::upper(fw::left(fw::trim(answerPart(key)), sig))
                                                              : fw::upper(fw::trim(key));
            if (form == wanted)
                takePointsBack(points, key, perCorrect);
        }
    }

    poll->setQCorrectAnswer(newList);

    // Answers in both lists lost their points above and regain them here. Going from "A" to "A|B"
    // at 5 points takes A from 5 to 0 and back to 5, and B gains 5.
    for (const QString &item : distinctItems(newList)) {
        const QString wanted = fw::upper(fw::trim(item));
        if (type == QStringLiteral("MC")) {
            givePoints(points, fw::trim(item), perCorrect);
            continue;
        }
        bool matched = false;
        for (const QString &key : keysOf(points)) {
            const QString form = type == QStringLiteral("AN") ? fw::upper(fw::left(fw::trim(key), sig))
                                                              : fw::upper(fw::trim(key));
            if (form == wanted) {
                givePoints(points, key, perCorrect);
                matched = true;
            }
        }
        // An answer that no stored key matches still gets an entry, so its points are not lost.
        if (!matched)
            points.set(item, perCorrect);
    }
    return true;
}

bool answerKeyAllowed(const QString &type, const QString &key)
{
    if (key.isEmpty())
        return true;
    const ushort code = key.at(0).unicode();
    // Control codes such as backspace, and codes from 127 up, pass for every type; the type's rule
    // covers printable ASCII only.
    if (code < 32 || code >= 127)
        return true;
    const QString kind = fw::upper(fw::trim(type));
    if (kind == QStringLiteral("MC")) {
        // Folding lets "c" through as well as "C". A space, comma or bar is refused here, so only
        // a single letter from A to E passes among printable characters.
        const QString letter = fw::upper(fw::trim(key));
        return letter.size() == 1 && letter.at(0) >= QLatin1Char('A') && letter.at(0) <= QLatin1Char('E');
    }
    if (kind == QStringLiteral("NU")) {
        const QChar c = key.at(0);
        return c.isDigit() || QStringLiteral("^-eE,.").contains(c);
    }
    return true;
}

// Each character is judged alone, not the text as a whole: "b, 7" becomes "b" for MC, and "x1.5 m"
// becomes "1.5" for NU.
QString filterAnswerText(const QString &type, const QString &text)
{
    QString kept;
    for (const QChar c : text) {
        if (answerKeyAllowed(type, QString(c)))
            kept.append(c);
    }
    return kept;
}

// ---- significant figures --------------------------------------------------------------------

namespace {

int figureLimit(const PollData &poll)
{
    return typeOf(poll) == QStringLiteral("NU") ? 8 : 16;
}

// Reads the figure back from the field's text, so callers must settle figText first.
void storeFigures(PollData &poll, const QuestionPage &page)
{
    poll.qSigChars = fw::toInt32(fw::val(fw::trim(page.figText)));
}

} // namespace

void figuresUp(PollData &poll, QuestionPage &page)
{
    const double value = fw::val(fw::trim(page.figText));
    const int limit = figureLimit(poll);
    // For NU, 7 steps to 8, and 8 or 20 both end at 8.
    page.figText = value < limit ? fw::str(fw::toInt32(value) + 1) : QString::number(limit);
    storeFigures(poll, page);
}

void figuresDown(PollData &poll, QuestionPage &page)
{
    const double value = fw::val(fw::trim(page.figText));
    page.figText = value > 1 ? fw::str(fw::toInt32(value) - 1) : QStringLiteral("1");
    storeFigures(poll, page);
}

void figuresLostFocus(PollData &poll, QuestionPage &page)
{
    const int limit = figureLimit(poll);
    if (fw::val(fw::trim(page.figText)) > limit)
        page.figText = QString::number(limit);
    if (fw::val(fw::trim(page.figText)) <= 0)
        page.figText = QStringLiteral("1");
    storeFigures(poll, page);
}

// ---- title and wheel ----------------------------------------------------------------------------

bool commitTitle(Lecture &lecture, int qIndex, const QString &titleText)
{
    if (qIndex < 0 || qIndex >= lecture.pollCount())
        return false;
    PollData *poll = lecture.poll(qIndex);
    const QString title = fw::trim(titleText);
    // A change of case alone is not taken, so "quiz" does not replace "Quiz". A blank title does
    // replace a title that is not blank.
    if (!poll || sameText(title, poll->Name))
        return false;
    poll->Name = title;
    return true;
}

bool wheelGrid(QuestionPage &page, int deltaY)
{
    if (page.scrollValue <= 0 && deltaY < 0)
        return false;
    // Added in 64 bits because a large delta could overflow an int. From 3 with a maximum of 5, a
    // delta of 4 stops at 5; a negative maximum counts as 0, since std::clamp needs its low bound
    // not above its high one.
    const long long wanted = (long long)page.scrollValue + deltaY;
    const int value = int(std::clamp<long long>(wanted, 0, std::max(page.scrollMaximum, 0)));
    if (value == page.scrollValue)
        return false;
    page.scrollValue = value;
    return true;
}

// ---- Cancel snapshot ----------------------------------------------------------------------------

void CancelSnapshot::take(Lecture &lecture)
{
    // A second call must not replace the opening state with one that already holds edits.
    if (m_taken)
        return;
    m_taken = true;
    const int polls = lecture.pollCount();
    m_questions.reserve(size_t(std::max(polls, 0)));
    for (int i = 0; i < polls; ++i) {
        const PollData *poll = lecture.poll(i);
        Question question;
        if (poll) {
            question.points = poll->responsePoints;
            question.counts = poll->responseCounts;
            question.correctAnswers = poll->qCorrectAnswer();
            question.sigChars = QString::number(poll->qSigChars);
            question.title = fw::trim(poll->Name);
            question.deleted = poll->Deleted;
        }
        // Pushed even when there is no poll, so that index i here stays the index of question i in
        // restore.
        m_questions.push_back(std::move(question));
    }
    m_pointLimit = lecture.pointLimit();
    m_pointLimitValue = lecture.maximumPerformancePoints();
    m_name = lecture.storedName();
    m_minParticipation = lecture.mMinParticipation;
    // Remembered apart from the list, because an empty list could also mean a self-paced object
    // without keys.
    m_hasAnswerKeys = lecture.SelfPacedObject != nullptr;
    if (m_hasAnswerKeys)
        m_answerKeys = lecture.SelfPacedObject->AnswerKeyFiles;
}

void CancelSnapshot::restore(Lecture &lecture) const
{
    if (!m_taken)
        return;
    const int polls = lecture.pollCount();
    // Stops at the shorter of the two counts, so questions beyond the snapshot keep their present
    // state.
    for (int i = 0; i < polls && i < int(m_questions.size()); ++i) {
        PollData *poll = lecture.poll(i);
        if (!poll)
            continue;
        const Question &question = m_questions[size_t(i)];
        poll->responsePoints.clear();
        poll->setQCorrectAnswer(question.correctAnswers);
        poll->qSigChars = fw::toInt32(fw::val(question.sigChars));
        poll->Name = question.title;
        poll->Deleted = question.deleted;
        // Assigned after the accepted answers are set, so the table ends as saved whatever the
        // steps before it did.
        poll->responsePoints = question.points;
        // The groups of other figures go with them (their labels stay registered, and a group
        // without count or points writes no line).
        poll->responseCounts = question.counts;
    }
    // Replaces the whole list, so a pointer from shownVersionRows must not be kept across a
    // restore.
    if (m_hasAnswerKeys && lecture.SelfPacedObject)
        lecture.SelfPacedObject->AnswerKeyFiles = m_answerKeys;
    lecture.setPointLimit(m_pointLimit);
    lecture.setMaximumPerformancePoints(m_pointLimitValue);
    lecture.setLectureName(m_name);
    lecture.mMinParticipation = m_minParticipation;
}

} // namespace gradebook::sessionwindow
