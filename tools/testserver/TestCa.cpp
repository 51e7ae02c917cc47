#include "tools/testserver/TestCa.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace testserver {

namespace {

void check(bool ok, const char *what)
{
    if (!ok)
        throw std::runtime_error(std::string("test CA: ") + what);
}

EVP_PKEY *newKey()
{
    EVP_PKEY *key = EVP_EC_gen("P-256");
    check(key != nullptr, "key generation");
    return key;
}

void randomSerial(X509 *cert)
{
    BIGNUM *bn = BN_new();
    check(BN_rand(bn, 64, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1, "serial");
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert));
    BN_free(bn);
}

void addExtension(X509 *cert, X509 *issuer, int nid, const QByteArray &value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.constData());
    check(ext != nullptr, "extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

X509 *newCertificate(EVP_PKEY *key, const QString &commonName)
{
    X509 *cert = X509_new();
    X509_set_version(cert, 2);
    randomSerial(cert);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME *name = X509_get_subject_name(cert);
    const QByteArray cn = commonName.toUtf8();
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char *>(cn.constData()), -1, -1, 0);
    return cert;
}

QByteArray toPem(X509 *cert)
{
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char *data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    QByteArray out(data, n);
    BIO_free(bio);
    return out;
}

QByteArray toPem(EVP_PKEY *key)
{
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char *data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    QByteArray out(data, n);
    BIO_free(bio);
    return out;
}

} // namespace

struct TestCa::Impl
{
    EVP_PKEY *key = nullptr;
    X509 *cert = nullptr;
    ~Impl()
    {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
};

TestCa::TestCa(const QString &commonName) : m_impl(std::make_unique<Impl>())
{
    m_impl->key = newKey();
    m_impl->cert = newCertificate(m_impl->key, commonName);
    X509_set_issuer_name(m_impl->cert, X509_get_subject_name(m_impl->cert));
    addExtension(m_impl->cert, m_impl->cert, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(m_impl->cert, m_impl->cert, NID_key_usage, "critical,keyCertSign,cRLSign");
    addExtension(m_impl->cert, m_impl->cert, NID_subject_key_identifier, "hash");
    check(X509_sign(m_impl->cert, m_impl->key, EVP_sha256()) > 0, "CA signature");
}

TestCa::~TestCa() = default;

QByteArray TestCa::certificatePem() const
{
    return toPem(m_impl->cert);
}

QString TestCa::writeCertificate(const QString &folder) const
{
    const QString path = QDir(folder).filePath(QStringLiteral("test-ca.pem"));
    QFile file(path);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "writing the CA file");
    file.write(certificatePem());
    return path;
}

IssuedCertificate TestCa::issueServerCertificate(const QStringList &dnsNames, const QStringList &ipAddresses) const
{
    EVP_PKEY *key = newKey();
    X509 *cert = newCertificate(key, dnsNames.value(0, QStringLiteral("localhost")));
    X509_set_issuer_name(cert, X509_get_subject_name(m_impl->cert));
    QStringList alt;
    for (const QString &n : dnsNames)
        alt << QStringLiteral("DNS:") + n;
    for (const QString &ip : ipAddresses)
        alt << QStringLiteral("IP:") + ip;
    addExtension(cert, m_impl->cert, NID_basic_constraints, "critical,CA:FALSE");
    addExtension(cert, m_impl->cert, NID_key_usage, "critical,digitalSignature,keyEncipherment");
    addExtension(cert, m_impl->cert, NID_ext_key_usage, "serverAuth");
    addExtension(cert, m_impl->cert, NID_authority_key_identifier, "keyid:always");
    if (!alt.isEmpty())
        addExtension(cert, m_impl->cert, NID_subject_alt_name, alt.join(u',').toUtf8());
    check(X509_sign(cert, m_impl->key, EVP_sha256()) > 0, "server signature");
    IssuedCertificate issued{toPem(cert), toPem(key)};
    X509_free(cert);
    EVP_PKEY_free(key);
    return issued;
}

const SharedTestCa &sharedTestCa()
{
    static TestCa ca;
    static QTemporaryDir dir;
    static const SharedTestCa shared{ca, ca.writeCertificate(dir.path())};
    return shared;
}

} // namespace testserver
