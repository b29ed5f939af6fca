#pragma once

#include "ui/base/WindowVRX.h"

#include <QImage>
#include <QPointer>
#include <QStringList>
#include <functional>

class QBoxLayout;
class QPushButton;

namespace qv
{

class ListBoxStriped;
class wndMain;

// Base of the sheets that work for one document window (new local list,
// recipient list and variable list choice, link, image and text size): the
// document (wParent), a content area laid out top to bottom, and a row of
// buttons at the bottom right. Closing a sheet applies nothing; a sheet is
// deleted when it closes.
class ComposeSheet : public WindowVRX
{
    Q_OBJECT
public:
    explicit ComposeSheet(wndMain* parent, const QString& title);

    QPointer<wndMain> wParent;

protected:
    // The column the subclass fills.
    QBoxLayout* Body() const { return body_; }
    // Adds a button to the bottom row (left to right); the default button
    // answers Return, the cancel button Escape.
    QPushButton* AddButton(const QString& caption, bool isDefault = false, bool isCancel = false);

    // A label and a list of lists in the body: the name in column 0 (its
    // cell tag the scope word "Global" or "Local"), the scope word again in
    // column 1 when scopeColumn; a double click on a row runs choose.
    ListBoxStriped* AddListChoice(const QString& label, bool scopeColumn, std::function<void()> choose);
    // Fills the list: the global lists' names, then the local ones', with
    // the global-list picture or localPicture; no row is left selected.
    static void FillListChoice(
        ListBoxStriped* list, const QStringList& global, const QStringList& local, const QImage& localPicture);

private:
    QBoxLayout* body_;
    QBoxLayout* buttons_;
};

// Refills every open assign-list sheet (wndAssignContactList,
// wndAssignVariableList) of every document, after a list was created or
// deleted.
void ReloadAssignSheets();

} // namespace qv
