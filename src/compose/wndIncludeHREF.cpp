/*
 * A sheet that takes a URL and link text and inserts a link at the selection saved from one of the
 * main window's two editors. The caller sets modType and the saved selection before showing it.
 * Insert validates both fields, restores the selection, replaces it with the markup, marks the
 * window modified and closes.
 */
#include "compose/wndIncludeHREF.h"

#include "compose/TextTargets.h"
#include "compose/wndMain.h"
#include "editor/gui/CustomEditField.h"
#include "model/HTMLEntities.h"
#include "ui/controls/TextAreaUndo.h"
#include "ui/controls/TextFieldUndo_OLD.h"
#include "util/ShowMessage.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace qv
{

wndIncludeHREF::wndIncludeHREF(wndMain* parent)
    : ComposeSheet(parent, QStringLiteral("Include HREF"))
{
    auto* form = new QFormLayout();
    txtURL = new TextFieldUndo_OLD();
    txtURL->setObjectName(QStringLiteral("txtURL"));
    txtText = new TextFieldUndo_OLD();
    txtText->setObjectName(QStringLiteral("txtText"));
    txtURL->setMinimumWidth(300);
    form->addRow(QStringLiteral("URL:"), txtURL);
    form->addRow(QStringLiteral("Text:"), txtText);
    Body()->addLayout(form);
    btnCancel = AddButton(QStringLiteral("Cancel"), false, true);
    btnSet = AddButton(QStringLiteral("Insert"), true);
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(btnSet, &QPushButton::clicked, this, [this] { btnSet_Action(); });
}

void wndIncludeHREF::btnSet_Action()
{
    const QString url = txtURL->text();
    const QString text = txtText->text();
    const auto holds
        = [&](QChar a, QChar b) { return url.contains(a) || url.contains(b) || text.contains(a) || text.contains(b); };
    // The styled tag delimits its values with parentheses and sits in brackets, so these
    // characters are refused in either field; the check runs in HTML mode too.
    if (holds(QLatin1Char('('), QLatin1Char(')'))) {
        ShowMessage(QStringLiteral("The link name and url may not contain parentheses."), false);
        return;
    }
    if (holds(QLatin1Char('['), QLatin1Char(']'))) {
        ShowMessage(QStringLiteral("The link name and url may not contain brackets."), false);
        return;
    }
    // Without a host window nothing is inserted and the sheet stays open.
    if (!wParent)
        return;
    QWidget* target = modType == 2 ? static_cast<QWidget*>(wParent->txtRawHTML) : wParent->txtWYSIWYG;
    TextTargets::Select(target, SavedSelStart, SavedSelLength);
    // Only the URL is attribute-encoded in the HTML form; the link text goes in as typed, and the
    // styled tag takes both values raw.
    const QString markup = modType == 2
        ? QStringLiteral("<a href=\"") + EncodeHTMLAttribute(url) + QStringLiteral("\">") + text
            + QStringLiteral("</a>")
        : QStringLiteral("[HYPERLINK url=(") + url + QStringLiteral(") text=(") + text + QStringLiteral(")]");
    TextTargets::ReplaceSelection(target, markup);
    wParent->SetWindowModifiedVRX(true);
    close();
}

} // namespace qv
