#pragma once
// The bulk web registration sync's batches and matching, apart from its windows.
//
// Batches: the unregistered remotes of the participant list, at most ten to a request,
// upper-case without "#". Replies: records separated by "|", fields by "," (position 1 the
// remote, 2 and 3 the first and last name, 4 the student ID); a record of fewer than five
// fields is none. Matching: the record's remote must stand in the participant list as an
// unregistered remote; the roster is scanned in its order, a student ID match registering
// the remote, a first- or last-name match (an earlier roster student) being a name candidate
// for the teacher. Lookups are hashed; the order of the scan is the roster's.
#include "gradebook/course/GradebookContext.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace gradebook::BulkSync {

inline constexpr int kMaxDaviderLimit = 10;

// CreateGroups.
QStringList createGroups(const QStringList &participants, int limit = kMaxDaviderLimit);
// A batch's reply as kept: empty for a page, the text before "<!DOCTYPE", else trimmed.
QString cleanReply(const QString &reply);
// Whether the program's version has the bulk address: (major, minor) at least (6, 3).
bool versionHasBulk(int major, int minor);
// The level of the registration client this program is: its bulk download is built, so it
// meets the test (the program's own release number counts from 0.1 and is another thing).
inline constexpr int kClientLevelMajor = 6;
inline constexpr int kClientLevelMinor = 3;
// The record's fields (line ends removed); fewer than five: empty.
QStringList recordFields(const QString &record);

// What the scan of one record asks of its caller.
struct Hooks
{
    // A name candidate (the record's fields, the roster student): true ends the record's scan
    // (Ignore); false goes on (Match, Ignore All, the close box).
    std::function<bool(const QStringList &fields, const QString &studentID)> nameCandidate;
    // Registers the remote to the student (automatic match).
    std::function<void(const QString &remote, const QString &student)> registerRemote;
    // Lets the other threads run.
    std::function<void()> yield;
};

// The roster and the participants, hashed once for a run.
class Matcher
{
public:
    Matcher(GradebookContext &context, const QStringList &participants);
    // Matches one record: true when it was registered automatically.
    bool matchRecord(const QStringList &fields, const Hooks &hooks) const;

private:
    struct Student
    {
        QString id, idForm, firstForm, lastForm;
    };
    std::vector<Student> m_roster;              // roster order, "#" IDs left out
    QHash<QString, int> m_byId;                 // the first position of an ID form
    QHash<QString, std::vector<int>> m_byFirst; // positions, ascending
    QHash<QString, std::vector<int>> m_byLast;
    QSet<QString> m_unregistered;               // comparison forms of "#" participants
};

} // namespace gradebook::BulkSync
