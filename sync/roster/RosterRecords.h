// One downloaded student (clsRoster) and one registration pair (clsRemoteID).
#pragma once

#include <QString>

namespace pontivo {

struct clsRoster
{
    QString FirstName;
    QString LastName;
    QString StudentID;          // the record's key
    QString RemoteID;           // one or more remote IDs, separated by ","
    QString AlternateStudentID;
};

struct clsRemoteID
{
    QString RemoteID;
    QString StudentID;
};

} // namespace pontivo
