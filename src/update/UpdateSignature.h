#pragma once

#include <QByteArray>
#include <QString>

namespace qv
{

// Checks a downloaded update against what the version list says of it: the
// SHA-256 of the file (hex) and an Ed25519 signature (Base64) over those 32
// digest bytes, made with the maker's key (UpdateSettings::PublicKey). An
// update is installed only when both hold.
class UpdateSignature
{
public:
    // True when the file's digest equals sha256Hex and the signature over
    // it verifies; otherwise false with why set (for the log, not the user).
    static bool VerifyFile(const QString& file, const QString& sha256Hex, const QString& signatureBase64, QString* why);
    // The same for bytes in memory.
    static bool VerifyData(
        const QByteArray& data, const QString& sha256Hex, const QString& signatureBase64, QString* why);
    // True when signature is a valid Ed25519 signature of message.
    static bool VerifyEd25519(const QByteArray& publicKey, const QByteArray& message, const QByteArray& signature);

private:
    static bool verifyDigest(
        const QByteArray& digest, const QString& sha256Hex, const QString& signatureBase64, QString* why);
};

} // namespace qv
