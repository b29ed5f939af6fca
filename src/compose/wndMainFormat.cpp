// Formatting and insertion: the Format menu's commands on the styled and
// the raw HTML editor, the formatting bar above the editors, and the merge
// tags, links, pictures and variables put into the focused text control.
#include "compose/DocumentWorkers.h"
#include "compose/RawHTMLEditing.h"
#include "compose/StyledSelection.h"
#include "compose/StyledSizes.h"
#include "compose/TextTargets.h"
#include "compose/wndAssignVariableList.h"
#include "compose/wndIncludeHREF.h"
#include "compose/wndIncludeImage.h"
#include "compose/wndMain.h"
#include "compose/wndSetTextSize.h"
#include "editor/gui/CustomEditField.h"
#include "ui/controls/ActionBar.h"
#include "ui/controls/TextAreaUndo.h"
#include "ui/shell/MenuCommands.h"
#include "ui/shell/menuMain.h"
#include "util/ShowMessage.h"
#include "util/gui/ResourcePictures.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QTextBlockFormat>

namespace qv
{

// Routes the Format commands. Raw or Styled is chosen only when xFocusControl is that editor;
// plain text focus or a null field gives None, and every command then does nothing.
wndMain::Target wndMain::target() const
{
    if (xFocusControl && xFocusControl == static_cast<QWidget*>(txtRawHTML))
        return Target::Raw;
    if (xFocusControl && xFocusControl == static_cast<QWidget*>(txtWYSIWYG))
        return Target::Styled;
    return Target::None;
}

void wndMain::wrapRawSelection(const QString& before, const QString& after)
{
    // The selected text is wrapped, so "hi" selected and Bold gives "<b>hi</b>". An empty
    // selection inserts the empty pair at the caret. Each raw command marks the window modified
    // through this.
    RawHTMLEditing::ReplaceSelection(*txtRawHTML, before + RawHTMLEditing::SelText(*txtRawHTML) + after);
    SetWindowModifiedVRX(true);
}

namespace
{
void toggleStyled(TextAreaUndo* e, const std::function<bool(const QTextCharFormat&)>& has,
    const std::function<void(QTextCharFormat&, bool)>& set)
{
    // On when any part of the selection lacks the style, off when all has it.
    const bool all
        = e->textCursor().hasSelection() ? WholeSelectionHas(e->textCursor(), has) : has(e->currentCharFormat());
    // The new format sets only the one property, so merging it leaves font, size and colour
    // untouched.
    QTextCharFormat f;
    set(f, !all);
    e->mergeCurrentCharFormat(f);
}

void alignStyled(TextAreaUndo* e, Qt::Alignment a) { e->setAlignment(a); }
} // namespace

void wndMain::FormatSetBold()
{
    // In raw HTML, tags are always added, even around text that is already bold. The styled path
    // toggles instead. Italic and underline below follow the same pattern.
    switch (target()) {
    case Target::Raw:
        wrapRawSelection(QStringLiteral("<b>"), QStringLiteral("</b>"));
        break;
    case Target::Styled:
        toggleStyled(
            txtWYSIWYG, [](const QTextCharFormat& f) { return f.fontWeight() >= QFont::Bold; },
            [](QTextCharFormat& f, bool on) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); });
        SetWindowModifiedVRX(true);
        break;
    case Target::None:
        break;
    }
}

void wndMain::FormatSetItalic()
{
    switch (target()) {
    case Target::Raw:
        wrapRawSelection(QStringLiteral("<i>"), QStringLiteral("</i>"));
        break;
    case Target::Styled:
        toggleStyled(
            txtWYSIWYG, [](const QTextCharFormat& f) { return f.fontItalic(); },
            [](QTextCharFormat& f, bool on) { f.setFontItalic(on); });
        SetWindowModifiedVRX(true);
        break;
    case Target::None:
        break;
    }
}

void wndMain::FormatSetUnderline()
{
    switch (target()) {
    case Target::Raw:
        wrapRawSelection(QStringLiteral("<u>"), QStringLiteral("</u>"));
        break;
    case Target::Styled:
        toggleStyled(
            txtWYSIWYG, [](const QTextCharFormat& f) { return f.fontUnderline(); },
            [](QTextCharFormat& f, bool on) { f.setFontUnderline(on); });
        SetWindowModifiedVRX(true);
        break;
    case Target::None:
        break;
    }
}

