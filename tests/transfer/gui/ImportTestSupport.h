#pragma once

#include "support/TestSupport.h"
#include "support/WindowTestSupport.h"
#include "transfer/gui/ccImportCSV.h"
#include "transfer/gui/ccImportText.h"
#include "transfer/gui/wndImport.h"
#include "ui/base/ListEditorHost.h"
#include "ui/base/TBImport.h"
#include "ui/base/WindowVRX.h"
#include "ui/controls/ListBoxStriped.h"

#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace qv::test
{

// A list editor window as the import sees one: its working list, and a
// record of what the import did to it. As the list editors do, it refuses
// to close while an import runs, and closes the windows it opened.
class TestListEditor : public WindowVRX, public ListEditorHost
{
public:
    explicit TestListEditor(bool contacts = true)
    {
        setAttribute(Qt::WA_DeleteOnClose, false); // tests own it
        if (contacts) {
            list = ContactList::Create();
            for (int i = 0; i < 12; ++i)
                list->FieldNames[static_cast<size_t>(i)] = QStringLiteral("Custom %1").arg(i + 1);
        } else {
            variables = VariableList::Create();
        }
    }
    ContactListRef list;
    VariableListRef variables;
    int changes = 0;
    int refusedCloses = 0;

    WindowVRX* EditorWindow() override { return this; }
    ContactListRef WorkingContactList() const override { return list; }
    VariableListRef WorkingVariableList() const override { return variables; }
    std::vector<int> SelectedItemIndexes() const override { return {}; }
    void WorkingCopyChanged() override
    {
        ++changes;
        SetWindowModifiedVRX(true);
    }
    bool SaveList() override { return true; }

protected:
    bool Event_CancelClose(bool) override
    {
        if (IsImportRunning()) {
            ++refusedCloses;
            return true;
        }
        return !CloseOwnedWindows();
    }
};

// Chooses path in the next file dialog.
inline void ChooseInFileDialog(const QString& path)
{
    WhenFileDialogShows([path](QFileDialog* d) {
        d->selectFile(path);
        QMetaObject::invokeMethod(d, "accept");
    });
}

// Clicks the import window's toolbar button at index.
inline void ClickToolbarButton(wndImport* w, int index)
{
    QWidget* button = w->TBImport1()->widgetForAction(w->TBImport1()->Item(index));
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Clicks the "Map To" cell of row in a panel's preview and picks caption in
// the menu that opens (an empty caption dismisses it); the menu's captions
// are returned.
inline QStringList MapColumn(ImportFilePanel* panel, int row, const QString& caption)
{
    QStringList offered;
    QMetaObject::Connection c = QObject::connect(panel, &ImportFilePanel::DestinationMenuShown, [&](QMenu* menu) {
        QAction* pick = nullptr;
        for (QAction* a : menu->actions()) {
            offered << a->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
            if (!caption.isEmpty() && a->text() == caption)
                pick = a;
        }
        if (pick)
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(pick).center());
        else
            menu->close();
    });
    ListBoxStriped* list = panel->PreviewList;
    QApplication::setActiveWindow(list->window());
    QCoreApplication::processEvents(); // the view lays out what was just added
    list->scrollTo(list->Model()->index(row, 1));
    const QRect cell = list->visualRect(list->Model()->index(row, 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    QObject::disconnect(c);
    return offered;
}

inline QString MapCaption(ImportFilePanel* panel, int row)
{
    return panel->DestinationCaption(panel->xFieldAssignedDestinations[static_cast<size_t>(row)]);
}

inline QStringList SourceTexts(ImportFilePanel* panel)
{
    QStringList texts;
    for (int r = 0; r < panel->PreviewList->RowCount(); ++r)
        texts << panel->PreviewList->Cell(r, 0);
    return texts;
}

// Opens an import window for editor as the editor's Import does.
inline wndImport* OpenImport(TestListEditor& editor)
{
    wndImport* w = wndImport::Open(editor);
    QApplication::setActiveWindow(w);
    return w;
}

} // namespace qv::test
