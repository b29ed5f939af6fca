#pragma once

#include <QAction>
#include <QVariant>
#include <memory>
#include <vector>

class QMenu;

namespace qv
{

// One item of the program's menu bar: a named QAction that may carry a
// submenu (menu titles and submenu items do). Items are identified by Name;
// the members of a menu-item family share one Name and differ by Index.
//
// An item owns its children and its submenu, and has exactly one owner
// itself: the item it was appended to (or the bar, for a menu title); it has
// no Qt parent. The same item object is shown in every window's menu bar, so
// a change to it (text, visibility, enabled state) shows everywhere at once.
class MenuItem : public QAction
{
    Q_OBJECT
public:
    // The item classes of the bar. Only their identity matters on this
    // platform; they all stay in the menu they were built in.
    enum class Kind { Plain, AppleMenu, PrefsMenu, QuitMenu, CheckForUpdate };

    // shortcut is in the bar's notation ("Cmd+Shift+N", "Cmd+Option+C");
    // Cmd is Ctrl and Option is Alt here. A text of "-" makes a separator.
    MenuItem(const QString& name, const QString& text, const QString& shortcut = QString(), bool autoEnable = false,
        Kind kind = Kind::Plain, int index = -1);
    ~MenuItem() override;

    QString Name() const { return name_; }
    // Position in the item's family; -1 for an item that is not a member.
    int Index() const { return index_; }
    void SetIndex(int index) { index_ = index; }
    Kind ItemKind() const { return kind_; }
    bool AutoEnable() const { return autoEnable_; }
    void SetAutoEnable(bool on) { autoEnable_ = on; }
    // The shortcut as given, in the bar's notation (empty for none).
    QString KeyboardShortcut() const { return shortcutText_; }
    void SetKeyboardShortcut(const QString& shortcut);

    // The caption as set (with "&" mnemonics); "-" for a separator.
    QString Text() const;
    void SetText(const QString& text);
    QVariant Tag() const { return tag_; }
    void SetTag(const QVariant& tag) { tag_ = tag; }

    MenuItem* ParentItem() const { return parentItem_; }
    const std::vector<MenuItem*>& Children() const { return children_; }
    int Count() const { return static_cast<int>(children_.size()); }
    // The submenu holding the children; made when the first child is added.
    QMenu* SubMenu() const { return menu_.get(); }

    // Appends child at the end of this item's submenu and takes ownership.
    void Append(MenuItem* child);
    // Adds a new member to the family of existing member template: it goes
    // right after the family's last member in the template's menu, gets the
    // next free index, and is owned by that menu's item. Throws
    // NilObjectException, taking nothing, when the template is in no menu.
    static void AppendToFamily(MenuItem* templateMember, MenuItem* newMember);
    // The first direct child of that name, or nullptr.
    MenuItem* Child(const QString& name) const;
    // The item of that name (and index, when index >= 0) anywhere below this
    // item, or nullptr.
    MenuItem* Find(const QString& name, int index = -1) const;
    // Takes the item out of its menu and deletes it (later, so that an item
    // may close itself from its own handler).
    void Close();

    // Runs first when the item is chosen; answering true ends the command,
    // false passes it on to the menu handlers bound to the item's name.
    virtual bool Event_Action() { return false; }

    // Converts the bar's shortcut notation to a key sequence text Qt reads.
    static QString ToKeySequenceText(const QString& shortcut);

private:
    void detach(MenuItem* child);

    QString name_;
    QString text_;
    QString shortcutText_;
    int index_ = -1;
    Kind kind_ = Kind::Plain;
    bool autoEnable_ = false;
    QVariant tag_;
    MenuItem* parentItem_ = nullptr;
    std::vector<MenuItem*> children_;
    std::unique_ptr<QMenu> menu_;
};

} // namespace qv