void wndMain::FormatSetAlignLeft()
{
    // Raw HTML wraps the selection in a div with an align attribute. Styled text sets the
    // alignment flag, with Qt::AlignHCenter for centre.
    if (target() == Target::Raw)
        wrapRawSelection(QStringLiteral("<div align='left'>"), QStringLiteral("</div>"));
    else if (target() == Target::Styled) {
        alignStyled(txtWYSIWYG, Qt::AlignLeft);
        SetWindowModifiedVRX(true);
    }
}

void wndMain::FormatSetAlignCenter()
{
    if (target() == Target::Raw)
        wrapRawSelection(QStringLiteral("<div align='center'>"), QStringLiteral("</div>"));
    else if (target() == Target::Styled) {
        alignStyled(txtWYSIWYG, Qt::AlignHCenter);
        SetWindowModifiedVRX(true);
    }
}

void wndMain::FormatSetAlignRight()
{
    if (target() == Target::Raw)
        wrapRawSelection(QStringLiteral("<div align='right'>"), QStringLiteral("</div>"));
    else if (target() == Target::Styled) {
        alignStyled(txtWYSIWYG, Qt::AlignRight);
        SetWindowModifiedVRX(true);
    }
}

void wndMain::FormatSetFont(int index)
{
    // The index counts into menuMain's font items. A missing item or no target leaves everything
    // unchanged.
    MenuItem* item = menuMain::FontFontName(index);
    if (!item || target() == Target::None)
        return;
    const QString font = item->Text();
    if (target() == Target::Raw) {
        wrapRawSelection(
            QStringLiteral("<span style='font-family:") + font + QStringLiteral(";'>"), QStringLiteral("</span>"));
    } else {
        // Only the family is merged, so other character properties stay.
        QTextCharFormat f;
        f.setFontFamilies({ font });
        txtWYSIWYG->mergeCurrentCharFormat(f);
        SetWindowModifiedVRX(true);
    }
}

namespace
{
// The & 0xFFFFFF keeps the RGB bits and drops alpha before MailingDocument::ColorToString; the
// result is written after a "#".
QString colorCode(const QColor& c) { return MailingDocument::ColorToString(c.rgb() & 0xFFFFFF); }
} // namespace

void wndMain::FormatTextColor()
{
    if (target() == Target::Raw) {
        // The selection is saved before the colour dialog and re-selected after it, so the change
        // lands on the range chosen when the command started. Cancelling gives an invalid colour
        // and changes nothing. The raw dialog starts at black.
        const int start = txtRawHTML->SelStart();
        const int length = txtRawHTML->SelLength();
        const QColor chosen = askColor(QColor(Qt::black));
        if (!chosen.isValid())
            return;
        RawHTMLEditing::Select(*txtRawHTML, start, length);
        wrapRawSelection(QStringLiteral("<span style='color:#") + colorCode(chosen) + QStringLiteral(";'>"),
            QStringLiteral("</span>"));
    } else if (target() == Target::Styled) {
        const int start = TextTargets::SelStart(txtWYSIWYG);
        const int length = TextTargets::SelLength(txtWYSIWYG);
        // In styled text the dialog starts at the foreground colour at the cursor.
        const QColor current = txtWYSIWYG->textCursor().charFormat().foreground().color();
        const QColor chosen = askColor(current);
        if (!chosen.isValid())
            return;
        TextTargets::Select(txtWYSIWYG, start, length);
        QTextCharFormat f;
        f.setForeground(chosen);
        txtWYSIWYG->mergeCurrentCharFormat(f);
        SetWindowModifiedVRX(true);
    }
}

void wndMain::FormatTextSize()
{
    if (target() == Target::None)
        return;
    // The size sheet receives the saved selection and modType: 2 for raw HTML, 1 for styled text,
    // the same codes InsertLink and InsertImage use.
    auto* sheet = new wndSetTextSize(this);
    MarkWorker(sheet, this, WorkerKind::ComposeDialog);
    if (target() == Target::Raw) {
        sheet->SavedSelStart = txtRawHTML->SelStart();
        sheet->SavedSelLength = txtRawHTML->SelLength();
        sheet->modType = 2;
    } else {
        sheet->SavedSelStart = TextTargets::SelStart(txtWYSIWYG);
        sheet->SavedSelLength = TextTargets::SelLength(txtWYSIWYG);
        // The size field is prefilled with the size at the cursor. When SizeOf gives 0 or less,
        // the editor's default size is used.
        const int size = StyledSizes::SizeOf(txtWYSIWYG->textCursor().charFormat(), txtWYSIWYG);
        sheet->txtSize->setText(QString::number(size > 0 ? size : StyledSizes::DefaultSize(txtWYSIWYG)));
        sheet->txtSize->selectAll();
        sheet->modType = 1;
    }
    sheet->ShowWithinVRX(this, false);
}

