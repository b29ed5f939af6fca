#include "support/TestSupport.h"
#include "support/WindowTestSupport.h"
#include "util/gui/FileDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace qv;
using qv::test::WhenFileDialogShows;

namespace
{

QString FileNameField(QFileDialog* dialog)
{
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    return edit ? edit->text() : QString();
}

} // namespace

TEST(FileDialogs, SaveSuggestsACutNameAndReturnsTheChoice)
{
    QTemporaryDir dir;
    QString suggested;
    QString title;
    bool modal = false;
    const QString chosen = dir.filePath(QStringLiteral("chosen.qvb"));
    WhenFileDialogShows([&](QFileDialog* d) {
        suggested = FileNameField(d);
        title = d->windowTitle();
        modal = d->windowModality() == Qt::ApplicationModal;
        d->setOption(QFileDialog::DontUseNativeDialog);
        d->selectFile(chosen);
        QMetaObject::invokeMethod(d, "accept");
    });
    const FolderItem item = AskForSaveFile(QStringLiteral("Save Document"), QString(),
        QStringLiteral("Quillvane Document (*.qvb)"), QString(300, u'n') + QStringLiteral(".qvb"));
    EXPECT_EQ(suggested, QString(251, u'n') + QStringLiteral(".qvb"));
    EXPECT_EQ(title, QStringLiteral("Save Document"));
    EXPECT_TRUE(modal);
    EXPECT_EQ(item.NativePath(), chosen);
}

TEST(FileDialogs, CancelGivesNil)
{
    WhenFileDialogShows([](QFileDialog* d) { d->reject(); });
    EXPECT_TRUE(AskForSaveFile(QStringLiteral("Export List"), QString(), QString(), QStringLiteral("x")).IsNil());
    WhenFileDialogShows([](QFileDialog* d) { d->reject(); });
    EXPECT_TRUE(AskForFile(QStringLiteral("Open Document"), QString(), QString()).IsNil());
}

TEST(FileDialogs, OpenReturnsAnExistingFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.csv"));
    qv::test::WriteAll(path, "a,b\n");
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    QString title;
    WhenFileDialogShows([&](QFileDialog* d) {
        mode = d->fileMode();
        title = d->windowTitle();
        d->setDirectory(dir.path());
        d->selectFile(path);
        QMetaObject::invokeMethod(d, "accept");
    });
    const FolderItem item
        = AskForFile(QStringLiteral("Choose a CSV File"), QString(), QStringLiteral("CSV files (*.csv)"));
    EXPECT_EQ(mode, QFileDialog::ExistingFile);
    EXPECT_EQ(title, QStringLiteral("Choose a CSV File"));
    EXPECT_EQ(item.NativePath(), path);
}
