// The document window's menu commands and their enabling, and the Insert
// Recipient Data items that follow the document's recipient list.
#include "compose/TextTargets.h"
#include "compose/wndMain.h"
#include "document/ListReference.h"
#include "editor/gui/CustomEditField.h"
#include "settings/modGlobals.h"
#include "ui/controls/TextAreaUndo.h"
#include "ui/controls/TextFieldUndo.h"
#include "ui/shell/MenuCommands.h"
#include "ui/shell/menuMain.h"

#include <QLabel>
#include <QStackedWidget>

namespace qv
{

namespace
{
// Looks an item up through the menu bar singleton by name and, for items that share a name, by
// index. It gives null when there is no menu bar or no such item, so every caller checks the
// result.
MenuItem* item(const char* name, int index = -1)
{
    menuMain* bar = menuMain::Instance();
    return bar ? bar->FindItem(QString::fromLatin1(name), index) : nullptr;
}

// Only ever enables; nothing in this file disables through it, and a missing item is passed over
// silently.
void enable(const char* name, int index = -1)
{
    if (MenuItem* i = item(name, index))
        i->setEnabled(true);
}

// A fixed Insert Recipient Data item: its menu item name, its caption, and the tail of the tag it
// inserts. The full tag is "[--", the kind and this suffix, so for kind "To" the full-name item
// inserts "[--To:FullName--]".
struct StandardField {
    const char* item;
    const char* caption;
    const char* suffix;
};
const StandardField kStandardFields[] = {
    { "InsertToDataFullName", "Full Name", ":FullName--]" },
    { "InsertToDataFirstName", "First Name", ":FirstName--]" },
    { "InsertToDataLastName", "Last Name", ":LastName--]" },
    { "InsertToDataEMailAddress", "E-Mail Address", ":EMailAddress--]" },
    { "InsertRecipientDataSubscribedDate", "Subscribed Date", ":SubscribedDate--]" },
};
} // namespace

void wndMain::AddMenuHandlersMain()
{
    // Adapts a handler that takes no argument to the index-taking form AddMenuHandler wants,
    // dropping the index.
    const auto bind = [this](const char* name, std::function<bool()> f) {
        AddMenuHandler(this, QString::fromLatin1(name), [f = std::move(f)](int) { return f(); });
    };
    // Wraps a void action so that the handler always reports true.
    const auto cmd = [](std::function<void()> f) {
        return [f = std::move(f)] {
            f();
            return true;
        };
    };
    // The font items share one name and are told apart by index, so this handler keeps the index
    // and passes it to FormatSetFont.
    AddMenuHandler(this, QStringLiteral("FontFontName"), [this](int index) {
        FormatSetFont(index);
        return true;
    });
    bind("FormatSetTextSize", cmd([this] { FormatTextSize(); }));
    bind("FormatSetTextColor", cmd([this] { FormatTextColor(); }));
    bind("FormatSetBackgroundColor", cmd([this] { FormatBackGroundColor(); }));
    bind("FormatBold", cmd([this] { FormatSetBold(); }));
    bind("FormatItalic", cmd([this] { FormatSetItalic(); }));
    bind("FormatUnderline", cmd([this] { FormatSetUnderline(); }));
    bind("FormatAlignLeft", cmd([this] { FormatSetAlignLeft(); }));
    bind("FormatAlignRight", cmd([this] { FormatSetAlignRight(); }));
    bind("FormatAlignCenter", cmd([this] { FormatSetAlignCenter(); }));
    // The hyperlink and image handlers report false after running, unlike the formatting commands
    // bound through cmd.
    bind("MessageInsertHyperlink", [this] {
        InsertLink();
        return false;
    });
    bind("MessageInsertImage", [this] {
        InsertImage();
        return false;
    });
    bind("MessageInsertLongTime", [this] { return InsertLongTime(); });
    bind("MessageInsertShortTime", [this] { return InsertShortTime(); });
    bind("MessageInsertLongDate", [this] { return InsertLongDate(); });
    bind("MessageInsertShortDate", [this] { return InsertShortDate(); });
    bind("MessageRandomlyInsertVariable", [this] { return InsertVariable(false); });
    bind("MessageSequentiallyInsertVariable", [this] { return InsertVariable(true); });
    // The twelve custom items share one name, and the index picks the item whose tag, set by
    // SetupDataMenu, is inserted into the focused control. An item that is not found inserts the
    // empty text.
    AddMenuHandler(this, QStringLiteral("InsertToDataCustom"), [this](int index) {
        MenuItem* i = item("InsertToDataCustom", index);
        return InsertIntoFocus(i ? i->Tag().toString() : QString());
    });
    // Each standard item is looked up when it is chosen, so it inserts whatever tag SetupDataMenu
    // or FillMenuBlanks last stored. The captured name points into the static table, which
    // outlives every handler.
    for (const StandardField& f : kStandardFields) {
        const char* name = f.item;
        bind(name, [this, name] {
            MenuItem* i = item(name);
            return InsertIntoFocus(i ? i->Tag().toString() : QString());
        });
    }
    bind("FileSave", [this] { return _FileSave_Action(); });
    bind("FileSaveAs", [this] { return _FileSaveAs_Action(); });
    bind("FileReverttoSaved", [this] { return _FileReverttoSaved_Action(); });
    bind("MessageSendNow", [this] { return _MessageSendNow_Action(); });
}

void wndMain::Event_EnableMenuItems() { enableMenuItems(); }

void wndMain::enableMenuItems()
{
    enable("MessageSendNow");
    // The recipient data items follow the To list reference, and they are offered only while some
    // control has the focus.
    SetupDataMenu(QStringLiteral("To"), xFocusControl != nullptr);

    // The font of the focused control's selection carries the check mark.
    QString font;
    // A single-line field gives its widget font. A text area gives a font only when it has a
    // selection: the first family of the selection's format, or the widget font when the format
    // names none. With no selection, font stays empty and no item is checked below.
    if (auto* f = qobject_cast<TextFieldUndo*>(xFocusControl.data()))
        font = f->font().family();
    else if (auto* a = qobject_cast<TextAreaUndo*>(xFocusControl.data()); a && a->textCursor().hasSelection()) {
        const QStringList families = a->textCursor().charFormat().fontFamilies().toStringList();
        font = families.isEmpty() ? a->font().family() : families.first();
    }
    std::vector<MenuItem*> fonts;
    // Font items are numbered from 1 upward, and collection stops at the first index with no item,
    // so a gap in the numbering ends the list.
    for (int i = 1;; ++i) {
        MenuItem* f = item("FontFontName", i);
        if (!f)
            break;
        fonts.push_back(f);
    }
    for (MenuItem* f : fonts) {
        f->setCheckable(true);
        // The comparison ignores letter case, e.g. "arial" checks the item "Arial"; an empty font
        // unchecks every item.
        f->setChecked(!font.isEmpty() && f->Text().compare(font, Qt::CaseInsensitive) == 0);
    }

    // Formatting and insert commands are enabled only on page 0. The date, time and variable
    // inserts need no target there; the font, style, link, image and alignment items need one.
    if (CurrentPage() == 0) {
        const Target t = target();
        if (t != Target::None) {
            for (MenuItem* f : fonts)
                f->setEnabled(true);
            for (const char* n : { "FormatSetTextSize", "FormatSetTextColor", "FormatSetBackgroundColor", "FormatBold",
                     "FormatUnderline", "FormatItalic" })
                enable(n);
        }
        for (const char* n : { "MessageInsertShortDate", "MessageInsertLongDate", "MessageInsertShortTime",
                 "MessageInsertLongTime", "MessageRandomlyInsertVariable", "MessageSequentiallyInsertVariable" })
            enable(n);
        if (t != Target::None)
            for (const char* n : { "MessageInsertHyperlink", "MessageInsertImage", "FormatAlignLeft",
                     "FormatAlignCenter", "FormatAlignRight" })
                enable(n);
    }
    // Revert is offered when there is something to revert to and something
    // to undo: a file, and changes since it was saved.
    if (!GetWindowFileVRX().IsNil() && GetWindowModifiedVRX())
        enable("FileReverttoSaved");
    // Save and Save As are enabled in every state.
    enable("FileSave");
    enable("FileSaveAs");
}

// Only the kind "To" is handled. The blanks are used when the items are not to be enabled, the
// reference is empty, or parsing yields no word or no name. For example, "<no list selected>" has
// no colon and so no name, while "Global:Customers" gives word "Global" and name "Customers".
void wndMain::SetupDataMenu(const QString& kind, bool enable)
{
    if (kind != QLatin1String("To"))
        return;
    const QString reference = txtHeaderTo->text();
    const ListReference r = ListReference::Parse(reference);
    if (!enable || reference.isEmpty() || r.word.isEmpty() || r.name.isEmpty()) {
        FillMenuBlanks(kind);
        return;
    }
    ContactListRef list;
    const auto find = [&](const std::vector<ContactListRef>& lists) {
        for (const ContactListRef& l : lists)
            if (l->Name.compare(r.name, Qt::CaseInsensitive) == 0)
                return l;
        return ContactListRef();
    };
    // A word that is neither Local nor Global leaves list null, so such a reference also falls
    // back to the blanks.
    if (r.IsGlobal())
        list = find(modGlobals::GlobalContactLists);
    else if (r.IsLocal())
        list = find(xContactLists());
    if (!list) {
        FillMenuBlanks(kind);
        return;
    }
    // The standard items get back their fixed captions and tags, and unlike in FillMenuBlanks they
    // are enabled here.
    for (const StandardField& f : kStandardFields)
        if (MenuItem* i = item(f.item)) {
            i->setEnabled(true);
            i->SetTag(QStringLiteral("[--") + kind + QString::fromLatin1(f.suffix));
            i->SetText(QString::fromLatin1(f.caption));
        }
    // Indexes 0 to 11 read FieldNames at the same index, and the item's caption and tag both use
    // the field name. An unnamed third field (index 2) shows "untitled 3" and inserts
    // "[--To:untitled 3--]".
    for (int i = 0; i < 12; ++i)
        if (MenuItem* c = item("InsertToDataCustom", i)) {
            // A field without a name is known to the sender as "untitled N".
            QString name = list->FieldNames[static_cast<size_t>(i)];
            if (name.isEmpty())
                name = QStringLiteral("untitled ") + QString::number(i + 1);
            c->SetText(name);
            c->SetTag(QStringLiteral("[--") + kind + QStringLiteral(":") + name + QStringLiteral("--]"));
            c->setEnabled(true);
        }
    if (MenuItem* sub = item("MessageInsertToData"))
        sub->setEnabled(true);
}

// Restores the standard items' captions and tags and leaves their enabled state as it is. Every
// custom child of the submenu is captioned "Not set" and disabled, and its tag is left untouched.
void wndMain::FillMenuBlanks(const QString& kind)
{
    if (kind != QLatin1String("To"))
        return;
    for (const StandardField& f : kStandardFields)
        if (MenuItem* i = item(f.item)) {
            i->SetTag(QStringLiteral("[--") + kind + QString::fromLatin1(f.suffix));
            i->SetText(QString::fromLatin1(f.caption));
        }
    // The custom items are reached through the submenu's children rather than by index, so each of
    // them is covered whatever its number.
    if (MenuItem* sub = item("MessageInsertToData"))
        for (MenuItem* c : sub->Children())
            if (c->Name() == QLatin1String("InsertToDataCustom")) {
                c->SetText(QStringLiteral("Not set"));
                c->setEnabled(false);
            }
}

} // namespace qv
