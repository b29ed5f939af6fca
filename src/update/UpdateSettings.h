#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>

namespace qv::UpdateSettings
{

// Where updates come from. Each address is a Preferences value whose default
// is the maker's own address; a mirror (or a test server) is set there.
//   UpdateVersionListURL  the version property list
//   UpdateProductPageURL  the page opened when an update cannot be installed
//   UpdateCACertificates  a PEM file of certificate authorities trusted for
//                         these addresses besides the system's (a mirror
//                         with a private CA); never a way around
//                         verification
QString VersionListURL();
QString DefaultProductPageURL();
QList<QSslCertificate> ExtraCaCertificates();

// The Ed25519 public key (32 raw bytes) that signs update downloads: the
// maker's, built into the program.
QByteArray PublicKey();

// Replaces the key for the life of the object (tests sign with a key pair of
// their own). Only code can do this: no setting, file or environment
// variable changes the key.
class ScopedPublicKey
{
public:
    explicit ScopedPublicKey(const QByteArray& rawKey);
    ~ScopedPublicKey();
    ScopedPublicKey(const ScopedPublicKey&) = delete;
    ScopedPublicKey& operator=(const ScopedPublicKey&) = delete;

private:
    QByteArray saved_;
};

} // namespace qv::UpdateSettings
