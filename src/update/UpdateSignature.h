#pragma once

#include <QByteArray>
#include <QString>

namespace qv
{

// Checks a downloaded update against what the version list says of it: the
// SHA-256 of the file (hex) and an Ed25519 signature (Base64), made with the
// maker's key (UpdateSettings::PublicKey), over one message that names the
// product, the version and the digest together (SignedMessage). A signature
// therefore vouches for a file only as that version of this product: a list
// cannot offer an old signed archive as a newer version. An update is
// installed only when the digest and the signature hold.
//
// The message is plain text, four lines, each ending in one LF:
//   Quillvane update
//   product: Quillvane
//   version: <the list's productVersion, in lower case>
//   sha256: <the file's SHA-256, 64 lower-case hex digits>
// The maker signs it with OpenSSL 3 (the private key in maker.pem):
//   sha=$(sha256sum quillvane-2.1.zip | cut -d' ' -f1)
//   printf 'Quillvane update\nproduct: Quillvane\nversion: %s\nsha256: %s\n' 2.1 "$sha" > message
//   openssl pkeyutl -sign -rawin -inkey maker.pem -in message | base64 -w0
// and puts the Base64 text into the version list as the download's
// productDownloadSignature (its SHA-256 as productDownloadSHA256).
class UpdateSignature
{
public:
    static QString kProduct() { return QStringLiteral("Quillvane"); }

    // The signed message for that product, version and digest (32 bytes);
    // empty when the version is empty or holds a control character.
    static QByteArray SignedMessage(const QString& product, const QString& version, const QByteArray& digest);

    // True when digest (the SHA-256 of the received file) equals sha256Hex
    // and signatureBase64 verifies over the message for this product,
    // version and digest; otherwise false with why set.
    static bool VerifyDigest(const QByteArray& digest, const QString& version, const QString& sha256Hex,
        const QString& signatureBase64, QString* why);
    // True when signature is a valid Ed25519 signature of message.
    static bool VerifyEd25519(const QByteArray& publicKey, const QByteArray& message, const QByteArray& signature);
};

} // namespace qv
