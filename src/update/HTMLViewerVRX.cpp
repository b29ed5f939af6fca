#include "update/HTMLViewerVRX.h"

#include "util/gui/DesktopOpener.h"

#include <QImage>
#include <QTextDocument>

namespace qv
{

HTMLViewerVRX::HTMLViewerVRX(QWidget* parent)
    : QTextBrowser(parent)
{
    setReadOnly(true);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setSearchPaths({});
    // The opener opens web pages only, never a file a link names.
    connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl& url) { DesktopOpener::Open(url); });
}

void HTMLViewerVRX::LoadTemporaryPageVRX(const QString& html)
{
    // Shown from memory: a page written to a file and loaded from there
    // could have its pictures and style sheets read from beside it.
    document()->clear();
    setHtml(html);
}

QVariant HTMLViewerVRX::loadResource(int type, const QUrl&)
{
    // Always an answer, never none: for none the document reads a local file
    // of that name itself, and for a picture that does not load it tries the
    // name as a file. A picture gets one transparent pixel.
    ++refused_;
    if (type == QTextDocument::ImageResource) {
        QImage blank(1, 1, QImage::Format_ARGB32);
        blank.fill(Qt::transparent);
        return blank;
    }
    return QVariant(QByteArray());
}

} // namespace qv
