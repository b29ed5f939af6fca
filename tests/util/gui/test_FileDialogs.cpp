#include "support/TestSupport.h"
#include "support/WindowTestSupport.h"
#include "util/gui/FileDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QStandardPaths>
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

TEST(FileDialogs, DialogsStartInTheDocumentsFolderThenInTheLastOneUsed)
{
    // The program was started from some other folder.
    QTemporaryDir elsewhere;
    const QString before = QDir::currentPath();
    QDir::setCurrent(elsewhere.path());
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_TRUE(QDir().mkpath(documents));
    QString started;
    auto noteAndCancel = [&](QFileDialog* d) {
        started = d->directory().absolutePath();
        d->reject();
    };
    WhenFileDialogShows(noteAndCancel);
    EXPECT_TRUE(AskForFile(QStringLiteral("Open Document"), QString(), QString()).IsNil());
    EXPECT_EQ(started, QDir(documents).absolutePath());

    // A file chosen in another folder: the next dialogs start there.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.qvb"));
    qv::test::WriteAll(path, "x");
    WhenFileDialogShows([&](QFileDialog* d) {
        d->setDirectory(dir.path());
        d->selectFile(path);
        QMetaObject::invokeMethod(d, "accept");
    });
    EXPECT_EQ(AskForFile(QStringLiteral("Open Document"), QString(), QString()).NativePath(), path);
    WhenFileDialogShows(noteAndCancel);
    AskForSaveFile(QStringLiteral("Save Document"), QString(), QString(), QStringLiteral("b.qvb"));
    EXPECT_EQ(started, QDir(dir.path()).absolutePath());
    WhenFileDialogShows(noteAndCancel);
    AskForFile(QStringLiteral("Open Document"), QString(), QString());
    EXPECT_EQ(started, QDir(dir.path()).absolutePath());
    QDir::setCurrent(before);
}
