/*
 * Implements the menu item tree on top of QAction. Each item keeps a plain list of child items
 * and, once it has children, its own QMenu that shows them. Append, family growth and detach keep
 * the child list and the submenu's actions in step. The destructor deletes the children, so the
 * whole tree goes with its root. Choosing an item first asks Event_Action, then hands the item to
 * DispatchMenuCommand.
 */
#include "ui/shell/MenuItem.h"

#include "framework/Exceptions.h"
#include "ui/shell/MenuCommands.h"

#include <QKeySequence>
#include <QMenu>
#include <algorithm>

namespace qv
{

MenuItem::MenuItem(
    const QString& name, const QString& text, const QString& shortcut, bool autoEnable, Kind kind, int index)
    : name_(name)
    , index_(index)
    , kind_(kind)
    , autoEnable_(autoEnable)
{
    setObjectName(name);
    SetText(text);
    SetKeyboardShortcut(shortcut);
    setVisible(true);
    // The platform menu roles only matter where there is an application
    // menu; keep every item where it was built.
    setMenuRole(QAction::NoRole);
    // The item itself is the connection's context, so the lambda's use of this ends with the item.
    connect(this, &QAction::triggered, this, [this] {
        if (!Event_Action())
            DispatchMenuCommand(this);
    });
}

MenuItem::~MenuItem()
{
    // The item takes itself out of its parent first, so the parent keeps no dangling child pointer
    // and its submenu no longer shows the action.
    if (parentItem_)
        parentItem_->detach(this);
    // Children first: they remove themselves from the submenu.
    auto children = std::move(children_);
    for (MenuItem* c : children) {
        // Each child's parent pointer is cleared before it is deleted, so the child's destructor
        // does not call detach on this item while the loop runs.
        c->parentItem_ = nullptr;
        delete c;
    }
}

void MenuItem::detach(MenuItem* child)
{
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end())
        children_.erase(it);
    if (menu_)
        menu_->removeAction(child);
}

// A separator reports "-" even though its QAction text is blank.
QString MenuItem::Text() const { return isSeparator() ? QStringLiteral("-") : text_; }

void MenuItem::SetText(const QString& text)
{
    text_ = text;
    // Only the exact text "-" makes a separator; the visible QAction text is then cleared while
    // text_ keeps the "-".
    if (text == QLatin1String("-")) {
        setSeparator(true);
        setText(QString());
    } else {
        setSeparator(false);
        setText(text);
    }
}

// E.g. "Cmd+Option+C" gives "Ctrl+Alt+C", and "Cmd+Cmd+Q" gives "Ctrl+Q".
QString MenuItem::ToKeySequenceText(const QString& shortcut)
{
    if (shortcut.trimmed().isEmpty())
        return QString();
    const QStringList parts = shortcut.split(QLatin1Char('+'));
    QStringList out;
    for (int i = 0; i < parts.size(); ++i) {
        QString p = parts[i].trimmed();
        // "Cmd+?" style keys that are themselves "+" would split to an empty
        // last part; the bar has none, but keep such a key whole.
        if (p.isEmpty() && i == parts.size() - 1) {
            out << QStringLiteral("+");
            continue;
        }
        if (p.compare(QLatin1String("Cmd"), Qt::CaseInsensitive) == 0
            || p.compare(QLatin1String("Command"), Qt::CaseInsensitive) == 0)
            p = QStringLiteral("Ctrl");
        else if (p.compare(QLatin1String("Option"), Qt::CaseInsensitive) == 0)
            p = QStringLiteral("Alt");
        // A doubled modifier ("Cmd+Cmd+Q") means the plain one.
        if (!out.contains(p))
            out << p;
    }
    return out.join(QLatin1Char('+'));
}

void MenuItem::SetKeyboardShortcut(const QString& shortcut)
{
    shortcutText_ = shortcut;
    const QString seq = ToKeySequenceText(shortcut);
    // PortableText reads the English key names no matter what the user's locale is; an empty
    // result clears the shortcut.
    setShortcut(seq.isEmpty() ? QKeySequence() : QKeySequence(seq, QKeySequence::PortableText));
}

void MenuItem::Append(MenuItem* child)
{
    // The submenu is made on the first Append, titled with the item's current text, and has no Qt
    // parent, so menu_ alone owns it.
    if (!menu_) {
        menu_ = std::make_unique<QMenu>();
        menu_->setTitle(text());
        setMenu(menu_.get());
    }
    child->parentItem_ = this;
    children_.push_back(child);
    menu_->addAction(child);
}

void MenuItem::AppendToFamily(MenuItem* templateMember, MenuItem* newMember)
{
    MenuItem* parent = templateMember->parentItem_;
    if (!parent)
        throw NilObjectException(
            QStringLiteral("The menu item %1 is in no menu; its family cannot grow.").arg(templateMember->name_));
    // Worked example: a menu holding A, F0, F1 and B, where F0 and F1 share the template's name
    // with indexes 0 and 1, gives lastPos 2 and maxIndex 1. The new member then gets index 2 and
    // goes at position 3, before B.
    int lastPos = -1;
    int maxIndex = -1;
    for (int i = 0; i < static_cast<int>(parent->children_.size()); ++i) {
        MenuItem* c = parent->children_[static_cast<size_t>(i)];
        if (c->name_ == templateMember->name_) {
            lastPos = i;
            maxIndex = std::max(maxIndex, c->index_);
        }
    }
    newMember->index_ = maxIndex + 1;
    newMember->parentItem_ = parent;
    const size_t insertAt = static_cast<size_t>(lastPos + 1);
    // The action to insert before is found before the vector changes, and nullptr makes
    // insertAction append. parent->menu_ exists because the template is one of parent's children.
    QAction* before = insertAt < parent->children_.size() ? parent->children_[insertAt] : nullptr;
    parent->children_.insert(parent->children_.begin() + static_cast<std::ptrdiff_t>(insertAt), newMember);
    parent->menu_->insertAction(before, newMember);
}

MenuItem* MenuItem::Child(const QString& name) const
{
    for (MenuItem* c : children_)
        if (c->name_ == name)
            return c;
    return nullptr;
}

// Searches depth-first, so a child's subtree comes before that child's later siblings and the
// first match in menu order wins; index -1 matches any member.
MenuItem* MenuItem::Find(const QString& name, int index) const
{
    for (MenuItem* c : children_) {
        if (c->name_ == name && (index < 0 || c->index_ == index))
            return c;
        if (MenuItem* found = c->Find(name, index))
            return found;
    }
    return nullptr;
}

void MenuItem::Close()
{
    // Detaching now takes the item out of its menu at once, while the object lives on until the
    // event loop runs, so a handler still running on it can return.
    if (parentItem_) {
        parentItem_->detach(this);
        parentItem_ = nullptr;
    }
    setParent(nullptr);
    deleteLater();
}

} // namespace qv
