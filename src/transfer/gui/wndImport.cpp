/*
 * Builds the Import window: a stack of four import pages (CSV, text, address book, web) and a
 * blank page, switched by a toolbar, with the window's height following the page shown. Open
 * creates the window hidden, links it to the editor, copies a contact list's web ID and secret,
 * and only then calls Initialize, which hands the window and those values to each page. EditorLink
 * gives an import callbacks into the editor that do nothing once the editor window is destroyed.
 * While isImporting is set, page switches beep, drops are refused, and close requests only set
 * bCancel.
 */
#include "transfer/gui/wndImport.h"

#include "settings/modGlobals.h"
#include "transfer/gui/ccImportAB.h"
#include "transfer/gui/ccImportCSV.h"
#include "transfer/gui/ccImportText.h"
#include "transfer/gui/ccImportWeb.h"
#include "ui/base/ListEditorHost.h"
#include "ui/base/TBImport.h"
#include "util/ShowMessage.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QLayout>
#include <QMimeData>
#include <QStackedWidget>
#include <QTimer>

namespace qv
{

namespace
{
// This is the fixed width of the page area. The window's width follows from it through the
// fixed-size layout.
constexpr int kWidth = 443;
// Index 4 is the empty widget added fifth to panMain_.
constexpr int kBlankPage = 4;
// Each panel's top + height.
constexpr int kHeights[] = { 298, 413, 288, 144 };
} // namespace

// An out-of-range index falls back to the CSV page's 298 (top 4 + height 294).
int wndImport::PanelHeight(int index) { return index >= 0 && index < 4 ? kHeights[index] : kHeights[0]; }

wndImport::wndImport(QWidget* parent)
    : WindowVRX(parent)
{
    setObjectName(QStringLiteral("wndImport"));
    setWindowTitle(QStringLiteral("Import"));
    // A movable modal dialog without title-bar buttons, not resizable.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::ApplicationModal);
    // Drops are then filtered by droppedFile.
    setAcceptDrops(true);

    panMain_ = new QStackedWidget(this);
    panMain_->setObjectName(QStringLiteral("panMain"));
    // Each panel sits in a plain holder, so its own geometry (margins included) is kept inside the
    // stacked page instead of being resized to fill it.
    auto page = [&](QWidget* panel, const QRect& r) {
        auto* holder = new QWidget;
        panel->setParent(holder);
        panel->setGeometry(r);
        panMain_->addWidget(holder);
    };
    csv_ = new ccImportCSV;
    csv_->setObjectName(QStringLiteral("myImportCSV"));
    page(csv_, QRect(10, 4, 422, 294));
    text_ = new ccImportText;
    text_->setObjectName(QStringLiteral("myImportText"));
    page(text_, QRect(10, 4, 423, 409));
    ab_ = new ccImportAB;
    ab_->setObjectName(QStringLiteral("myImportAB"));
    page(ab_, QRect(10, 4, 423, 284));
    web_ = new ccImportWeb;
    web_->setObjectName(QStringLiteral("myImportWeb"));
    // Top 9 + height 135 gives the web entry 144 in kHeights.
    page(web_, QRect(0, 9, 443, 135));
    // Being added fifth puts this page at index kBlankPage.
    panMain_->addWidget(new QWidget); // the blank page shown while the height changes
    setCentralWidget(panMain_);

    toolbar_ = new TBImport(this);
    toolbar_->setObjectName(QStringLiteral("TBImport1"));
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    toolbar_->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, toolbar_);
    // Clicks carrying no item are ignored. Others are routed by button name.
    connect(toolbar_, &NativeToolbar::Action, this, [this](ToolButton* item) {
        if (item)
            ToolbarHandleClick(item->Name());
    });
    TBImport1_Open();
    // The first page added (CSV) is current, so the window starts at its height.
    setContentHeight(kHeights[0]);
    AddMenuHandlers();
}

wndImport::~wndImport() = default;

// The order matters. SetEditor and the web ID and secret come before Initialize, because
// Initialize passes them to the pages. The window stays hidden until all of that is set.
wndImport* wndImport::Open(ListEditorHost& editor)
{
    auto* w = new wndImport;
    w->hide();
    w->ToolbarInitialize();
    w->SetEditor(editor);
    // Only a contact list supplies a web ID and secret. For a variable list both stay empty.
    if (const ContactListRef list = editor.WorkingContactList()) {
        w->ShortListName = list->UniqueWebID;
        w->listPassword = list->WebIDSecret;
    }
    w->Initialize();
    w->show();
    return w;
}

void wndImport::SetEditor(ListEditorHost& editor)
{
    host_ = &editor;
    wParent = editor.EditorWindow();
    contacts_ = editor.WorkingContactList();
    // A contact list wins. variables_ is set only when there is none.
    variables_ = contacts_ ? nullptr : editor.WorkingVariableList();
    editor.AddOwnedWindow(this);
    // Closing the editor closes its import window.
    if (wParent)
        connect(wParent, &QObject::destroyed, this, [this] {
            host_ = nullptr;
            close();
        });
}

