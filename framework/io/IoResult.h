// Results of file operations: success, or an error with the system's error code and a
// message that names the operation and the path. File operations report failures through
// these values; they never throw. Writes of whole files are [[nodiscard]]: a caller that
// writes data must look at the outcome.
#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace fw {

class IoStatus
{
public:
    IoStatus() = default; // success

    static IoStatus success() { return {}; }
    // code: an errno value when the system gave one, else -1.
    static IoStatus failure(int code, QString message)
    {
        IoStatus s;
        s.m_ok = false;
        s.m_code = code;
        s.m_message = std::move(message);
        return s;
    }
    // "<what> <path>: <strerror(code)>".
    static IoStatus fromErrno(int code, const QString &what, const QString &path);

    bool ok() const { return m_ok; }
    explicit operator bool() const { return m_ok; }
    int code() const { return m_code; }
    const QString &message() const { return m_message; }

private:
    bool m_ok = true;
    int m_code = 0;
    QString m_message;
};

// A value, or the status that says why there is none.
template <typename T>
class [[nodiscard]] IoResult
{
public:
    IoResult(T value) : m_value(std::move(value)) {}
    IoResult(IoStatus failure) : m_status(std::move(failure))
    {
        if (m_status.ok()) // a failure without a reason is still a failure
            m_status = IoStatus::failure(-1, QStringLiteral("no value"));
    }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    const T &value() const & { return *m_value; }
    T &value() & { return *m_value; }
    T *operator->() { return &*m_value; }
    const T *operator->() const { return &*m_value; }
    T &&value() && { return std::move(*m_value); }
    T valueOr(T fallback) const { return m_value ? *m_value : std::move(fallback); }
    const IoStatus &status() const { return m_status; }
    const QString &errorMessage() const { return m_status.message(); }

private:
    std::optional<T> m_value;
    IoStatus m_status;
};

} // namespace fw
