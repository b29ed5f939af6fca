#pragma once

// A desktop opener for tests: while it lives, an "xdg-open" of its own comes
// first on PATH. It writes each file or address it is asked to open to a
// record (one a line) and ends with exitCode: 0 as when a program took it,
// 3 as xdg-open does when the desktop has no program for it (with
// xdg-open's own complaint on standard error). With kNoOpener the desktop
// has no xdg-open at all: PATH holds only an empty folder meanwhile.

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qv::test
{

class DesktopOpenerStandIn
{
public:
    static constexpr int kNoOpener = -1;

    explicit DesktopOpenerStandIn(int exitCode)
        : savedPath_(qgetenv("PATH"))
    {
        if (exitCode == kNoOpener) {
            qputenv("PATH", QFile::encodeName(dir_.path()));
            return;
        }
        const QString script = dir_.filePath(QStringLiteral("xdg-open"));
        WriteAll(script,
            QStringLiteral("#!/bin/sh\n"
                           "printf '%s\\n' \"$1\" >> '%1'\n"
                           "[ %2 -eq 0 ] || echo \"xdg-open: no method available for opening '$1'\" >&2\n"
                           "exit %2\n")
                .arg(Record())
                .arg(exitCode)
                .toUtf8());
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(dir_.path()) + ':' + savedPath_);
    }
    ~DesktopOpenerStandIn() { qputenv("PATH", savedPath_); }
    DesktopOpenerStandIn(const DesktopOpenerStandIn&) = delete;
    DesktopOpenerStandIn& operator=(const DesktopOpenerStandIn&) = delete;

    // What it was asked to open, in order.
    QStringList Opened() const
    {
        return QString::fromUtf8(ReadAll(Record())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // What it was asked to open, once every opener the program started has
    // answered.
    QStringList OpenedWhenAnswered() const
    {
        EXPECT_TRUE(RunUntil(AllAnswered));
        return Opened();
    }

    // Forgets what it was asked to open so far, once every opener already
    // started has answered: one still running would write after the clear.
    void Clear()
    {
        EXPECT_TRUE(RunUntil(AllAnswered));
        QFile::remove(Record());
    }

    // True once no opener the program started is running or unanswered.
    static bool AllAnswered()
    {
        return QCoreApplication::instance()->findChildren<QProcess*>(Qt::FindDirectChildrenOnly).isEmpty();
    }

private:
    QString Record() const { return dir_.filePath(QStringLiteral("opened")); }

    QTemporaryDir dir_;
    QByteArray savedPath_;
};

} // namespace qv::test
