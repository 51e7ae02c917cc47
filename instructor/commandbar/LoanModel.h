#pragma once
// The "Loan Davider" dialog's save without widgets: a remote bound to a roster student for the
// term or lent for this class session. It shares the remote-assignment window's services (the
// roster, the registration and loan tables, the messages) and differs in its checks and texts:
// the Save button needs a period and asks Yes/No; Return saves for the term when no period is
// chosen and asks OK/Cancel.
#include "instructor/registration/AssignRemote.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace commandbar {

class LoanModel
{
public:
    struct Services {
        registration::AssignRemoteModel::Services tables; // ask: the Save button's Yes/No
        // Return's question: true for "OK", false for "Cancel".
        std::function<bool(const QString &question)> confirm;
        // Whether a class session is open (loans are kept in it; none is made here).
        std::function<bool()> haveSession;
    };
    enum class Path { SaveButton, Return };

    explicit LoanModel(Services services) : m_services(std::move(services)) {}

    static QStringList periods();
    // The roster sorted by "Given, Family, ID" (the bare ID when both names are empty).
    std::vector<registration::AssignRemoteModel::StudentRow> students() const;
    // One save; true when recorded and written (the dialog closes). period: the chosen row's
    // text, empty when none is chosen.
    bool save(Path path, const std::optional<QString> &student, const QString &remoteText, const QString &period);

private:
    Services m_services;
};

} // namespace commandbar
