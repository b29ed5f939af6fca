#include "framework/net/TlsConfiguration.h"

#include "framework/BackgroundWork.h"

#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QSslSocket>

namespace qv
{

namespace
{

// Reading the system's CA store parses every certificate file in it (tens of
// milliseconds, far more under a debugger or sanitizer), so it is read once
// per run, when a connection first needs it.
const QList<QSslCertificate>& SystemCaCertificates()
{
    static const QList<QSslCertificate> certificates = QSslConfiguration::systemCaCertificates();
    return certificates;
}

// Tells the user-interface thread that the worker has loaded the TLS
// library and the CA store.
class TlsWarmup : public QObject
{
    Q_OBJECT
public:
    QMutex mutex;
    bool started = false; // guarded by mutex
    bool ready = false; // guarded by mutex

signals:
    void Ready();
};

// Made by the first call, on the user-interface thread; kept for the run.
TlsWarmup& Warmup()
{
    static TlsWarmup* warmup = new TlsWarmup;
    return *warmup;
}

} // namespace

void PrepareTlsInBackground()
{
    TlsWarmup& warmup = Warmup();
    {
        const QMutexLocker lock(&warmup.mutex);
        if (warmup.started)
            return;
        warmup.started = true;
    }
    BackgroundWork::Start([&warmup] {
        // Each of these is safe to call from any thread; what they load is
        // kept for the whole run.
        QSslSocket::supportsSsl();
        QSslConfiguration::defaultConfiguration();
        SystemCaCertificates();
        const QMutexLocker lock(&warmup.mutex);
        warmup.ready = true;
        emit warmup.Ready();
    });
}

bool TlsReady()
{
    TlsWarmup& warmup = Warmup();
    const QMutexLocker lock(&warmup.mutex);
    return warmup.ready;
}

void WhenTlsReady(QObject* context, std::function<void()> then)
{
    PrepareTlsInBackground();
    TlsWarmup& warmup = Warmup();
    {
        // Connected under the lock the worker signals under: the signal
        // cannot fall between the test and the connection.
        const QMutexLocker lock(&warmup.mutex);
        if (!warmup.ready) {
            QObject::connect(&warmup, &TlsWarmup::Ready, context, std::move(then),
                static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
            return;
        }
    }
    then();
}

QSslConfiguration VerifiedTlsConfiguration(const QList<QSslCertificate>& extraCaCertificates)
{
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setProtocol(QSsl::TlsV1_2OrLater);
    conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // The default configuration loads the system's CAs on demand, and adding
    // certificates to it switches that off: the system's are listed first.
    if (!extraCaCertificates.isEmpty())
        conf.setCaCertificates(SystemCaCertificates() + extraCaCertificates);
    return conf;
}

QList<QSslCertificate> PrivateCaCertificates(const QString& pemPath)
{
    if (pemPath.isEmpty())
        return {};
    return QSslCertificate::fromPath(pemPath, QSsl::Pem);
}

} // namespace qv

#include "TlsConfiguration.moc"