ImportEditorLink wndImport::EditorLink()
{
    ImportEditorLink link;
    if (!wParent || !host_)
        return link;
    link.editor = wParent.data();
    link.contacts = contacts_;
    link.variables = contacts_ ? nullptr : variables_;
    // Each callback checks its own copy of the QPointer, so a callback run after the editor is
    // destroyed does nothing. The raw host is used only while that pointer is alive.
    QPointer<WindowVRX> editor = wParent;
    ListEditorHost* host = host_;
    link.ReloadList = [editor, host] {
        if (editor)
            host->WorkingCopyChanged();
    };
    link.SetWindowModifiedVRX = [editor](bool modified) {
        if (editor)
            editor->SetWindowModifiedVRX(modified);
    };
    // Every copy of the link shares one ImportRunning, which lives until the last copy is dropped.
    link.running = std::make_shared<ListEditorHost::ImportRunning>(*host_);
    return link;
}

void wndImport::Initialize()
{
    csv_->wParentImport = this;
    csv_->Initialize();
    text_->wParentImport = this;
    text_->Initialize();
    ab_->wParentImport = this;
    ab_->Initialize();
    web_->wParentImport = this;
    web_->ShortListName = ShortListName;
    web_->listPassword = listPassword;
    web_->Initialize();
}

// "TBCSV" matches the row "Tbcsv" because names are compared ignoring case.
void wndImport::Event_Open() { ToolbarHandleClick(QStringLiteral("TBCSV")); }

void wndImport::TBImport1_Open()
{
    // The toolbar's buttons carry their 64-pixel pictures for screens of
    // more than one pixel per point already.
}

void wndImport::setContentHeight(int height)
{
    // The window follows its content: the toolbar and the page area.
    panMain_->setFixedSize(kWidth, height);
    // SetFixedSize makes the window take its content's size, so a new fixed size for panMain_
    // resizes the whole window.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    layout()->activate();
}

void wndImport::ChangeTitle(int index, bool animate)
{
    // Pages cannot be switched during an import; the click only beeps.
    if (isImporting) {
        QApplication::beep();
        return;
    }
    if (index < 0 || index > 3)
        return;
    const int newHeight = kHeights[index];
    ToolButton* item = toolbar_->Item(index);
    setWindowTitle(item->Caption() + QStringLiteral(" Import"));
    item->SetPushed(true);
    const int currentHeight = panMain_->height();
    // The blank page is painted at the old height first, so the resize happens with no page
    // content on screen.
    if (animate && index != panMain_->currentIndex() && newHeight != currentHeight) {
        panMain_->setCurrentIndex(kBlankPage);
        repaint();
    }
    // The last panel is remembered only when the page actually changes.
    if (index != panMain_->currentIndex())
        modGlobals::winImportToolbarLastPanel = index;
    if (newHeight != currentHeight)
        setContentHeight(newHeight);
    if (panMain_->currentIndex() != index)
        panMain_->setCurrentIndex(index);
    // Only the shown panel's button stays pushed.
    for (int i = 0; i < toolbar_->Count(); ++i)
        toolbar_->Item(i)->SetPushed(i == index);
}

void wndImport::ToolbarHandleClick(const QString& name)
{
    static const struct {
        const char* name;
        const char* identifier;
    } rows[] = {
        { "Tbcsv", "com.orvintasoft.quillvane.macToolbarImportRevision2.csv" },
        { "TbText", "com.orvintasoft.quillvane.macToolbarImportRevision2.text" },
        { "TBAddressBook", "com.orvintasoft.quillvane.macToolbarImportRevision2.ab" },
        { "TBWeb", "com.orvintasoft.quillvane.macToolbarImportRevision2.web" },
    };
    // Either the short name or the identifier matches, ignoring case. The row index is the page
    // index, so the rows must stay in page order.
    for (int i = 0; i < 4; ++i) {
        if (name.compare(QLatin1String(rows[i].name), Qt::CaseInsensitive) == 0
            || name.compare(QLatin1String(rows[i].identifier), Qt::CaseInsensitive) == 0) {
            ChangeTitle(i, true);
            return;
        }
    }
    QApplication::beep();
    ShowMessage(QStringLiteral("Event was not handled for this toolbar item. Please contact Orvinta Software."));
}

void wndImport::FinishedImport(bool completed)
{
    // Only the web page receives finish notices. While any other page is shown, the notice is
    // dropped.
    if (panMain_->currentIndex() == 3)
        web_->FinishedImport(completed);
}

void wndImport::CancelOrClose()
{
    // During an import, Cancel only sets bCancel instead of closing.
    if (isImporting)
        bCancel = true;
    else
        close();
}

void wndImport::CloseImportWindow()
{
    // After the import's finishing step has returned.
    QTimer::singleShot(0, this, [this] { close(); });
}

bool wndImport::Event_CancelClose(bool)
{
    if (isImporting) {
        bCancel = true;
        return true;
    }
    return false;
}

QString wndImport::droppedFile(const QMimeData* data) const
{
    const int page = panMain_->currentIndex();
    // A drop is accepted only on the CSV (0) or text (1) page, outside an import, with exactly one
    // URL that is a local file. Otherwise the empty string tells both drag handlers to refuse it.
    if (isImporting || (page != 0 && page != 1) || !data->hasUrls() || data->urls().size() != 1)
        return QString();
    const QUrl url = data->urls().first();
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

void wndImport::dragEnterEvent(QDragEnterEvent* event)
{
    if (!droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void wndImport::dropEvent(QDropEvent* event)
{
    const QString path = droppedFile(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    // Page 0 goes to the CSV importer; the only other page droppedFile lets through is the text
    // page.
    if (panMain_->currentIndex() == 0)
        csv_->ImportCSVFile(FolderItem(path));
    else
        text_->ReadFile(FolderItem(path));
}

} // namespace qv
