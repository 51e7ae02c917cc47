/*
 * Decides who gets a remote and for how long, with no widgets of its own: it lists the roster,
 * filters typed keys, places the window and turns the chosen row, ID and period into a term
 * registration or a session loan. save works in three stages: it refuses unusable input, then asks
 * about conflicts, then changes the tables and has them written. Roster, tables, settings and
 * dialogs are reached through the callbacks in m_services. The typed remote ID is normalised
 * before it is looked up or stored.
 */
#include "instructor/registration/AssignRemote.h"

#include "common/base/MoreStringStuff.h"
#include "framework/core/Text.h"
#include "instructor/device/InstructorRemoteID.h"

#include <algorithm>

namespace registration {

namespace Remote = DaviderChecksum::instructor;

AssignRemoteModel::AssignRemoteModel(Services services, bool fromWelcome)
    : m_services(std::move(services))
    , m_fromWelcome(fromWelcome)
{
}

QStringList AssignRemoteModel::periods() const
{
    QStringList rows{QStringLiteral("The Term (Permanent)")};
    if (!m_fromWelcome)
        rows << QStringLiteral("One Session (Loan)");
    return rows;
}

std::vector<AssignRemoteModel::StudentRow> AssignRemoteModel::students() const
{
    struct Keyed
    {
        QString key;
        StudentRow row;
    };
    std::vector<Keyed> list;
    const int count = m_services.studentCount ? m_services.studentCount() : 0;
    for (int i = 0; i < count; ++i) {
        const QString id = m_services.studentID(i);
        const QString name = fw::trim(m_services.familyName(id) + QStringLiteral(", ") + m_services.givenName(id));
        // A student without names leaves just "," after trimming and is shown as the bare ID;
        // otherwise the row reads like "17 (Smith, Ann)".
        const QString text = name == QLatin1String(",") ? id : id + QStringLiteral(" (") + name + QLatin1Char(')');
        // The ID ends the sort key, as in "Smith, Ann17", so namesakes come out in ID order.
        list.push_back({name + id, {text, id}});
    }
    // By family name, given name and ID; letter case decides only between otherwise equal keys.
    std::stable_sort(list.begin(), list.end(), [](const Keyed &a, const Keyed &b) {
        const int blind = fw::compare(a.key, b.key);
        return blind != 0 ? blind < 0 : a.key < b.key;
    });
    std::vector<StudentRow> rows;
    rows.reserve(list.size());
    for (Keyed &k : list)
        rows.push_back(std::move(k.row));
    return rows;
}

bool AssignRemoteModel::swallowsRemoteKey(const QString &key)
{
    if (key.isEmpty())
        return false;
    // Only the first character is judged; codes below 32 and 127 are control keys, which the field
    // needs for editing.
    const int code = key.at(0).unicode();
    if (code < 32 || code == 127 || code == 200)
        return false;
    return !MoreStringStuff::isHex(key.left(1));
}

AssignRemoteModel::SaveResult AssignRemoteModel::save(const std::optional<StudentRow> &student,
                                                      const QString &remoteText, const QString &period)
{
    const auto refuse = [this](const QString &message, Focus focus, const QString &explanation = QString()) {
        m_services.showMessage(message, explanation);
        return SaveResult{false, focus};
    };
    if (!student)
        return refuse(QStringLiteral("Please select a student from the list"), Focus::Student);
    if (fw::trim(remoteText).isEmpty())
        return refuse(QStringLiteral("Invalid remote id"), Focus::RemoteID);
    // All later lookups and both tables use this one form, so two spellings of an ID cannot become
    // two entries.
    const QString remote = Remote::normalisedRemoteID(fw::trim(remoteText));
    // The student comes from the chosen row's own ID, never from its text.
    const QString studentID = fw::trim(student->id).remove(QLatin1Char('#'));
    if (!Remote::isValidRemoteID(remote))
        return refuse(QStringLiteral("Not a valid Remote ID\n\nPlease check ID on remote and try again, or cancel."),
                      Focus::RemoteID);
    if (studentID.isEmpty())
        return refuse(QStringLiteral("You must select a Student"), Focus::Student);
    // The choice is read from the row's text: a reworded loan row in periods() must still contain
    // "Loan", or it would be saved as a term registration.
    const bool loan = fw::contains(period, QStringLiteral("Loan"));

    // The instructor's own remote, however it was typed (leading zeros, "#", case).
    const QString instructor = fw::trim(m_services.setting(QStringLiteral("InstructorRemote"), QString()));
    // A setting that is blank or holds just "#" means no instructor's remote. The test works on a
    // copy because remove changes the string in place.
    if (!fw::trim(QString(instructor).remove(QLatin1Char('#'))).isEmpty()
        && fw::equals(Remote::normalisedRemoteID(instructor), remote))
        return refuse(QStringLiteral("Please enter a different remote ID."), Focus::Unchanged,
                      QStringLiteral("'") + fw::trim(remoteText)
                          + QStringLiteral("' is the designated Instructor's Remote for this course. Please choose a "
                                           "different remote to be loaned and try again."));

    // Every question is asked before anything changes: a "No" leaves the tables as they were.
    bool dropRegistration = false;
    bool dropLoan = false;
    const QString holder = fw::trim(m_services.studentForRemote(remote));
    if (!holder.isEmpty() && !fw::equals(holder, studentID)) {
        if (!m_services.ask(remote + QStringLiteral(" is already assigned to ") + holder + QStringLiteral(". Reassign?")))
            return {};
        dropRegistration = true;
    }
    const QString borrower = fw::trim(m_services.lentTo(remote));
    if (!borrower.isEmpty() && !fw::equals(borrower, studentID)) {
        if (!m_services.ask(remote + QStringLiteral(" is already loaned to ") + borrower + QStringLiteral(". Reassign?")))
            return {};
        dropLoan = true;
    }
    const QString earlier = fw::trim(m_services.remoteForStudent(studentID));
    // Compared by number, so another spelling of the same remote raises no question. A "Yes" sets
    // no drop flag, since the student may keep both.
    if (!earlier.isEmpty() && Remote::numericRemoteID(earlier) != Remote::numericRemoteID(remote)) {
        if (!m_services.ask(studentID + QStringLiteral(" already has a remote registered (") + earlier
                            + QStringLiteral(")\n\nDo you want to register this one too so that the student may use "
                                             "either remote?")))
            return {};
    }

    // Removals are keyed by the remote and must come before the new entry: the other way round,
    // the empty student would wipe out what was just recorded.
    if (dropRegistration)
        m_services.updateRemote(remote, QString());
    if (dropLoan)
        m_services.lend(remote, QString());
    if (loan)
        m_services.lend(remote, studentID);
    else
        m_services.updateRemote(remote, studentID);

    // The file check and the write follow a loan as well as a registration. On failure the default
    // result keeps the window open and the focus where it is.
    if (!m_services.checkRemotesFile())
        return {};
    if (!m_services.saveRemotes())
        return {};
    return {true, Focus::Unchanged};
}

AssignPlacement placeBesideCommandBar(int barLeft, int barTop, int barHeight, int windowHeight, int availableWidth0,
                                      const std::vector<int> &availableHeights)
{
    AssignPlacement p{barLeft, barTop + barHeight};
    const std::size_t screen = availableHeights.size() > 1 && barLeft > availableWidth0 ? 1 : 0;
    // A screen without a listed height counts as 0, which puts the window above the bar.
    const int height = screen < availableHeights.size() ? availableHeights[screen] : 0;
    // With a height of 1000, a bar 50 high and a window 300 high, the limit is 650: a bar at 650
    // gets the window below at 700, a bar at 700 gets it above at 400.
    if (barTop > height - barHeight - windowHeight)
        p.top = barTop - windowHeight;
    return p;
}

} // namespace registration
