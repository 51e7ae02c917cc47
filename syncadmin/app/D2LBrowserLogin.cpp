#include "syncadmin/app/D2LBrowserLogin.h"

namespace pontivoadmin {

namespace {

class Unavailable : public D2LBrowserLogin
{
public:
    bool start(const Server &, Callback, QString *error) override
    {
        if (error)
            *error = QStringLiteral("The Desire2Learn browser login is not available yet.");
        return false;
    }
    QString getRoles(const QString &, const QString &) override { return {}; }
};

} // namespace

std::unique_ptr<D2LBrowserLogin> unavailableD2LLogin() { return std::make_unique<Unavailable>(); }

} // namespace pontivoadmin
