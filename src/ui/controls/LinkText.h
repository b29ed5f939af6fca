#pragma once

#include <QColor>
#include <QLabel>
#include <QUrl>

namespace qv
{

// A label that behaves as a web link: blue underlined text, the pointing
// hand and a lighter colour under the pointer, a darker one while pressed;
// a release over the label opens its address with DesktopOpener, which
// opens only http and https addresses. With an empty address the
// label is plain black text that ignores the mouse.
class LinkText : public QLabel
{
    Q_OBJECT
public:
    explicit LinkText(QWidget* parent = nullptr);

    QString sURL() const { return msURL; }
    void SetsURL(const QString& url);

    // The colour the text is drawn in now.
    QColor TextColor() const;

signals:
    // Emitted once, when the label is first shown; the owner may set the
    // address then.
    void Open();

protected:
    void showEvent(QShowEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setLook(uint32_t rgb, bool underline);
    void setColor(uint32_t rgb);

    QString msURL;
    bool opened_ = false;
    bool pressed_ = false;
};

} // namespace qv
