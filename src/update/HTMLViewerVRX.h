#pragma once

#include <QTextBrowser>
#include <QUrl>
#include <QVariant>

namespace qv
{

// The viewer of release notes that come from a web server. It shows an HTML
// text as it is given and loads nothing else: no picture, style sheet or
// page from the network or from the disk (every resource the text names
// stays empty), and it runs no script. The text never goes through a file.
// A click on an http or https link opens it in the browser (through the
// update services); other links do nothing.
class HTMLViewerVRX : public QTextBrowser
{
    Q_OBJECT
public:
    explicit HTMLViewerVRX(QWidget* parent = nullptr);

    // An HTML viewer can be shown on this system.
    bool IsAvailable() const { return true; }
    // Shows html, replacing what the viewer showed.
    void LoadTemporaryPageVRX(const QString& html);

    // Resources the shown text asked for and did not get (for tests).
    int RefusedResources() const { return refused_; }

    QVariant loadResource(int type, const QUrl& name) override;

private:
    int refused_ = 0;
};

} // namespace qv
