#pragma once
// Roll call: the whole class binds its remotes at once. The students still without a remote
// are shown a page of up to six at a time, each with a code of two answer letters; pressing
// the first letter claims the row, the second (shown a few seconds later) registers the remote.
// A registered remote clears its registration with D twice. Pages rotate on a countdown.
//
// This is the window's logic without widgets: the two lists, the labels, the countdown and
// the presses. winRollCall shows it and feeds it the timer ticks and the presses.
#include <QColor>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace registration {

// One row of the page or of the "Up Next" list: display name, first letter, second letter,
// a blank. The tag is the student ID, then, while a remote works through the code,
// ",first letter,remote" and ",second letter,remote". The completion notice has no tag.
struct RollCallRow
{
    QStringList cells{QString(), QString(), QString(), QString()};
    QString tag;
    bool hasTag = true;
    // Text colours of cells 0 to 2 as "RRGGBB" ("" : the list's own).
    std::array<QString, 3> marks;
};

class RollCallModel
{
public:
    struct Services
    {
        // The course roster, in roster order.
        std::function<int()> studentCount;
        std::function<QString(int position)> studentID;
        std::function<QString(const QString &id)> familyName; // first word of the stored name
        std::function<QString(const QString &id)> givenName;  // the words after it
        // Roster students without a term remote, less one (-1: nobody left).
        std::function<int()> remainingStudentsToRegister;
        // The term registrations (in memory until the window saves them).
        std::function<QString(const QString &student)> remoteForStudent;
        std::function<QString(const QString &remote)> studentForRemote; // term, else this session's loan
        std::function<void(const QString &remote, const QString &student)> updateRemote;
        std::function<void(const QString &remote)> freeRemote;
        // Ends the current session's loan of a remote (a cleared remote is free altogether).
        std::function<void(const QString &remote)> endLoan;
        // A course setting as text.
        std::function<QString(const QString &key, const QString &defaultValue)> setting;
        // A student's name as the course shows it in the roll call's labels.
        std::function<QString(const QString &student)> studentNamePreference;
        // "OK" message titled "Vottle" over the window.
        std::function<void(const QString &message)> showMessage;
        // After the base was lost and found again: tells it again to accept votes.
        std::function<void()> reacceptAfterBaseLoss;
        // The tick count (1/60 s).
        std::function<std::int32_t()> ticks;
    };

    static constexpr const char *kCompletion = "All students are registered. Click Close to continue.";
    static constexpr const char *kClearPrompt = "Press 'D' to clear registration";
    static constexpr const char *kOrange = "FF8000";
    static constexpr const char *kBlack = "000000";

    explicit RollCallModel(Services services);

    // The page and the "Up Next" list.
    void FillList();
    void GetASetOfVotingLetters(QString &first, QString &second);
    // The list display name of a student (may rewrite page rows of the same name).
    QString dupe_Check(int form, const QString &text);
    // A press of A to E (1 to 5) from a remote, normalised ID.
    void processVote(int choice, const QString &remoteID);
    void removeRemoteFromList(const QString &studentID);

    // The 200 ms blink tick and the per-second step it drives.
    void tmrBlink_Action();
    void EachSecondFire();
    // The teacher typed a viewing time.
    void txtSec_TextChange(const QString &text);
    // The open sequence's countdown (before the first page).
    void startCountdown();

    // Painting: the background of a page row (none past the last row) and a cell's text colour.
    std::optional<QColor> cellBackground(int row) const;
    std::optional<QColor> cellTextColour(int row, int column) const;

    // What the window shows.
    const std::vector<RollCallRow> &display() const { return m_display; }
    const std::vector<RollCallRow> &next() const { return m_next; }
    QString txtTimeLeft;
    QString lblClear;
    QString lblBlink;
    QColor lblBlinkColour = Qt::black;

    // Window properties (public, as the window's were).
    bool blnMessageShown = false;
    QString clearID;
    std::int32_t clearTimeout = 0;
    std::int32_t lastticks = 0;
    QString lastvoteremoteid;
    std::int32_t lastvoteticks = 0;
    QString lastvotevote;
    std::int32_t maxpagesize = 4;
    QStringList secondletters;
    std::vector<std::int32_t> secondsfirsthit;
    std::int32_t StudentIndex = 0;
    std::int32_t TimeBetweenScreenChanges = 15;
    std::int32_t TimeLeft = 0;
    std::int32_t VotingLettersIndexCurrent = 0;

    // The view: the lists or labels changed (repaint), one cell to repaint.
    std::function<void()> changed;
    std::function<void(int row, int column)> invalidateCell;

private:
    QString rowText(const QString &id, bool last, bool first, bool studentID, int form);
    QString formZero(const QString &id);
    bool registered(const QString &remote) const;
    void recordPress(const QString &letter, const QString &remote, std::int32_t now);
    void clearDialogue(const QString &remote, std::int32_t now);
    void completion();
    void notifyChanged();
    std::int32_t now() const;

    Services m_services;
    std::vector<RollCallRow> m_display;
    std::vector<RollCallRow> m_next;
};

// A student's name as the course's "CLASSREGISTRATION" asks for it in roll call's labels:
// 0 "Given, Family, ID", 1 "Given, Family", anything else the ID ("_" kept in the names).
QString studentNamePreference(int form, const QString &studentID, const QString &family, const QString &given);

// Where the command bar goes while roll call shows: the bar's top-left corner strictly inside
// the window moves it up to the window's top less twice its height. nullopt: not moved.
std::optional<int> commandBarTopOutOfTheWay(int windowLeft, int windowTop, int windowWidth, int windowHeight,
                                            int barLeft, int barTop, int barHeight);

} // namespace registration