void wndMain::FormatBackGroundColor()
{
    if (target() == Target::Styled) {
        // For styled text this sets the whole editor's Base palette colour, not the colour of a
        // selection.
        const QColor current = txtWYSIWYG->palette().color(QPalette::Base);
        const QColor chosen = askColor(current);
        if (!chosen.isValid())
            return;
        QPalette p = txtWYSIWYG->palette();
        p.setColor(QPalette::Base, chosen);
        txtWYSIWYG->setPalette(p);
        SetWindowModifiedVRX(true);
    } else if (target() == Target::Raw) {
        const QString text = RawHTMLText();
        const RawHTMLEditing::BodyTag tag = RawHTMLEditing::FindBodyTag(text);
        // A case-insensitive substring test on the body tag's attribute text. Any existing bgcolor
        // stops the command before the colour dialog opens.
        if (tag.attributes.contains(QLatin1String("bgcolor"), Qt::CaseInsensitive)) {
            ShowMessage(QStringLiteral("This HTML already has a background color."), false);
            return;
        }
        const QColor chosen = askColor(QColor(Qt::black));
        if (!chosen.isValid())
            return;
        // The new attribute goes first, and an existing tag's other attributes follow it before
        // the closing >.
        const QString prefix = QStringLiteral("<body bgcolor='#") + colorCode(chosen) + QStringLiteral("'");
        if (tag.start < 0) {
            // No body tag: a new one goes at the end of the text.
            RawHTMLEditing::ReplaceRange(*txtRawHTML, static_cast<int>(text.size()), 0, prefix + QStringLiteral(">"));
        } else {
            // Only the tag changes: the rest of the text, the caret and the
            // undo history stay.
            RawHTMLEditing::ReplaceRange(
                *txtRawHTML, tag.start, tag.length, prefix + tag.attributes + QStringLiteral(">"));
        }
        SetWindowModifiedVRX(true);
    }
}

// ---- the formatting bar ----

void wndMain::createActionButtons()
{
    // At a scale above 1 the buttons are 64 wide and use the 32 px pictures; otherwise they are 32
    // wide and use the small pictures.
    const double scale = ScalingFactor();
    const bool retina = scale > 1;
    const int width = retina ? 64 : 32;
    QImage letter(static_cast<int>(scale * 8), static_cast<int>(scale * 16), QImage::Format_ARGB32_Premultiplied);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(static_cast<int>(12 * scale));
    // Clears the shared image and draws one letter. The painter ends when the lambda returns, and
    // the caller copies the image before the next letter is drawn.
    const auto drawLetter = [&](const QString& text, bool bold, bool italic, bool underline) {
        letter.fill(Qt::transparent);
        QPainter p(&letter);
        QFont f = font;
        f.setBold(bold);
        f.setItalic(italic);
        f.setUnderline(underline);
        p.setFont(f);
        p.setPen(Qt::black);
        const QFontMetrics m(f);
        // Bold letters are centred vertically: with an image 16 high, a font height of 14 and an
        // ascent of 11, the baseline is 12. Other letters sit at the ascent.
        const int baseline = bold ? static_cast<int>((letter.height() - m.height()) / 2 + m.ascent()) : m.ascent();
        p.drawText(0, baseline, text);
    };
    // A null Picture becomes a null QImage.
    const auto picture = [](const Picture& p) { return p ? *p : QImage(); };
    struct Row {
        const char* id;
        const char* help;
        bool toggle;
        int align;
    };
    // The ids are what ABMessageControls_ButtonAction, rawTextChanged and txtWYSIWYG_SelChange
    // look buttons up by. Only bold, italic and underline are toggles, and only rtags and date
    // have Align 1.
    static const Row rows[] = {
        { "bold", "Bold Text", true, 0 },
        { "italic", "Italicize Text", true, 0 },
        { "underline", "Underline Text", true, 0 },
        { "align", "Align Text", false, 0 },
        { "font", "Text Font", false, 0 },
        { "fontsize", "Font Size", false, 0 },
        { "textcolor", "Text Color", false, 0 },
        { "image", "Insert Image", false, 0 },
        { "anchor", "Insert Link", false, 0 },
        { "rtags", "Insert To Recipient Variable", false, 1 },
        { "date", "Insert Date", false, 1 },
    };
    // The 11 matches the row count. Row i takes the icon from case i, and the default case serves
    // row 10, date.
    for (int i = 0; i < 11; ++i) {
        QImage icon;
        switch (i) {
        case 0:
            drawLetter(QStringLiteral("B"), true, false, false);
            icon = letter;
            break;
        case 1:
            drawLetter(QStringLiteral("I"), false, true, false);
            icon = letter;
            break;
        case 2:
            drawLetter(QStringLiteral("U"), false, false, true);
            icon = letter;
            break;
        case 3:
            icon = picture(ResourcePictures::align2());
            if (retina && !icon.isNull())
                icon = icon.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            break;
        case 4:
            icon = picture(retina ? ResourcePictures::Fonts32() : ResourcePictures::fonts_small());
            break;
        case 5:
            icon = picture(retina ? ResourcePictures::changefonts32() : ResourcePictures::change_fonts_small());
            break;
        case 6:
            icon = picture(retina ? ResourcePictures::color() : ResourcePictures::color_small());
            break;
        case 7:
            icon = picture(retina ? ResourcePictures::image() : ResourcePictures::image_small());
            break;
        case 8:
            icon = picture(retina ? ResourcePictures::Anchor_32x32() : ResourcePictures::Anchor_16x16());
            break;
        case 9:
            icon = picture(retina ? ResourcePictures::multiusers32() : ResourcePictures::multiusers_small());
            break;
        default:
            icon = picture(retina ? ResourcePictures::calendar_32x32() : ResourcePictures::calendar_16x16());
            break;
        }
        auto b = std::make_shared<ActionButton>();
        b->Identifier = QString::fromLatin1(rows[i].id);
        b->helptag = QString::fromLatin1(rows[i].help);
        b->Toggle = rows[i].toggle;
        b->Align = rows[i].align;
        b->CreateStandardButtonWithImage(icon, width);
        ABMessageControls->AddButton(b);
    }
}

