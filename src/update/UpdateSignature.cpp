#include "update/UpdateSignature.h"

#include "update/UpdateSettings.h"

#include <QCryptographicHash>
#include <QFile>
#include <memory>
#include <openssl/evp.h>

namespace qv
{

namespace
{
void setWhy(QString* why, const QString& text)
{
    if (why)
        *why = text;
}
} // namespace

bool UpdateSignature::VerifyEd25519(const QByteArray& publicKey, const QByteArray& message, const QByteArray& signature)
{
    if (publicKey.size() != 32 || signature.size() != 64)
        return false;
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
            reinterpret_cast<const unsigned char*>(publicKey.constData()), size_t(publicKey.size())),
        &EVP_PKEY_free);
    if (!key)
        return false;
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
               size_t(signature.size()), reinterpret_cast<const unsigned char*>(message.constData()),
               size_t(message.size()))
        == 1;
}

bool UpdateSignature::verifyDigest(
    const QByteArray& digest, const QString& sha256Hex, const QString& signatureBase64, QString* why)
{
    if (sha256Hex.trimmed().isEmpty() || signatureBase64.trimmed().isEmpty()) {
        setWhy(why, QStringLiteral("The version list gives no checksum or signature for the download."));
        return false;
    }
    const QByteArray listed = QByteArray::fromHex(sha256Hex.trimmed().toLatin1());
    if (listed.size() != 32 || listed != digest) {
        setWhy(why, QStringLiteral("The download's SHA-256 differs from the version list's."));
        return false;
    }
    const auto signature
        = QByteArray::fromBase64Encoding(signatureBase64.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!signature || !VerifyEd25519(UpdateSettings::PublicKey(), digest, *signature)) {
        setWhy(why, QStringLiteral("The download's signature does not verify."));
        return false;
    }
    return true;
}

bool UpdateSignature::VerifyFile(
    const QString& file, const QString& sha256Hex, const QString& signatureBase64, QString* why)
{
    QFile f(file);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!f.open(QIODevice::ReadOnly) || !hash.addData(&f)) {
        setWhy(why, QStringLiteral("The download could not be read."));
        return false;
    }
    return verifyDigest(hash.result(), sha256Hex, signatureBase64, why);
}

bool UpdateSignature::VerifyData(
    const QByteArray& data, const QString& sha256Hex, const QString& signatureBase64, QString* why)
{
    return verifyDigest(QCryptographicHash::hash(data, QCryptographicHash::Sha256), sha256Hex, signatureBase64, why);
}

} // namespace qv
