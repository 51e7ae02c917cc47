#pragma once
// The web answering ID lookup: the web polling service's SOAP method
// GetRegisteredForDaviderMAC, with the service's address, namespace and Basic credentials
// from "Web_Voting_Config.xml" (read through the web polling client's reader). The payload is
// an XML document of registrations; a failure leaves its reason in wsError.
//
// The connection is chosen by the address's scheme and TLS is always verified; credentials
// never go over plain http except to this computer.
#include "framework/io/FolderItem.h"

#include <QString>

namespace gradebook::modNetvottle {

inline const QString kTimedOut =
    QStringLiteral("The server response was timed out, Please check your internet connection and then try again");

struct Lookup
{
    fw::FolderItem programFolder;
    QString caFile;         // a CA trusted besides the system's (the simulator's)
    int timeoutSeconds = 10; // iGblConnectionTimeOut
};

// GetXmlFile: the settings file's place (it may not exist).
fw::FolderItem GetXmlFile(const Lookup &lookup);
// The payload for the ID (trimmed), or empty; wsError empty on success or when no service
// is set up.
QString GetRegisteredStudent(const Lookup &lookup, const QString &id, QString &wsError);

} // namespace gradebook::modNetvottle
