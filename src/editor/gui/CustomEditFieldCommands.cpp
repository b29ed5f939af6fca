// Edit commands of the code editor control: the Edit menu while the editor
// has the focus, its enabling, the contextual menu, the clipboard, Find and
// Save.

#include "editor/gui/CustomEditField.h"

#include "editor/GapBuffer.h"
#include "editor/LineManager.h"
#include "editor/TextChars.h"
#include "editor/TextLine.h"
#include "editor/UndoManager.h"
#include "framework/TextConverter.h"
#include "ui/controls/EditMenu.h"
#include "ui/shell/MenuCommands.h"
#include "ui/shell/MenuItem.h"
#include "ui/shell/menuMain.h"
#include "util/HeldTempFile.h"
#include "util/TempFiles.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <algorithm>

namespace qv
{

namespace
{

QClipboard* clipboard() { return QGuiApplication::clipboard(); }

bool clipboardHasText()
{
    const QMimeData* data = clipboard() ? clipboard()->mimeData() : nullptr;
    return data && data->hasText();
}

// The bytes of text in the encoding (UTF-8 when none is named). UTF-16 and
// UTF-32 without a byte order are written big-endian, since no byte-order
// mark is written. False when the encoding is unknown.
bool encodeText(const QString& text, const QString& encoding, QByteArray& bytes)
{
    const QString name = encoding.trimmed();
    if (name.isEmpty() || name.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) == 0) {
        bytes = text.toUtf8();
        return true;
    }
    QString iconvName = name;
    if (name.compare(QLatin1String("UTF-16"), Qt::CaseInsensitive) == 0)
        iconvName = QStringLiteral("UTF-16BE");
    else if (name.compare(QLatin1String("UTF-32"), Qt::CaseInsensitive) == 0)
        iconvName = QStringLiteral("UTF-32BE");
    const TextConverter converter(iconvName);
    if (!converter.IsValid())
        return false;
    bytes = converter.FromUnicode(text);
    return true;
}

} // namespace

// ---- Menu handlers and enabling ----

void CustomEditField::bindEditMenuHandlers()
{
    AddMenuHandler(this, QStringLiteral("EditSelectAll"), [this](int) { return _EditSelectAll_Action(); });
    AddMenuHandler(this, QStringLiteral("EditCopy"), [this](int) { return _EditCopy_Action(); });
    AddMenuHandler(this, QStringLiteral("EditClear"), [this](int) { return _EditClear_Action(); });
    AddMenuHandler(this, QStringLiteral("EditCut"), [this](int) { return _EditCut_Action(); });
    AddMenuHandler(this, QStringLiteral("EditPaste"), [this](int) { return _EditPaste_Action(); });
    AddMenuHandler(this, QStringLiteral("EditUndo"), [this](int) { return _EditUndo_Action(); });
}

bool CustomEditField::_EditSelectAll_Action()
{
    SelectAll();
    Redraw(false);
    return true;
}

bool CustomEditField::_EditCopy_Action()
{
    Copy();
    return true;
}

bool CustomEditField::_EditClear_Action()
{
    setSelText(QString());
    Redraw(false);
    return true;
}

bool CustomEditField::_EditCut_Action()
{
    // Without a selection a shortcut may still arrive (the menu's enabled
    // state is refreshed only when a menu opens): the clipboard is kept.
    if (SelLength() < 1)
        return true;
    if (QClipboard* c = clipboard())
        c->setText(SelText());
    setSelText(QString());
    Redraw(false);
    return true;
}

bool CustomEditField::_EditPaste_Action()
{
    Paste();
    return true;
}

bool CustomEditField::_EditUndo_Action()
{
    Undo();
    return true;
}

void CustomEditField::EnableMenuItems() { Event_EnableMenuItems(); }

void CustomEditField::Event_EnableMenuItems()
{
    if (menuMain::ApplicationMenuBar()) {
        const bool selection = SelLength() > 0;
        const auto enable = [](MenuItem* item, bool on) {
            if (item)
                item->setEnabled(on);
        };
        enable(menuMain::EditCopy(), selection);
        enable(menuMain::EditClear(), selection);
        enable(menuMain::EditCut(), selection);
        enable(menuMain::EditUndo(), CanUndo());
        enable(menuMain::EditPaste(), clipboardHasText());
    }
    if (auto* e = events())
        e->EnableMenuItems();
}

// ---- Contextual menu ----