void wndMain::ABMessageControls_ButtonAction(ActionButton* button)
{
    if (!button)
        return;
    const QString id = button->Identifier;
    // While plain text has focus, every button except rtags and date is refused. A toggle that the
    // press had switched on is reset.
    if (id != QLatin1String("rtags") && id != QLatin1String("date") && xFocusControl
        && xFocusControl == static_cast<QWidget*>(txtPlainText)) {
        ShowMessage(QStringLiteral("Styling options can only be applied to Styled Text messages and Raw HTML "
                                   "messages.\n\nPlease select one of these formats from the Format drop down menu."),
            false);
        button->SetVALUE(false);
        ABMessageControls->update();
        return;
    }
    if (id == QLatin1String("bold"))
        FormatSetBold();
    else if (id == QLatin1String("italic"))
        FormatSetItalic();
    else if (id == QLatin1String("underline"))
        FormatSetUnderline();
    else if (id == QLatin1String("font")) {
        QStringList names;
        std::vector<int> indexes;
        // Font items are read from index 1 up to the first null item. indexes maps a popup
        // position back to its menu index.
        for (int i = 1;; ++i) {
            MenuItem* item = menuMain::FontFontName(i);
            if (!item)
                break;
            names << item->Text();
            indexes.push_back(i);
        }
        const int chosen = askPopup(names, -1);
        if (chosen >= 0)
            FormatSetFont(indexes[chosen]);
    } else if (id == QLatin1String("align")) {
        int checked = -1;
        if (target() == Target::Styled) {
            const Qt::Alignment a = txtWYSIWYG->alignment();
            // The current alignment is marked only for styled text, testing centre, then right,
            // then left. Raw HTML opens with no entry marked.
            checked = (a & Qt::AlignHCenter) ? 1 : (a & Qt::AlignRight) ? 2 : (a & Qt::AlignLeft) ? 0 : -1;
        }
        const int chosen = askPopup(
            { QStringLiteral("Align left"), QStringLiteral("Align center"), QStringLiteral("Align right") }, checked);
        if (chosen == 0)
            FormatSetAlignLeft();
        else if (chosen == 1)
            FormatSetAlignCenter();
        else if (chosen == 2)
            FormatSetAlignRight();
    } else if (id == QLatin1String("textcolor"))
        FormatTextColor();
    else if (id == QLatin1String("fontsize"))
        FormatTextSize();
    else if (id == QLatin1String("image"))
        InsertImage();
    else if (id == QLatin1String("anchor"))
        InsertLink();
    else if (id == QLatin1String("rtags")) {
        // The same items, captions and tags as the menu at this moment.
        RunMenuEnablingPass();
        // Separators ("-") and disabled items are skipped, so a popup position maps to items at
        // the same index.
        std::vector<MenuItem*> items;
        QStringList captions;
        if (MenuItem* sub = menuMain::Instance()->FindItem(QStringLiteral("MessageInsertToData")))
            for (MenuItem* item : sub->Children())
                if (item->Text() != QLatin1String("-") && item->isEnabled()) {
                    items.push_back(item);
                    captions << item->Text();
                }
        const int chosen = askPopup(captions, -1);
        if (chosen >= 0)
            DispatchMenuCommand(items[chosen]);
    } else if (id == QLatin1String("date")) {
        const int chosen = askPopup({ QStringLiteral("Insert Short Date"), QStringLiteral("Insert Long Date"),
                                        QStringLiteral("Insert Short Time"), QStringLiteral("Insert Long Time") },
            -1);
        if (chosen == 0)
            InsertShortDate();
        else if (chosen == 1)
            InsertLongDate();
        else if (chosen == 2)
            InsertShortTime();
        else if (chosen == 3)
            InsertLongTime();
    }
    // The bar is repainted after every action, including cancelled popups.
    ABMessageControls->update();
}

