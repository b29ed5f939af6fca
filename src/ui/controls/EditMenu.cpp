/*
 * Builds and runs the edit contextual menu for any EditTarget. Populate adds the items, enabling
 * each from the target's read-only state, password state, selection and text. PopUp shows the menu
 * and passes the chosen item to Handle, which matches it back by its text. Building and handling
 * must use the same Texts, since commands are recognised only by comparing item texts with letter
 * case ignored.
 */
#include "ui/controls/EditMenu.h"

#include "ui/controls/PopupHelpers.h"
#include "ui/controls/Speech.h"
#include "ui/shell/MenuItem.h"
#include "util/kCommonStrings.h"
#include "util/kMenuStrings.h"
#include "util/kQueskConstants.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>

namespace qv
{

namespace EditMenu
{

Texts Texts::Localized()
{
    return { kMenuStrings_kUndo(), kCommonStrings_kCut(), kCommonStrings_kCopy(), kCommonStrings_kPaste(),
        kCommonStrings_KDelete(), kCommonStrings_kSelectAll(), kQueskConstants_Speech(),
        kCommonStrings_kStartSpeaking(), kCommonStrings_kStopSpeaking() };
}

Texts Texts::English()
{
    return { QStringLiteral("Undo"), QStringLiteral("Cut"), QStringLiteral("Copy"), QStringLiteral("Paste"),
        QStringLiteral("Delete"), QStringLiteral("Select All"), QStringLiteral("Speech"),
        QStringLiteral("Start Speaking"), QStringLiteral("Stop Speaking") };
}

namespace
{
bool clipboardHasText()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && data->hasText();
}

bool same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }
} // namespace

std::unique_ptr<MenuItem> Build(const EditTarget& t, const Texts& texts, bool withUndo)
{
    // The base item has no text of its own; PopUp shows its SubMenu.
    auto base = std::make_unique<MenuItem>(QString(), QString());
    Populate(base.get(), t, texts, withUndo);
    return base;
}

void Populate(MenuItem* base, const EditTarget& t, const Texts& texts, bool withUndo)
{
    using namespace SharedGlobals;
    const bool editable = !t.ReadOnly();
    const bool selected = !t.SelText().isEmpty();
    const QString text = t.Text();
    if (withUndo) {
        AddMenuItemTo(base, texts.undo, QString(), editable && t.CanUndo());
        AddMenuSeparator(base);
    }
    // Password text can be deleted or replaced but not copied out: Cut and Copy stay off while
    // Delete does not.
    AddMenuItemTo(base, texts.cut, QString(), editable && selected && !t.Password());
    AddMenuItemTo(base, texts.copy, QString(), selected && !t.Password());
    AddMenuItemTo(base, texts.paste, QString(), editable && clipboardHasText());
    AddMenuItemTo(base, texts.del, QString(), editable && selected);
    AddMenuSeparator(base);
    // Select All is off when the text is empty or the selection already has the text's full
    // length.
    AddMenuItemTo(base, texts.selectAll, QString(), t.SelText().size() != text.size() && !text.isEmpty());
    AddMenuSeparator(base);
    auto* speech = new MenuItem(QString(), texts.speech);
    AddMenuItemTo(speech, texts.start, QString(), !text.isEmpty() && !t.Password());
    // Stop Speaking is always enabled.
    AddMenuItemTo(speech, texts.stop, QString(), true);
    base->Append(speech);
}

void Handle(EditTarget& t, const Texts& texts, const MenuItem* chosen)
{
    if (!chosen)
        return;
    const QString c = chosen->Text();
    // Handle checks the read-only and password states again itself rather than relying on the
    // items' enabled states.
    const bool editable = !t.ReadOnly();
    QClipboard* clipboard = QApplication::clipboard();
    if (same(c, texts.undo)) {
        if (editable)
            t.UndoStep();
    } else if (same(c, texts.cut)) {
        if (editable && !t.Password()) {
            clipboard->setText(t.SelText());
            // Cut copies the selection, then replaces it with nothing.
            t.SetSelText(QString());
        }
    } else if (same(c, texts.copy)) {
        if (!t.Password())
            clipboard->setText(t.SelText());
    } else if (same(c, texts.paste)) {
        if (editable)
            t.SetSelText(clipboard->text());
    } else if (same(c, texts.del)) {
        if (editable)
            t.SetSelText(QString());
    } else if (same(c, texts.selectAll)) {
        t.SelectAllText();
    } else if (same(c, texts.start)) {
        StartSpeaking(t);
    } else if (same(c, texts.stop)) {
        StopSpeaking();
    }
}

void PopUp(EditTarget& t, const Texts& texts, bool withUndo, const QPoint& pos)
{
    const std::unique_ptr<MenuItem> menu = Build(t, texts, withUndo);
    // With no submenu nothing is shown, and Handle returns at once on the null item.
    QAction* chosen = menu->SubMenu() ? menu->SubMenu()->exec(pos) : nullptr;
    Handle(t, texts, qobject_cast<MenuItem*>(chosen));
}

void StartSpeaking(const EditTarget& t)
{
    if (t.Password())
        return;
    const QString sel = t.SelText();
    // Speaks the selection, or the whole text when nothing is selected.
    Speech::Speak(sel.isEmpty() ? t.Text() : sel);
}

void StopSpeaking() { Speech::Stop(); }

} // namespace EditMenu

// Counts the line-end characters at the very end: 2 for "\r\n", 1 for a lone "\r" or "\n", 0
// otherwise; "a\n\r" gives 1.
int TrailingLineEndLength(const QString& text)
{
    if (text.endsWith(QLatin1String("\r\n")))
        return 2;
    if (text.endsWith(QLatin1Char('\r')) || text.endsWith(QLatin1Char('\n')))
        return 1;
    return 0;
}

} // namespace qv
