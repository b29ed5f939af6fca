#pragma once

// Helpers of the update tests: files served by the test HTTP server, a
// version list for them, and an Ed25519 key pair of the tests' own.

#include "support/TestSupport.h"
#include "update/UpdateSignature.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QUuid>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace qv::test::update
{

// A folder of its own below the server's canned files; its https address.
struct Served {
    Served()
        : name(QStringLiteral("update-") + QUuid::createUuid().toString(QUuid::Id128))
    {
        QDir().mkpath(Folder());
    }
    QString Folder() const { return FixtureValue("http", "canned_dir") + "/" + name; }
    QString Url(const QString& file) const
    {
        return FixtureValue("http", "tls_base_url") + "/files/" + name + "/" + file;
    }
    // Serves data under file; headers (status line first) when given.
    QString Put(const QString& file, const QByteArray& data, const QByteArray& headers = QByteArray()) const
    {
        WriteAll(Folder() + "/" + file, data);
        if (!headers.isEmpty())
            WriteAll(Folder() + "/" + file + ".headers", headers);
        return Url(file);
    }
    QString name;
};

// An Ed25519 key pair made for one test.
class TestKey
{
public:
    TestKey()
    {
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(ctx);
        EVP_PKEY_keygen(ctx, &key_);
        EVP_PKEY_CTX_free(ctx);
    }
    ~TestKey() { EVP_PKEY_free(key_); }
    TestKey(const TestKey&) = delete;
    TestKey& operator=(const TestKey&) = delete;

    QByteArray PublicKey() const
    {
        QByteArray raw(32, '\0');
        size_t length = 32;
        EVP_PKEY_get_raw_public_key(key_, reinterpret_cast<unsigned char*>(raw.data()), &length);
        return raw;
    }
    QByteArray Sign(const QByteArray& message) const
    {
        QByteArray signature(64, '\0');
        size_t length = 64;
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key_);
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(signature.data()), &length,
            reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size()));
        EVP_MD_CTX_free(ctx);
        return signature;
    }
    // The SHA-256 (hex) of data, and the signature (Base64) of data as that
    // version of the product.
    QString Sha256(const QByteArray& data) const
    {
        return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
    }
    QString SignatureOf(const QByteArray& data, const QString& version, const QString& product = "Quillvane") const
    {
        return QString::fromLatin1(Sign(UpdateSignature::SignedMessage(product, version,
                                            QCryptographicHash::hash(data, QCryptographicHash::Sha256)))
                                       .toBase64());
    }
    // The private key as PEM (PKCS #8), as the maker's openssl reads it.
    QByteArray PrivateKeyPem() const
    {
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PrivateKey(bio, key_, nullptr, nullptr, 0, nullptr, nullptr);
        char* data = nullptr;
        const long length = BIO_get_mem_data(bio, &data);
        const QByteArray pem(data, int(length));
        BIO_free(bio);
        return pem;
    }

private:
    EVP_PKEY* key_ = nullptr;
};

// A version property list.
inline QByteArray VersionList(const QString& version, const QStringList& urls = {}, const QStringList& sha256 = {},
    const QStringList& signatures = {}, const QString& notes = "Fixes & more", const QStringList& sizes = {})
{
    QByteArray page = "\xEF\xBB\xBF\n<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
                      "<key>productName</key><string>Quillvane</string>\n<key>productVersion</key><string>"
        + version.toUtf8() + "</string>\n<key>productReleaseNotes</key><string>" + notes.toHtmlEscaped().toUtf8()
        + "</string>\n<key>productPageURL</key><string>https://example.test/product</string>\n";
    const auto array = [&](const char* key, const QStringList& values) {
        if (values.isEmpty())
            return;
        page += QByteArray("<key>") + key + "</key><array>";
        for (const QString& v : values)
            page += "<string>" + v.toHtmlEscaped().toUtf8() + "</string>";
        page += "</array>\n";
    };
    array("productDownloadURL", urls);
    array("productDownloadSHA256", sha256);
    array("productDownloadSignature", signatures);
    array("productDownloadSize", sizes);
    page += "</dict></plist>\n";
    return page;
}

} // namespace qv::test::update
