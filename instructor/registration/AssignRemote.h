#pragma once
// The remote assignment ("Loan Davider") window's decisions without widgets: the student and
// period lists, the remote ID field's key rule, where the window goes beside the command bar,
// and Save's checks, questions, registration or loan.
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace registration {

class AssignRemoteModel
{
public:
    struct Services
    {
        // The course roster, in roster order.
        std::function<int()> studentCount;
        std::function<QString(int position)> studentID;
        std::function<QString(const QString &id)> familyName;
        std::function<QString(const QString &id)> givenName;
        // Term registrations (in memory) and this session's loans.
        std::function<QString(const QString &remote)> studentForRemote; // term, else the loan
        std::function<QString(const QString &student)> remoteForStudent; // term only
        std::function<void(const QString &remote, const QString &student)> updateRemote; // "" removes
        std::function<QString(const QString &remote)> lentTo;
        std::function<void(const QString &remote, const QString &student)> lend; // "" ends the loan
        std::function<QString(const QString &key, const QString &defaultValue)> setting;
        // "OK" message titled "Vottle" over the window, with an explanation ("" none).
        std::function<void(const QString &message, const QString &explanation)> showMessage;
        // A "Yes"/"No" question titled "Vottle" over the window; true for "Yes".
        std::function<bool(const QString &question)> ask;
        // False (after saying so) when "RemoteID.csv" cannot be written.
        std::function<bool()> checkRemotesFile;
        // Writes the registration table; false (after saying so) when it failed.
        std::function<bool()> saveRemotes;
    };

    struct StudentRow
    {
        QString text; // "ID (Family, Given)" or the bare ID
        QString id;   // the row's student, as the roster has it
    };

    enum class Focus { Unchanged, Student, RemoteID };
    struct SaveResult
    {
        bool saved = false;           // recorded and written: the window closes
        Focus focus = Focus::Unchanged; // where the keyboard goes after a refusal
    };

    AssignRemoteModel(Services services, bool fromWelcome);

    bool fromWelcome() const { return m_fromWelcome; }
    // The period rows: the term always, the loan from the command bar only.
    QStringList periods() const;
    // The roster sorted by family name, given name and ID.
    std::vector<StudentRow> students() const;
    // True when a key typed into the remote ID field is swallowed (anything but control keys
    // and hexadecimal digits; the help key goes through).
    static bool swallowsRemoteKey(const QString &key);

    // Save: student (nullopt: no row chosen), the remote ID as typed, the chosen period's text.
    SaveResult save(const std::optional<StudentRow> &student, const QString &remoteText, const QString &period);

private:
    Services m_services;
    bool m_fromWelcome;
};

// The window's top-left beside the command bar: below it, or above it when below would leave
// the screen. availableWidth0: the main screen's available width; availableHeights: each
// screen's available height.
struct AssignPlacement
{
    int left = 0;
    int top = 0;
};
AssignPlacement placeBesideCommandBar(int barLeft, int barTop, int barHeight, int windowHeight, int availableWidth0,
                                      const std::vector<int> &availableHeights);

} // namespace registration