// ---- insertion ----

bool wndMain::InsertIntoFocus(const QString& text)
{
    // Returns true only when no control has focus. Otherwise it returns false, even if
    // ReplaceSelection inserted nothing, and marks the window modified only when ReplaceSelection
    // reports a change.
    if (!xFocusControl)
        return true;
    if (TextTargets::ReplaceSelection(xFocusControl, text))
        SetWindowModifiedVRX(true);
    return false;
}

// These tags replace the selection literally in any focused control, plain text included.
bool wndMain::InsertShortDate() { return InsertIntoFocus(QStringLiteral("[--ShortDate--]")); }
bool wndMain::InsertLongDate() { return InsertIntoFocus(QStringLiteral("[--LongDate--]")); }
bool wndMain::InsertShortTime() { return InsertIntoFocus(QStringLiteral("[--ShortTime--]")); }
bool wndMain::InsertLongTime() { return InsertIntoFocus(QStringLiteral("[--LongTime--]")); }

void wndMain::InsertLink()
{
    const Target t = target();
    // Links and, below, images need the raw or styled editor. With plain text focused, nothing
    // opens.
    if (t == Target::None)
        return;
    auto* sheet = new wndIncludeHREF(this);
    MarkWorker(sheet, this, WorkerKind::ComposeDialog);
    sheet->SavedSelStart = TextTargets::SelStart(xFocusControl);
    sheet->SavedSelLength = TextTargets::SelLength(xFocusControl);
    sheet->modType = t == Target::Raw ? 2 : 1;
    sheet->ShowWithinVRX(this, false);
}

void wndMain::InsertImage()
{
    const Target t = target();
    if (t == Target::None)
        return;
    auto* sheet = new wndIncludeImage(this);
    MarkWorker(sheet, this, WorkerKind::ComposeDialog);
    sheet->SavedSelStart = TextTargets::SelStart(xFocusControl);
    sheet->SavedSelLength = TextTargets::SelLength(xFocusControl);
    sheet->modType = t == Target::Raw ? 2 : 1;
    // setupControls runs after the selection and modType are set and before the sheet shows.
    sheet->setupControls();
    sheet->ShowWithinVRX(this, false);
}

bool wndMain::InsertVariable(bool sequential)
{
    // Works with any focused control, plain text included, and returns true only when there is
    // none.
    if (!xFocusControl)
        return true;
    auto* sheet = new wndAssignVariableList(this);
    MarkWorker(sheet, this, WorkerKind::ComposeDialog);
    // The sheet gets the control itself along with the saved selection, and LoadData runs after
    // mSequential is set.
    sheet->xFocusControl = xFocusControl;
    // The raw HTML editor takes variable tags at its selection too.
    sheet->SavedSelStart = TextTargets::SelStart(xFocusControl);
    sheet->SavedSelLength = TextTargets::SelLength(xFocusControl);
    sheet->mSequential = sequential;
    sheet->LoadData();
    sheet->ShowWithinVRX(this, false);
    return false;
}

} // namespace qv
