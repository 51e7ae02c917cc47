/*
 * Lets students register their own remotes from a paged list by pressing two letters in turn.
 * FillList builds the page of unregistered students and the preview after it, and gives each row
 * on the page a letter pair. processVote matches presses to rows: the first letter claims, the
 * second binds and records the remote, and "D" from a registered remote starts or confirms its
 * release. tmrBlink_Action turns ticks into countdown steps, and EachSecondFire then reveals
 * second letters and turns pages. A row's tag carries its progress between these methods, and
 * notifyChanged tells the window to redraw.
 */
#include "instructor/registration/RollCall.h"

#include "common/base/MoreStringStuff.h"
#include "framework/core/Number.h"
#include "framework/core/Text.h"
#include "framework/core/Number.h"

namespace registration {

namespace {

// The ten letter pairs: two sets in which each letter starts one code.
constexpr char kFirst[10] = {'A', 'B', 'C', 'D', 'E', 'A', 'B', 'C', 'D', 'E'};
// Read as pairs by index: 0 is A then C, 5 is A then B. No pair occurs twice, so rows that share a
// first letter differ in the second; no pair doubles a letter, so repeating the first press cannot
// complete a code.
constexpr char kSecond[10] = {'C', 'D', 'E', 'A', 'B', 'B', 'E', 'D', 'C', 'A'};

bool isOn(const QString &value)
{
    // Settings are stored as text; anything but "TRUE", in whatever case and padding, counts as
    // off.
    return fw::upper(fw::trim(value)) == QLatin1String("TRUE");
}

QStringList tagFields(const QString &tag)
{
    // A tag grows with the presses: "17" is unclaimed, "17,A,1F2E" is claimed by remote 1F2E, and
    // "17,A,1F2E,C,1F2E" is bound to it. The student ID comes first and must not contain a comma.
    return tag.split(QLatin1Char(','));
}

QString firstTagField(const RollCallRow &row)
{
    return fw::trim(tagFields(row.tag).value(0));
}

// Presses come by the thousand a second: the tag walks read the fields in place.
qsizetype tagFieldCount(const QString &tag)
{
    return tag.count(QLatin1Char(',')) + 1;
}

// A tag field, trimmed, equals the remote (case-blind).
bool fieldIs(QStringView field, const QString &remote)
{
    field = field.trimmed();
    // The length test comes first so that a string is allocated only for a field that could match.
    // The remote must arrive trimmed, as only the field is trimmed here.
    return field.size() == remote.size() && fw::equals(field.toString(), remote);
}

bool lastTagFieldIs(const QString &tag, const QString &remote)
{
    // Without a comma lastIndexOf gives -1, so the slice starts at 0 and covers the whole tag.
    return fieldIs(QStringView(tag).mid(tag.lastIndexOf(QLatin1Char(',')) + 1), remote);
}

bool anyTagFieldIs(const QString &tag, const QString &remote)
{
    qsizetype from = 0;
    for (;;) {
        const qsizetype comma = tag.indexOf(QLatin1Char(','), from);
        if (fieldIs(QStringView(tag).mid(from, comma < 0 ? -1 : comma - from), remote))
            return true;
        if (comma < 0)
            return false;
        from = comma + 1;
    }
}

// The "|" joins of a row's name text become ", " twice at most.
QString joinBars(QString text)
{
    for (int i = 0; i < 2; ++i) {
        const int at = text.indexOf(QLatin1Char('|'));
        if (at < 0)
            break;
        text.replace(at, 1, QStringLiteral(", "));
    }
    return text;
}

QString clipped(const QString &name, int limit, const QString &longEnding, const QString &shortEnding)
{
    // The limit is measured before trimming and does not include the ending: at limit 17, a name
    // of 20 characters keeps its first 17 and then gets the long ending.
    if (name.size() <= limit)
        return fw::trim(name) + shortEnding;
    return fw::trim(name.left(limit)) + longEnding;
}

} // namespace

RollCallModel::RollCallModel(Services services)
    : m_services(std::move(services))
{
}

std::int32_t RollCallModel::now() const
{
    // Without a tick source the time stays 0, and tmrBlink_Action then never gets past its
    // first-call branch.
    return m_services.ticks ? m_services.ticks() : 0;
}

void RollCallModel::notifyChanged()
{
    if (changed)
        changed();
}

void RollCallModel::startCountdown()
{
    // The countdown is held twice: the number drives the page turns, while the text is what
    // presses and cell colours read. Both must be set together.
    txtTimeLeft = QString::number(TimeBetweenScreenChanges);
    TimeLeft = TimeBetweenScreenChanges;
}

// ---- pages and codes ----------------------------------------------------------------------------

void RollCallModel::GetASetOfVotingLetters(QString &first, QString &second)
{
    // The clamp keeps the table subscripts in range whatever the index was set to; after 9 the
    // pairs start over at 0.
    const int i = std::clamp(VotingLettersIndexCurrent, 0, 9);
    first = QString(QLatin1Char(kFirst[i]));
    second = QString(QLatin1Char(kSecond[i]));
    VotingLettersIndexCurrent = i == 9 ? 0 : i + 1;
}

QString RollCallModel::rowText(const QString &id, bool last, bool first, bool studentID, int form)
{
    // With no name part switched on, the ID is used so that the row has something to show.
    if (!last && !first && !studentID)
        studentID = true;
    QString text;
    if (last)
        text = QString(m_services.familyName(id)).replace(QLatin1Char('_'), QLatin1Char(' '));
    if (first) {
        if (!text.isEmpty())
            text += QLatin1Char('|');
        text += QString(m_services.givenName(id)).replace(QLatin1Char('_'), QLatin1Char(' '));
    }
    if (studentID) {
        if (!text.isEmpty())
            text += QLatin1Char('|');
        text += fw::trim(id);
    }
    return joinBars(dupe_Check(form, text));
}

void RollCallModel::FillList()
{
    // These two lists run parallel to m_display by row index, so they are emptied and filled
    // together with it.
    secondletters.clear();
    secondsfirsthit.clear();
    const bool last = isOn(m_services.setting(QStringLiteral("CLASSREGISTRATIONLast"), QStringLiteral("FALSE")));
    const bool first = isOn(m_services.setting(QStringLiteral("CLASSREGISTRATIONFirst"), QStringLiteral("FALSE")));
    const bool withID = isOn(m_services.setting(QStringLiteral("CLASSREGISTRATIONStudentID"), QStringLiteral("FALSE")));
    const int form = fw::toInt32(fw::val(m_services.setting(QStringLiteral("CLASSREGISTRATION"), QStringLiteral("2"))));

    // Holds the number of rows less one: 5 allows six rows, and a roster of three gives 2.
    maxpagesize = 5;
    // Each page starts at the head of a letter set. A three-row page from 0 leaves the index at 3,
    // so the next starts at 5; a six-row page from 0 leaves it at 6, so the next starts at 0
    // again.
    VotingLettersIndexCurrent = (VotingLettersIndexCurrent >= 1 && VotingLettersIndexCurrent <= 5) ? 5 : 0;
    const int count = m_services.studentCount();
    if (count < 5)
        maxpagesize = count - 1;
    m_display.clear();
    m_next.clear();
    // The roster may have shrunk since the last page, which would leave the index past its end.
    if (StudentIndex >= count || StudentIndex < 0)
        StudentIndex = 0;
    if (count <= 0) {
        if (!blnMessageShown) {
            // Set before the message is shown, so that countdown steps running while it is open do
            // not bring up another.
            blnMessageShown = true;
            notifyChanged();
            if (m_services.showMessage)
                m_services.showMessage(QStringLiteral("No students found in the roster for roll call."));
            return;
        }
        notifyChanged();
        return;
    }
    const int remaining = m_services.remainingStudentsToRegister();
    // The remaining count is also one less than the number of students: 2 gives a three-row page,
    // and -1 means nobody is left and skips both scans.
    if (remaining != -1 && remaining < maxpagesize)
        maxpagesize = remaining;

    const auto isRegistered = [this](const QString &id) {
        return !fw::trim(m_services.remoteForStudent(fw::trim(id))).isEmpty();
    };
    // Comparing the whole tag works here because the rows are new and their tags are still bare
    // IDs.
    const auto listed = [](const std::vector<RollCallRow> &rows, const QString &id) {
        return std::any_of(rows.begin(), rows.end(),
                           [&](const RollCallRow &row) { return row.hasTag && fw::equals(fw::trim(row.tag), id); });
    };

    // The page: from StudentIndex on, wrapping; one pass over the roster at most (an ID listed
    // twice cannot fill the page the remaining count promised).
    if (remaining != -1) {
        for (int seen = 0; seen < count; ++seen) {
            const QString id = fw::trim(m_services.studentID(StudentIndex));
            if (!isRegistered(id) && !listed(m_display, id)) {
                RollCallRow row;
                // Built before the row joins m_display: dupe_Check, called from rowText, searches
                // that list for namesakes and may rewrite the rows already in it.
                row.cells[0] = rowText(id, last, first, withID, form);
                row.tag = id;
                QString a, b;
                GetASetOfVotingLetters(a, b);
                // Only the first letter is shown at once. The second waits in secondletters until
                // EachSecondFire moves it into cell 2.
                row.cells[1] = a;
                row.cells[3] = QStringLiteral(" ");
                secondletters << b;
                secondsfirsthit.push_back(0);
                m_display.push_back(row);
                if (int(m_display.size()) >= maxpagesize + 1)
                    break; // the page's last student opens the next page
            }
            StudentIndex = StudentIndex + 1 >= count ? 0 : StudentIndex + 1;
        }
        notifyChanged();

        // Up Next: the same scan from where the page stopped, without codes.
        int position = StudentIndex;
        // The page loop breaks without advancing StudentIndex, so this scan begins with the page's
        // last student: after rows for positions 0 to 5 it starts at 5. It uses its own position
        // so that the preview does not move the next page.
        for (int seen = 0; seen < count; ++seen) {
            const QString id = fw::trim(m_services.studentID(position));
            if (!isRegistered(id) && !listed(m_next, id)) {
                RollCallRow row;
                row.cells[0] = rowText(id, last, first, withID, form);
                row.tag = id;
                row.cells[3] = QStringLiteral(" ");
                m_next.push_back(row);
                if (int(m_next.size()) >= maxpagesize + 1)
                    break;
            }
            position = position + 1 >= count ? 0 : position + 1;
        }
    }
    notifyChanged();
}

// ---- display names ------------------------------------------------------------------------------

QString RollCallModel::formZero(const QString &id)
{
    const QString remote = fw::trim(m_services.remoteForStudent(id));
    // Gives "  Smith, Ann, 17", followed by ", 1F2E" once the student has that remote.
    return QStringLiteral("  ") + m_services.familyName(id) + QStringLiteral(", ") + m_services.givenName(id)
           + QStringLiteral(", ") + id + (remote.isEmpty() ? QString() : QStringLiteral(", ") + remote);
}

QString RollCallModel::dupe_Check(int form, const QString &text)
{
    const QString t = fw::trim(text);
    const QString family = m_services.familyName(t);
    const QString given = m_services.givenName(t);
    const QString remote = fw::trim(m_services.remoteForStudent(t));
    const QString suffix = remote.isEmpty() ? QString() : QStringLiteral(", ") + remote;
    QString result;
    // Forms 0 and 2 already contain the ID and return at once; only form 1, names alone, goes on
    // to the namesake search. Other forms give an empty text.
    switch (form) {
    case 0:
        return formZero(t);
    case 1:
        result = QStringLiteral("  ") + family + QStringLiteral(", ") + given + suffix;
        break;
    case 2:
        return QStringLiteral("  ") + t + suffix;
    default:
        return QString();
    }
    // Students of the same name on the page are told apart by their IDs.
    bool rewrote = false;
    // In form 1, with Ann Smith 17 on the page, a call for another Ann Smith with ID 23 returns "
    // Smith, Ann, 23" and changes the earlier row to "  Smith, Ann, 17". The names are read back
    // from the row's text, split at its commas.
    for (RollCallRow &row : m_display) {
        const QStringList fields = row.cells[0].split(QLatin1Char(','));
        if (fields.size() < 2)
            continue;
        if (!fw::equals(fw::trim(fields[0]), fw::trim(family)) || !fw::equals(fw::trim(fields[1]), fw::trim(given)))
            continue;
        result = formZero(t);
        const QString rowStudent = row.hasTag ? firstTagField(row) : QString();
        if (!rowStudent.isEmpty()) {
            row.cells[0] = formZero(rowStudent);
            rewrote = true;
        }
    }
    if (rewrote)
        notifyChanged();
    return result;
}

// ---- presses ------------------------------------------------------------------------------------

bool RollCallModel::registered(const QString &remote) const
{
    return !fw::trim(m_services.studentForRemote(remote)).isEmpty();
}

void RollCallModel::recordPress(const QString &letter, const QString &remote, std::int32_t at)
{
    lastvoteremoteid = remote;
    lastvotevote = letter;
    lastvoteticks = at;
}

void RollCallModel::processVote(int choice, const QString &remoteID)
{
    const std::int32_t at = now();
    const QString letter = fw::trim(MoreStringStuff::VoteLabel(choice, MoreStringStuff::VoteLabelStyle::instructor()));
    const QString remote = fw::trim(remoteID);
    // Drops a repeat of the last recorded press: after one at tick 1000, the same letter from the
    // same remote is ignored up to 1044 and counts from 1045. Only presses that had an effect are
    // recorded. The 64-bit subtraction cannot overflow.
    if (std::int64_t(at) - 45 < lastvoteticks && fw::equals(letter, fw::trim(lastvotevote))
        && fw::equals(remote, fw::trim(lastvoteremoteid)))
        return;
    if (registered(remoteID)) {
        // A registered remote can do nothing but ask for its release, so it cannot claim a second
        // student's row.
        if (fw::equals(letter, QStringLiteral("D")))
            clearDialogue(remoteID, at);
        return;
    }
    // The window is redrawn only when the blanking changed it.
    if (!lblClear.isEmpty()) {
        lblClear.clear();
        notifyChanged();
    }

    // The second letter binds the first row it matches.
    for (std::size_t k = 0; k < m_display.size(); ++k) {
        // This pass must come before the claiming one. A remote that claimed the A then C row and
        // now presses C has to bind that row, not claim the row whose code begins with C.
        RollCallRow &row = m_display[k];
        if (!row.hasTag || tagFieldCount(row.tag) < 2)
            continue;
        // An empty cell 2 means the second letter is not revealed yet, so a guess made too early
        // does not bind.
        if (fw::equals(fw::trim(row.cells[2]), letter) && !row.cells[2].isEmpty() && lastTagFieldIs(row.tag, remote)) {
            const QString student = firstTagField(row);
            row.cells[0] = row.cells[0] + QStringLiteral(", ") + remote;
            row.marks = {kOrange, kOrange, kOrange};
            row.tag = row.tag + QLatin1Char(',') + letter + QLatin1Char(',') + remote;
            notifyChanged();
            m_services.updateRemote(remoteID, student);
            recordPress(letter, remoteID, at);
            return;
        }
    }
    // A remote that holds rows of this page waits for its second letter.
    for (const RollCallRow &row : m_display) {
        // A wrong or early second letter changes nothing here; without this return it would claim
        // the rows that begin with it.
        if (row.hasTag && anyTagFieldIs(row.tag, remote))
            return;
    }
    // The first letter claims every unclaimed row that shows it.
    for (std::size_t k = 0; k < m_display.size(); ++k) {
        RollCallRow &row = m_display[k];
        // One field means no remote has claimed the row yet. On a six-row page, pressing A claims
        // both the first and the sixth row, and the second letter decides between them.
        if (!row.hasTag || tagFieldCount(row.tag) != 1 || !fw::equals(fw::trim(row.cells[1]), letter))
            continue;
        // Remembers the countdown at the first press, from which EachSecondFire works out when to
        // reveal the second letter.
        if (fw::isNumeric(txtTimeLeft) && k < secondsfirsthit.size())
            secondsfirsthit[k] = fw::toInt32(fw::val(txtTimeLeft));
        row.marks[1] = kOrange;
        row.tag = row.tag + QLatin1Char(',') + letter + QLatin1Char(',') + remote;
        notifyChanged();
        recordPress(letter, remoteID, at);
    }
}

void RollCallModel::clearDialogue(const QString &remoteID, std::int32_t at)
{
    // Opens a new request when none is pending or the last has run out. While one is pending, a
    // "D" from another remote falls through both tests and is ignored.
    if (clearID.isEmpty() || clearTimeout < at) {
        clearID = remoteID;
        clearTimeout = at + 400;
        lblClear = QString::fromLatin1(kClearPrompt);
        const QString name = m_services.studentNamePreference(m_services.studentForRemote(remoteID));
        lblBlink = clipped(name, 17, QStringLiteral("..."), QString());
        recordPress(QStringLiteral("D"), remoteID, at);
        notifyChanged();
        return;
    }
    // The second "D" confirms if it comes more than 30 ticks after the first. With the first at
    // 1000 the timeout is 1400: a press at 1400 still confirms, one at 1401 opens a new request.
    if (fw::equals(clearID, remoteID) && std::int64_t(clearTimeout) - 400 < std::int64_t(at) - 30) {
        // Emptying this text stops the blinking and its timeout, so the "cleared!" notice stays
        // until a later press replaces or blanks it.
        lblBlink.clear();
        clearID.clear();
        // Looked up before freeRemote, after which the remote no longer leads to its student.
        const QString student = m_services.studentForRemote(remoteID);
        const QString name = m_services.studentNamePreference(student);
        lblClear = clipped(name, 25, QStringLiteral("... cleared!"), QStringLiteral(" cleared!"));
        m_services.freeRemote(remoteID);
        // A remote lent for this session is freed as well: "cleared" means it is no one's now.
        if (m_services.endLoan)
            m_services.endLoan(remoteID);
        // Follows freeRemote because the row's text is rebuilt from the student's registered
        // remote, which must be gone by then.
        removeRemoteFromList(fw::trim(student));
        recordPress(QStringLiteral("D"), remoteID, at);
        notifyChanged();
    }
}

void RollCallModel::removeRemoteFromList(const QString &studentID)
{
    const QString id = fw::trim(studentID);
    for (RollCallRow &row : m_display) {
        if (!row.hasTag || !fw::equals(firstTagField(row), id))
            continue;
        const int form =
            fw::toInt32(fw::val(m_services.setting(QStringLiteral("CLASSREGISTRATION"), QStringLiteral("2"))));
        row.cells[0] = QStringLiteral(" ") + dupe_Check(form, id);
        row.marks = {kBlack, kBlack, kBlack};
        // The first letter stays in cell 1 and the tag returns to the bare ID, so the student can
        // register again on the same page; the second letter is hidden until the next claim.
        row.cells[2].clear();
        row.tag = id;
        notifyChanged();
        return;
    }
}

// ---- countdown, rotation, blinking --------------------------------------------------------------

void RollCallModel::tmrBlink_Action()
{
    const std::int32_t at = now();
    // The first call only sets the starting point for the countdown.
    if (lastticks == 0) {
        lastticks = at;
        return;
    }
    if (std::int64_t(at) >= std::int64_t(lastticks) + 60) {
        // Restarting from the current tick means a late call costs one step and is not made up for
        // by several at once.
        lastticks = at;
        EachSecondFire();
    }
    if (!fw::trim(lblBlink).isEmpty()) {
        if (clearTimeout < at) {
            clearID.clear();
            lblBlink.clear();
            lblClear.clear();
        } else {
            lblBlinkColour = lblBlinkColour == QColor(255, 0, 0) ? QColor(0, 0, 255) : QColor(255, 0, 0);
        }
        notifyChanged();
    }
}

void RollCallModel::completion()
{
    const QString notice = QString::fromLatin1(kCompletion);
    if (m_display.empty() || m_display.front().cells[0] != notice) {
        m_display.clear();
        RollCallRow row;
        row.cells[0] = notice;
        // Without a tag the notice row is passed over by the press matching and the namesake
        // rewriting.
        row.hasTag = false;
        m_display.push_back(row);
    }
    // The text "0" makes EachSecondFire refill the page as soon as a student is left to register
    // again, for instance after a remote is released.
    txtTimeLeft = QStringLiteral("0");
    notifyChanged();
}

void RollCallModel::EachSecondFire()
{
    if (m_services.reacceptAfterBaseLoss)
        m_services.reacceptAfterBaseLoss();
    // With an interval of 10 the display runs from 10 down to 1, and the step after 1 turns the
    // page and shows 10 again.
    const bool rotate =
        TimeLeft <= 1 || (txtTimeLeft == QLatin1String("0") && m_services.remainingStudentsToRegister() > -1);
    if (rotate) {
        FillList();
        if (m_display.empty() || m_services.remainingStudentsToRegister() == -1) {
            completion();
            return;
        }
        TimeLeft = TimeBetweenScreenChanges;
        clearTimeout = 0; // a pending clear goes with the old page
    } else {
        --TimeLeft;
        if (m_display.empty() || m_services.remainingStudentsToRegister() == -1) {
            completion();
            return;
        }
    }
    txtTimeLeft = QString::number(TimeLeft);
    // cellBackground changes its colours near the end of the countdown, so the cells are repainted
    // during the last steps.
    if (TimeLeft <= 4 && !m_display.empty() && invalidateCell)
        for (int r = 0; r < int(m_display.size()); ++r)
            for (int c = 0; c < 4; ++c)
                invalidateCell(r, c);
    for (std::size_t k = 0; k < m_display.size() && k < secondsfirsthit.size(); ++k) {
        if (!fw::isNumeric(txtTimeLeft))
            continue;
        const double v = fw::val(txtTimeLeft);
        // A first press at 10 reveals the second letter at 7, the first value below 8; one at 4
        // reveals it at 1, and from 3 down the page turns first. A stored 0 means no press is
        // waiting, since the countdown never falls below -2.
        if (v < double(secondsfirsthit[k]) - 2) {
            secondsfirsthit[k] = 0;
            if (m_display[k].cells[2].isEmpty())
                m_display[k].cells[2] = secondletters.value(int(k));
        }
    }
    notifyChanged();
}

void RollCallModel::txtSec_TextChange(const QString &text)
{
    const double v = fw::val(text);
    // Smaller or unreadable entries leave the old interval in force. A new one applies from the
    // next page, as the running countdown is not touched.
    if (v >= 3)
        TimeBetweenScreenChanges = fw::toInt32(v);
}

// ---- painting -----------------------------------------------------------------------------------

std::optional<QColor> RollCallModel::cellBackground(int row) const
{
    if (row < 0 || row >= int(m_display.size()))
        return std::nullopt;
    const QString countdown = fw::trim(txtTimeLeft);
    // A countdown text that is not a number counts as 0 and so gets the colours of the last three
    // steps.
    const double c = fw::isNumeric(countdown) ? fw::val(countdown) : 0;
    if (row % 2 == 0)
        return c > 3 ? QColor(217, 238, 249) : QColor(195, 229, 167);
    return c > 3 ? QColor(255, 255, 255) : QColor(254, 252, 181);
}

std::optional<QColor> RollCallModel::cellTextColour(int row, int column) const
{
    if (row < 0 || row >= int(m_display.size()) || column < 0 || column > 2)
        return std::nullopt;
    const QString &mark = m_display[std::size_t(row)].marks[std::size_t(column)];
    if (mark.isEmpty())
        return std::nullopt;
    // Marks hold the colour without its "#"; an empty mark gives no colour.
    return QColor(QLatin1Char('#') + mark);
}

QString studentNamePreference(int form, const QString &studentID, const QString &family, const QString &given)
{
    const QString id = fw::trim(studentID);
    // Form 0 gives "Ann, Smith, 17" and form 1 "Ann, Smith", given name first, unlike the rows of
    // the list; other forms give the ID alone.
    if (form == 0)
        return fw::trim(given + QStringLiteral(", ") + family + QStringLiteral(", ") + id);
    if (form == 1)
        return fw::trim(given + QStringLiteral(", ") + family);
    return id;
}

std::optional<int> commandBarTopOutOfTheWay(int windowLeft, int windowTop, int windowWidth, int windowHeight,
                                            int barLeft, int barTop, int barHeight)
{
    // Tests only the bar's top left corner, which must lie strictly inside the window. For a
    // window at 300 and a bar 50 high the new top is 200; otherwise the bar stays put.
    if (windowTop < barTop && barTop < windowTop + windowHeight && windowLeft < barLeft
        && barLeft < windowLeft + windowWidth)
        return windowTop - 2 * barHeight;
    return std::nullopt;
}

} // namespace registration
