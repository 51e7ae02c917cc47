// A throw-away certificate authority for tests, made in memory when constructed (OpenSSL):
// an EC P-256 key and a self-signed CA certificate valid from an hour ago to a day from now.
// It issues server certificates for loopback names, so that a client that trusts only this
// CA's file can talk TLS to a test server with verification on.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace testserver {

struct IssuedCertificate
{
    QByteArray certificatePem;
    QByteArray privateKeyPem;
};

class TestCa
{
public:
    explicit TestCa(const QString &commonName = QStringLiteral("Throw-away Test CA"));
    ~TestCa();
    TestCa(const TestCa &) = delete;
    TestCa &operator=(const TestCa &) = delete;

    QByteArray certificatePem() const;
    // Writes the CA certificate (PEM) into the folder and returns the file's path.
    QString writeCertificate(const QString &folder) const;
    // A server certificate for the names (DNS) and addresses (IP) given.
    IssuedCertificate issueServerCertificate(const QStringList &dnsNames = {QStringLiteral("localhost")},
                                             const QStringList &ipAddresses = {QStringLiteral("127.0.0.1")}) const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

// One CA for a whole test program, its certificate written once to a temporary file: what
// a client is given with setCaFile().
struct SharedTestCa
{
    const TestCa &ca;
    QString caFile;
};
const SharedTestCa &sharedTestCa();

} // namespace testserver