bool CustomEditField::Event_ConstructContextualMenu(QMenu& base, int32_t x, int32_t y)
{
    const float scale = retinaScalingFactor > 0 ? retinaScalingFactor : 1.0f;
    const auto sx = static_cast<int32_t>(static_cast<float>(x) * scale);
    const auto sy = static_cast<int32_t>(static_cast<float>(y) * scale);
    if (auto* e = events(); e && e->ConstructContextualMenu(base, sx, sy))
        return true;
    if (!base.isEmpty())
        base.addSeparator();

    const EditMenu::Texts texts = EditMenu::Texts::Localized();
    const bool selection = SelLength() > 0;
    const auto add = [&](const QString& name, const QString& text, bool enabled, bool (CustomEditField::*handler)()) {
        QAction* action = base.addAction(text);
        action->setObjectName(name);
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    add(QStringLiteral("EditCut"), texts.cut, selection, &CustomEditField::_EditCut_Action);
    add(QStringLiteral("EditCopy"), texts.copy, selection, &CustomEditField::_EditCopy_Action);
    add(QStringLiteral("EditPaste"), texts.paste, clipboardHasText(), &CustomEditField::_EditPaste_Action);
    add(QStringLiteral("EditClear"), texts.del, selection, &CustomEditField::_EditClear_Action);
    base.addSeparator();
    add(QStringLiteral("EditSelectAll"), texts.selectAll, true, &CustomEditField::_EditSelectAll_Action);
    return true;
}

void CustomEditField::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    if (Event_ConstructContextualMenu(menu, event->pos().x(), event->pos().y()) && !menu.isEmpty())
        menu.exec(event->globalPos());
    event->accept();
}

// ---- Clipboard ----

void CustomEditField::SelectAll() { changeSelection(0, TextLength(), false); }

void CustomEditField::Copy()
{
    if (SelLength() == 0)
        return;
    if (QClipboard* c = clipboard())
        c->setText(SelText());
}

void CustomEditField::Paste()
{
    if (!clipboardHasText())
        return;
    setSelText(clipboard()->text());
    InvalidateAllLines();
    Redraw(false);
}

// ---- Find ----

CharPos CustomEditField::Find(const QString& searchText, bool ignoreCase, bool wrap, bool redraw, CharPos startOffset)
{
    if (searchText.isEmpty())
        return -1;
    try {
        const QString text = Text();
        if (startOffset < 0)
            startOffset = SelStart() + SelLength();
        // The search is literal: a plain substring search, in characters.
        const qsizetype from = UnitIndex(text, 0, 0, startOffset);
        const qsizetype at = text.indexOf(searchText, from, ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
        if (at < 0) {
            if (!wrap)
                return -1;
            Beep();
            return Find(searchText, ignoreCase, false, redraw, 0);
        }
        const CharPos m = CharCount(QStringView(text).left(at));
        const CharPos n = CharCount(QStringView(text).mid(at, searchText.size()));
        const LineIndex L = lines().getLineNumberForOffset(m, 0);
        if (const auto line = lines().getLine(L); line && !line->visible)
            lines().revealLine(L);
        changeSelection(m, n, false);
        if (redraw)
            Redraw(false);
        return SelStart();
    } catch (...) {
        return -1;
    }
}

// ---- Save ----

bool CustomEditField::Save(FolderItem file, const QString& fileTypeName, const QString& encoding)
{
    if (file.IsNil())
        return false;
    QByteArray bytes;
    if (!encodeText(Text(), encoding, bytes))
        return false;

    // The new content goes to a temporary file first and then replaces the
    // old file in one step: a failed write leaves the old file as it was.
    // Held while it is written: one left by a killed save is removed later
    // (HeldTempFile::RemoveStale), never one still being written.
    HeldTempFile held = HeldTempFile::Create();
    FolderItem temp = held.File();
    if (temp.IsNil())
        return false;
    QFile out(temp.NativePath());
    const bool written
        = out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size() && out.flush();
    out.close();
    if (!written) {
        temp.Delete();
        return false;
    }
    if (!fileTypeName.isEmpty())
        temp.SetTypeCode(fileTypeName);
    if (!ReplaceFileWithTemp(temp, file, true)) {
        if (temp.Exists())
            temp.Delete();
        return false;
    }
    // Clean only once the new file is in place.
    UndoMgr().ResetDirtyFlag();
    ClearDirtyLines();
    return true;
}

bool CustomEditField::Save(FolderItem file, const QString& encoding)
{
    return Save(std::move(file), QStringLiteral("Text"), encoding);
}

QString CustomEditField::Reverse(const QString& text)
{
    if (text.size() < 2)
        return text;
    std::u32string chars = ToChars(text);
    std::reverse(chars.begin(), chars.end());
    return FromChars(chars.data(), static_cast<CharPos>(chars.size()));
}

} // namespace qv
