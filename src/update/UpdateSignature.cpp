/*
 * Verifies update downloads with OpenSSL. VerifyDigest compares the listed SHA-256 with the
 * received digest, rebuilds the signed text with SignedMessage, and checks it with VerifyEd25519
 * under the key from UpdateSettings. Each failure writes a readable reason through why when a
 * pointer is given.
 */
#include "update/UpdateSignature.h"

#include "update/UpdateSettings.h"

#include <algorithm>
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
    // Ed25519 raw keys are 32 bytes and signatures 64, so any other size fails before OpenSSL is
    // called.
    if (publicKey.size() != 32 || signature.size() != 64)
        return false;
    // unique_ptr with the OpenSSL free functions releases the key and the context on every return
    // path.
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
            reinterpret_cast<const unsigned char*>(publicKey.constData()), size_t(publicKey.size())),
        &EVP_PKEY_free);
    if (!key)
        return false;
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Ed25519 takes no separate digest, hence the null digest type, and the whole message is
    // verified in one EVP_DigestVerify call.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
               size_t(signature.size()), reinterpret_cast<const unsigned char*>(message.constData()),
               size_t(message.size()))
        == 1;
}

QByteArray UpdateSignature::SignedMessage(const QString& product, const QString& version, const QByteArray& digest)
{
    const auto oneLine = [](const QString& text) {
        // A control character such as LF could let a field add lines to the message, so values
        // holding one are refused, as are empty ones, and the result is empty.
        return !text.isEmpty()
            && std::none_of(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
    };
    if (!oneLine(product) || !oneLine(version) || digest.size() != 32)
        return {};
    return "Quillvane update\nproduct: " + product.toUtf8() + "\nversion: " + version.toUtf8()
        + "\nsha256: " + digest.toHex() + "\n";
}

bool UpdateSignature::VerifyDigest(const QByteArray& digest, const QString& version, const QString& sha256Hex,
    const QString& signatureBase64, QString* why)
{
    if (sha256Hex.trimmed().isEmpty() || signatureBase64.trimmed().isEmpty()) {
        setWhy(why, QStringLiteral("The version list gives no checksum or signature for the download."));
        return false;
    }
    const QByteArray listed = QByteArray::fromHex(sha256Hex.trimmed().toLatin1());
    // The decoded listed digest must be exactly 32 bytes and equal the received digest byte for
    // byte.
    if (listed.size() != 32 || listed != digest) {
        setWhy(why, QStringLiteral("The download's SHA-256 differs from the version list's."));
        return false;
    }
    const QByteArray message = SignedMessage(kProduct(), version, digest);
    const auto signature
        = QByteArray::fromBase64Encoding(signatureBase64.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (message.isEmpty() || !signature || !VerifyEd25519(UpdateSettings::PublicKey(), message, *signature)) {
        setWhy(why,
            QStringLiteral("The download's signature does not verify for ") + kProduct() + QLatin1Char(' ') + version
                + QLatin1Char('.'));
        return false;
    }
    return true;
}

} // namespace qv
