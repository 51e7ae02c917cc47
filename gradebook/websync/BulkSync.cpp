/*
 * Turns the participant list into request batches and matches the reply's records back to roster
 * students. createGroups builds the batches, cleanReply and recordFields reduce a reply to usable
 * fields, and a Matcher built once for the run takes the fields of one record at a time. The
 * Matcher reads roster and participants only in its constructor, so a later change to either needs
 * a new one. It stores no registrations itself: matches and name questions go out through the
 * caller's hooks.
 */
#include "gradebook/websync/BulkSync.h"

#include "common/roster/DaviderChecksum.h"

#include "framework/core/Text.h"

#include <algorithm>

namespace gradebook::BulkSync {

namespace {

// Participants and records both pass through this form before they are compared, so a difference
// in case, outer blanks or marks does not keep them apart.
QString remoteForm(const QString &text)
{
    return fw::trim(fw::upper(DaviderChecksum::withoutMarks(DaviderChecksum::normalisedRemoteID(text))));
}

QString nameForm(const QString &text) { return fw::upper(fw::trim(text)); }

} // namespace

QStringList createGroups(const QStringList &participants, int limit)
{
    QStringList batches;
    QString current;
    int count = 0;
    for (const QString &entry : participants) {
        if (fw::trim(entry).isEmpty() || !fw::trim(entry).startsWith(QLatin1Char('#')))
            continue;
        const QString id = DaviderChecksum::withoutMarks(fw::trim(fw::upper(DaviderChecksum::normalisedRemoteID(fw::trim(entry)))));
        // A full batch is closed only when one more remote arrives, so the last one is left for
        // the code after the loop. With a limit of 10, 12 remotes give a batch of 10 and one of 2.
        if (count >= limit) {
            batches << current;
            current = id;
            count = 1;
        } else {
            current = fw::trim(current).isEmpty() ? id : current + QLatin1Char(',') + id;
            ++count;
        }
    }
    if (!fw::trim(current).isEmpty())
        batches << current;
    return batches;
}

QString cleanReply(const QString &reply)
{
    const QString t = fw::trim(reply);
    if (t.isEmpty())
        return QString();
    const qsizetype at = t.indexOf(QStringLiteral("<!DOCTYPE"), 0, Qt::CaseInsensitive);
    return at >= 0 ? t.left(at) : t;
}

// Pairs compare the major number first: (7, 0) and (6, 10) pass, (5, 9) does not.
bool versionHasBulk(int major, int minor) { return std::pair(major, minor) >= std::pair(6, 3); }

QStringList recordFields(const QString &record)
{
    QString r = record;
    r.remove(QLatin1Char('\n'));
    r.remove(QLatin1Char('\r'));
    if (fw::trim(r).isEmpty())
        return {};
    const QStringList f = r.split(QLatin1Char(','));
    return f.size() < 5 ? QStringList() : f;
}

Matcher::Matcher(GradebookContext &context, const QStringList &participants)
{
    for (const QString &id : context.rosterStudentIDs()) {
        if (fw::trim(id).startsWith(QLatin1Char('#')))
            continue;
        QString idForm = fw::upper(fw::trim(id));
        idForm = DaviderChecksum::withoutMarks(idForm);
        idForm.remove(QLatin1Char('"'));
        const QString first = nameForm(context.studentFirstName(idForm));
        const QString last = nameForm(context.studentLastName(idForm));
        const int position = int(m_roster.size());
        m_roster.push_back({id, idForm, first, last});
        // With two roster IDs of the same form the earlier student keeps the entry, as a scan in
        // roster order would find that one first.
        if (!m_byId.contains(idForm))
            m_byId.insert(idForm, position);
        m_byFirst[first].push_back(position);
        m_byLast[last].push_back(position);
    }
    for (const QString &entry : participants) {
        if (fw::trim(entry).startsWith(QLatin1Char('#')))
            m_unregistered.insert(remoteForm(entry));
    }
}

bool Matcher::matchRecord(const QStringList &fields, const Hooks &hooks) const
{
    if (fields.size() < 5 || !m_unregistered.contains(remoteForm(fields.at(1))))
        return false;
    QString studentForm = fw::trim(fw::upper(fields.at(4)));
    studentForm = DaviderChecksum::withoutMarks(studentForm);
    const auto id = m_byId.constFind(studentForm);
    // Without an ID match the limit is the roster's size, so every name match counts as ahead of
    // it.
    const int idPosition = id == m_byId.constEnd() ? int(m_roster.size()) : id.value();
    // The name candidates ahead of the student-ID match, in roster order.
    std::vector<int> candidates;
    const auto take = [&](const QHash<QString, std::vector<int>> &index, const QString &key) {
        const auto it = index.constFind(key);
        if (it == index.constEnd())
            return;
        // Positions ascend, so the first one at or past the limit ends the loop. With the ID match
        // at 7 and name matches at 3 and 9, only 3 becomes a candidate.
        for (int p : it.value()) {
            if (p >= idPosition)
                break;
            candidates.push_back(p);
        }
    };
    take(m_byFirst, nameForm(fields.at(2)));
    take(m_byLast, nameForm(fields.at(3)));
    // A student found by both first and last name stands here twice; sorting brings the two
    // together so the teacher is asked once.
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    for (int p : candidates) {
        // Ending the scan here also gives up an ID match further down: nothing is registered for
        // this record.
        if (hooks.nameCandidate && hooks.nameCandidate(fields, m_roster[size_t(p)].id))
            return false;
        if (hooks.yield)
            hooks.yield();
    }
    if (idPosition < int(m_roster.size())) {
        if (hooks.registerRemote)
            // The roster's own ID: a "#" or a quote in the record's would make a registration
            // that reads as a remote.
            hooks.registerRemote(fw::upper(fw::trim(fields.at(1))), m_roster[size_t(idPosition)].id);
        return true;
    }
    return false;
}

} // namespace gradebook::BulkSync
