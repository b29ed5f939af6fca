/*
 * Builds the toolbars on QToolBar. Each ToolButton is added to the bar as its action; for a
 * flexible space, an expanding blank widget takes its place in the bar instead. Either way the
 * button goes into items_, so Item and Count number spaces too. The bar's actionTriggered is
 * passed on as Action.
 */
#include "ui/base/NativeToolbar.h"

#include <QSizePolicy>
#include <QWidgetAction>

namespace qv
{

namespace
{

Picture resourcePicture(const QString& file)
{
    if (file.isEmpty())
        return Picture();
    // Linear search by exact file name over the resource pictures; an empty name or no match gives
    // an empty Picture, and so no icon.
    for (int i = 0; i < ResourcePictures::Count(); ++i)
        if (ResourcePictures::FileName(i) == file)
            return ResourcePictures::ByIndex(i);
    return Picture();
}

} // namespace

NativeToolbar::NativeToolbar(const QString& name, QWidget* parent)
    : QToolBar(parent)
{
    setObjectName(name);
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIconSize(QSize(32, 32));
    // A spacer's QWidgetAction is not a ToolButton, so this cast filters it out and only real
    // buttons emit Action.
    connect(this, &QToolBar::actionTriggered, this, [this](QAction* a) {
        if (auto* b = qobject_cast<ToolButton*>(a))
            emit Action(b);
    });
}

ToolButton* NativeToolbar::Item(int index) const
{
    // A negative index or one at or past Count gives nullptr rather than reading outside items_.
    return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)] : nullptr;
}

ToolButton* NativeToolbar::ItemNamed(const QString& name) const
{
    for (ToolButton* b : items_)
        if (b->Name().compare(name, Qt::CaseInsensitive) == 0)
            return b;
    return nullptr;
}

ToolButton* NativeToolbar::AddButton(
    const QString& name, int style, const QString& caption, const QString& iconFile, const QString& largeFile, bool pushed)
{
    auto* b = new ToolButton(name, style, caption, this);
    if (pushed)
        b->SetPushed(true);
    b->SetHelpTag(QString());
    if (style == ToolButton::FlexibleSpace) {
        // A space that takes up what the other buttons leave: it carries no
        // picture and does nothing.
        auto* spacer = new QWidget(this);
        spacer->setObjectName(name);
        spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto* holder = new QWidgetAction(this);
        holder->setDefaultWidget(spacer);
        addAction(holder);
    } else {
        b->SetIcon(resourcePicture(iconFile), resourcePicture(largeFile));
        addAction(b);
    }
    items_.push_back(b);
    return b;
}

} // namespace qv
