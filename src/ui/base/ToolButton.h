#pragma once

#include "util/gui/ResourcePictures.h"

#include <QAction>

namespace qv
{

// One button of a window's toolbar: its name (what the window's click
// handler dispatches on), style, caption, help tag, icon and pushed state.
// Style 0 is a plain push button, 2 a toggle button of a group of which the
// window keeps one pushed, 6 the toolbar's one flexible space. Owned by its
// toolbar.
class ToolButton : public QAction
{
    Q_OBJECT
public:
    enum Style { PushButton = 0, ToggleButton = 2, FlexibleSpace = 6 };

    ToolButton(const QString& name, int style, const QString& caption, QObject* parent);

    QString Name() const { return objectName(); }
    int ButtonStyle() const { return style_; }
    QString Caption() const { return text(); }
    bool Pushed() const { return isChecked(); }
    void SetPushed(bool pushed) { setChecked(pushed); }
    QString HelpTag() const { return helpTag_; }
    void SetHelpTag(const QString& tag)
    {
        helpTag_ = tag;
        setToolTip(tag);
    }
    // Sets the icon from the normal picture and, when there is one, the
    // double-size picture that screens of more than one pixel per point use.
    // A missing normal picture leaves the button without an icon.
    void SetIcon(const Picture& normal, const Picture& large = Picture());

private:
    int style_;
    QString helpTag_;
};

} // namespace qv
