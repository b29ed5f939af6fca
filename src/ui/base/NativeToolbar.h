#pragma once

#include "ui/base/ToolButton.h"

#include <QToolBar>
#include <vector>

namespace qv
{

// Base of the windows' toolbars: buttons with names, styles, captions and
// icons, shown with their captions under the icons, and one Action signal
// carrying the clicked button, which the owning window passes to its
// ToolbarHandleClick. Everything else (which toggle is pushed, hiding the
// toolbar) is the window's.
class NativeToolbar : public QToolBar
{
    Q_OBJECT
public:
    explicit NativeToolbar(const QString& name, QWidget* parent = nullptr);

    int Count() const { return static_cast<int>(items_.size()); }
    // The button at index (in the order added), or nullptr.
    ToolButton* Item(int index) const;
    // The first button of that name (letter case ignored), or nullptr.
    ToolButton* ItemNamed(const QString& name) const;

signals:
    void Action(ToolButton* item);

protected:
    // Adds a button; the icon is the resource picture of that file name (the
    // double-size picture largeFile beside it where given); a missing file
    // gives no icon.
    ToolButton* AddButton(const QString& name, int style, const QString& caption, const QString& iconFile,
        const QString& largeFile = QString(), bool pushed = false);

private:
    std::vector<ToolButton*> items_;
};

} // namespace qv
