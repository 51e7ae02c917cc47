/*
 * Binds a remote to a roster student, either for the term or as a loan in the class session, using
 * the tables and messages in m_services.tables. students() supplies the rows to choose from and
 * periods() the texts whose wording save() later examines. save() validates first, then asks its
 * questions, and only then changes the tables and writes them out. If the write fails it puts back
 * what it dropped, so checks, questions, updates and write have to stay in that order.
 */
#include "instructor/commandbar/LoanModel.h"

#include "framework/core/Text.h"
#include "instructor/device/InstructorRemoteID.h"

#include <algorithm>

namespace commandbar {

namespace Remote = DaviderChecksum::instructor;

// The wording matters: save() treats a period as a loan when its text contains "Loan" in any case,
// so the second entry lends and the first registers for the term.
QStringList LoanModel::periods()
{
    return {QStringLiteral("The Term (Permanent)"), QStringLiteral("One Session (Loan)")};
}

// Builds pairs of sort key and row, sorts by the key and then keeps just the rows. An unset
// studentCount gives an empty list.
std::vector<registration::AssignRemoteModel::StudentRow> LoanModel::students() const
{
    const auto &t = m_services.tables;
    std::vector<std::pair<QString, registration::AssignRemoteModel::StudentRow>> rows;
    const int count = t.studentCount ? t.studentCount() : 0;
    for (int i = 0; i < count; ++i) {
        const QString id = t.studentID(i);
        const QString name = (t.givenName(id) + QStringLiteral(", ") + t.familyName(id)).trimmed();
        // With both names empty the trimmed text is a lone comma and the label is the bare ID.
        // Names "A" and "B" with ID 17 give "17 (A, B)".
        const QString label = name == QLatin1String(",") ? id : id + QStringLiteral(" (") + name + QLatin1Char(')');
        rows.push_back({name + QStringLiteral(", ") + id, {label, id}});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<registration::AssignRemoteModel::StudentRow> out;
    for (auto &r : rows)
        out.push_back(r.second);
    return out;
}

bool LoanModel::save(Path path, const std::optional<QString> &student, const QString &remoteText,
                     const QString &period)
{
    const auto &t = m_services.tables;
    const auto say = [&t](const QString &message, const QString &explanation = QString()) {
        t.showMessage(message, explanation);
        return false;
    };
    const auto ask = [&](const QString &question) {
        return path == Path::SaveButton ? t.ask(question) : m_services.confirm(question);
    };
    const QString typed = remoteText.trimmed();
    if (path == Path::SaveButton && period.isEmpty())
        return say(QStringLiteral("Please select a loan period."));
    const QString remote = Remote::normalisedRemoteID(typed);
    if (!Remote::isValidRemoteID(remote))
        return say(QStringLiteral("Not a valid Remote ID\n\nPlease check ID on remote and try again, or cancel."));
    if (!student || student->trimmed().isEmpty())
        return say(QStringLiteral("You must enter a Student ID"));
    const QString who = student->trimmed();
    // An empty period, possible on the Return path, contains no "Loan" and so registers for the
    // term.
    const bool loan = period.contains(QLatin1String("Loan"), Qt::CaseInsensitive);

    // The instructor's remote, however it was typed: leading zeros and "#" make no difference.
    const QString instructor = t.setting(QStringLiteral("InstructorRemote"), QString()).remove(QLatin1Char('#')).trimmed();
    if (!instructor.isEmpty() && Remote::isValidRemoteID(Remote::normalisedRemoteID(instructor))
        && Remote::numericRemoteID(Remote::normalisedRemoteID(instructor)) == Remote::numericRemoteID(remote))
        return say(path == Path::SaveButton ? QStringLiteral("Please enter a different remote ID.")
                                            : QStringLiteral("Please enter a different remote id."),
                   QStringLiteral("'") + typed
                       + QStringLiteral("' is an instructors remote please choose a different remote to be loaned "
                                        "and then try again"));
    // Loans live in the class session; none is made for one.
    const bool session = !m_services.haveSession || m_services.haveSession();
    if (loan && !session)
        return say(QStringLiteral("Remotes can only be loaned during a class session."));

    // Every question first: a later "No" leaves the tables as they were.
    const QString holder = t.studentForRemote(remote).trimmed();
    // Case is ignored, so holder "s12" and student "S12" count as one person and raise no
    // question.
    const bool dropRegistration = !holder.isEmpty() && holder.compare(who, Qt::CaseInsensitive) != 0;
    if (dropRegistration && !ask(remote + QStringLiteral(" is already assigned to ") + holder + QStringLiteral(". Reassign?")))
        return false;
    // Without an open session no loan is looked up, which leaves borrower empty and dropLoan
    // false.
    const QString borrower = session ? t.lentTo(remote).trimmed() : QString();
    const bool dropLoan = !borrower.isEmpty() && borrower.compare(who, Qt::CaseInsensitive) != 0;
    if (dropLoan && !ask(remote + QStringLiteral(" is already loaned to ") + borrower + QStringLiteral(". Reassign?")))
        return false;
    const QString earlier = t.remoteForStudent(who).trimmed();
    if (!earlier.isEmpty() && Remote::numericRemoteID(earlier) != Remote::numericRemoteID(remote)
        && !ask(who + QStringLiteral(" already has a remote registered (") + earlier
                + QStringLiteral(")\n\nDo you want to register this one too so that the student may use either remote?")))
        return false;

    // A file that cannot be written changes nothing.
    if (t.checkRemotesFile && !t.checkRemotesFile())
        return false;
    // When holder and borrower are the same student, a failed write puts back the loan alone. With
    // holder "S1", borrower "S2" and a third student chosen, both entries are restored.
    const bool heldByTerm = dropRegistration && holder.compare(borrower, Qt::CaseInsensitive) != 0;
    if (dropRegistration)
        t.updateRemote(remote, QString());
    if (dropLoan)
        t.lend(remote, QString());
    if (loan)
        t.lend(remote, who);
    else
        t.updateRemote(remote, who);
    if (t.saveRemotes())
        return true;
    // Not written: the tables go back to what the file still holds.
    if (loan)
        t.lend(remote, dropLoan ? borrower : QString());
    else
        t.updateRemote(remote, QString());
    // This has to follow the clearing above on the term path, or the holder would be wiped again.
    if (heldByTerm)
        t.updateRemote(remote, holder);
    // On the loan path the lend() above has already put the borrower back.
    if (dropLoan && !loan)
        t.lend(remote, borrower);
    return false;
}

} // namespace commandbar
