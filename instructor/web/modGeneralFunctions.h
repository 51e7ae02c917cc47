#pragma once
// What the instructor program knows of the web polling service outside the service calls
// themselves: whether a course's settings switch web answering on, the service's settings
// file, the satellite station's state, and the service calls the course windows make.
//
// Every call to the service goes through one WebService: the program's client registers
// itself with setService(); until then a stand-in answers that there is no settings file
// (so no window offers the service) and that nothing could be done.
#include "framework/io/FolderItem.h"
#include "instructor/web/HostPoll.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace fw::ui {
class Window;
}

namespace modGeneralFunctions {

class WebService {
public:
    virtual ~WebService() = default;
    // "Web_Voting_Config.Xml", the service's settings; a null item when there is none.
    virtual fw::FolderItem settingsFile() { return {}; }
    // Withdraws the course from the service; a refusal is shown over the parent (when given).
    virtual bool deleteCourse(const QString &courseName, fw::ui::Window *parent)
    {
        (void)courseName, (void)parent;
        return false;
    }
    // Fetches the settings file from the maker's site when it does not exist yet.
    virtual void downloadConfig() {}
    // The service's host accepts a connection.
    virtual bool ping() { return false; }
    // The course (by name) is one of the stored instructor account's courses.
    virtual bool matchCourse(const QString &courseName)
    {
        (void)courseName;
        return false;
    }
    // The last call that needed the account's password asked the teacher for it and got none
    // (the "Vottle GO Password" window cancelled).
    virtual bool passwordDeclined() { return false; }
    // Opens the web answering session with the payload ("StartSessionMAC"); on refusal the
    // service's message goes into `error`, on success its session ID into `sessionID`.
    virtual bool startSession(const QString &payload, QString &sessionID, QString &error)
    {
        (void)payload, (void)sessionID;
        error = QStringLiteral("Unable to communicate to server, Please check your internet connection connection "
                               "and then try again");
        return false;
    }
    // Renames the course on the service ("RenCourseSrvMAC"); a refusal is shown over the
    // parent (when given).
    virtual bool renameCourse(const QString &courseName, const QString &newName, fw::ui::Window *parent)
    {
        (void)courseName, (void)newName, (void)parent;
        return false;
    }
    // A question (its number from 1) opens for web answers; false when the service refused.
    virtual bool startPoll(int pollNumber)
    {
        (void)pollNumber;
        return true;
    }
    // The question closes: the number of web votes recorded into it, or none when the service
    // did not confirm the end (the web votes may then be incomplete).
    virtual std::optional<int> endPoll(int pollNumber)
    {
        (void)pollNumber;
        return 0;
    }
    // The lines the web vote collection logged while the running poll could not reach the
    // service (strErrorLogged); the stop of the poll tells the teacher and empties them. Null
    // when nothing collects.
    virtual QStringList *strErrorLogged() { return nullptr; }
    // The class session ends at the service.
    virtual void endSession() {}
    // A satellite station: what its host course is polling.
    virtual HostPoll hostPoll() { return {}; }
    // The service's clock in milliseconds; none when it did not answer.
    virtual std::optional<std::int64_t> serverMilliseconds() { return std::nullopt; }
};

WebService &service();
// Installs the program's client (nullptr: the stand-in again). The caller keeps it alive.
void setService(WebService *client);

// True when the course's settings file holds "EnableWebVoting" or "EnableRemoteVoting" set
// to "TRUE" (keys and values without quotes, trimmed, any case; any line, last one wins
// nothing: the first "TRUE" decides). A missing or unreadable file gives false.
bool CheckConfigFile(const fw::FolderItem &file);
// The same on the file's text (for callers that have it, and the fuzz target).
bool CheckConfigText(const QString &text);

// The service's settings file when it exists, else a null item.
fw::FolderItem GetXmlFile();
// The file exists, its root has a child element, and that child's "ShowRemoteOption"
// reads "TRUE" (trimmed, any case).
bool CheckEnableRemote();
bool DeleteCourseOnServer(const QString &courseName, fw::ui::Window *parent);

// ---- the session start's calls (each through the service) ----
void download_WebVotingConfig();
bool pingServer();
// The current course (strCurrentCourseName, from the caller) is on the service.
bool matchCourseName(const QString &courseName);
// The last check that needed the account's password (matchCourseName) found none because the
// teacher declined to give it.
bool passwordDeclined();
// Clears WsError first; on success WsSessionID holds the session's ID.
bool WsStartSession(const QString &payload);
bool EditCourseOnServer(const QString &courseName, const QString &newName, fw::ui::Window *parent);

// Removes the 28 characters a course name on the service may not hold, then trims.
QString ReplaceSpecialCharacters(const QString &text);

// The session payload: "<Session><Cd CourseName=... .../></Session>" with the course name
// trimmed; attribute values are escaped for XML.
QString sessionPayload(const QString &courseName);

// The message of the last failed service call, the open web session's ID, and web answering
// switched off for the current session only.
extern QString WsError;
extern QString WsSessionID;
extern bool tempDisableGO;

// The satellite station: a host course joined by its instructor's code.
extern bool blnPlayAsSat;
extern QString gSatInstCode;
extern QString gSatCourseName;

} // namespace modGeneralFunctions
