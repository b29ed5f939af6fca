/*
 * Reads the update addresses and the extra CA certificates from Preferences. Holds the signing key
 * in one static buffer, which ScopedPublicKey replaces for its own lifetime and then restores.
 */
#include "update/UpdateSettings.h"

#include "framework/net/TlsConfiguration.h"
#include "settings/Preferences.h"

#include <QFile>

namespace qv::UpdateSettings
{

namespace
{
// The maker's update-signing key (Ed25519, raw public key).
constexpr unsigned char kMakerKey[32] = { 0x00, 0xa7, 0x26, 0xe4, 0x43, 0x26, 0xb8, 0xaa, 0xad, 0x7e, 0x13, 0xf0, 0x0d,
    0xb6, 0x14, 0x04, 0x60, 0x8b, 0xc3, 0x6d, 0x00, 0x9c, 0xe0, 0x0f, 0xd0, 0xbc, 0x9b, 0x27, 0xc3, 0x66, 0x6f, 0x79 };

QByteArray& keyInUse()
{
    // Filled from the built-in table on first use. PublicKey returns a copy of this object, and
    // ScopedPublicKey writes into it.
    static QByteArray key(reinterpret_cast<const char*>(kMakerKey), sizeof kMakerKey);
    return key;
}
} // namespace

QString VersionListURL() { return Preferences::UpdateVersionListURL(); }

QString DefaultProductPageURL() { return Preferences::UpdateProductPageURL(); }

QList<QSslCertificate> ExtraCaCertificates() { return PrivateCaCertificates(Preferences::UpdateCACertificates()); }

QByteArray PublicKey() { return keyInUse(); }

// The current key is copied before it is replaced, so nested scopes restore correctly when
// destroyed in reverse order of creation.
ScopedPublicKey::ScopedPublicKey(const QByteArray& rawKey)
    : saved_(keyInUse())
{
    keyInUse() = rawKey;
}

ScopedPublicKey::~ScopedPublicKey() { keyInUse() = saved_; }

} // namespace qv::UpdateSettings
