/*
 * Tests the large-XML warning window: its start state and layout, how the file name and size go
 * into the warning text, which answer each control leaves behind, and its use by ReadXMLFile once
 * the window prompt is installed. The modal tests arm a zero-delay timer with WhenShown before
 * calling ShowModal. The timer then fires from inside the modal event loop, finds the visible
 * window and drives its controls, and that closes the window so ShowModal returns.
 */
#include "lists/InstallLargeXMLWindowPrompt.h"
#include "lists/wndWarnXMLSize.h"
#include "model/LargeXMLPrompt.h"
#include "model/SystemPreferences.h"
#include "model/XMLFiles.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace
{

// Runs action on the modal window once it is shown.
void WhenShown(std::function<void(wndWarnXMLSize*)> action)
{
    // A zero-delay single shot runs only once control reaches an event loop, here the one that
    // ShowModal starts, so the window is already visible when the lambda searches the top-level
    // widgets.
    QTimer::singleShot(0, [action] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<wndWarnXMLSize*>(w); window && window->isVisible()) {
                action(window);
                return;
            }
        // If no visible warning window is found, the test records a failure instead of acting.
        ADD_FAILURE() << "warning window not shown";
    });
}

void PressKey(QWidget* w, Qt::Key key)
{
    // Only a key press is sent, with no release. That is enough for the window's key handling of
    // Return and Escape that these tests rely on.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// The window's File > Close command.
void CloseCommand(QWidget* w)
{
    // The command is found by its standard Close shortcut rather than by name, and it is triggered
    // directly, not pressed as a key.
    for (QAction* a : w->actions())
        if (a->shortcut() == QKeySequence(QKeySequence::Close)) {
            a->trigger();
            return;
        }
    ADD_FAILURE() << "no close command";
}

} // namespace

TEST(wndWarnXMLSize, LayoutAndStartState)
{
    wndWarnXMLSize w;
    // The central widget has a fixed design size before any file details are set.
    EXPECT_EQ(w.centralWidget()->size(), QSize(458, 169));
    EXPECT_FALSE(w.IncludeInWindowMenu);
    EXPECT_FALSE(w.StillLoad);
    EXPECT_FALSE(w.RememberDecision);
    EXPECT_FALSE(w.chkRemember()->isChecked());
    // No is the default button, so Return declines loading unless the user moves focus.
    EXPECT_TRUE(w.btnNo()->isDefault());
    EXPECT_FALSE(w.btnYes()->isDefault());
    EXPECT_EQ(w.chkRemember()->text(), QStringLiteral("Remember this decision"));
    // The warning text keeps its placeholder until SetFileDetails replaces it.
    EXPECT_TRUE(w.lblWarning()->text().contains(QStringLiteral("[FILENAME]")));
    // No caption is clipped.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*> { w.btnNo(), w.btnYes() })
        EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text()) + 12) << b->text().toStdString();
    EXPECT_GE(w.chkRemember()->width(), w.chkRemember()->sizeHint().width());
}

// The file's name and size go into the warning, and a long name grows the
// window instead of being cut off.
TEST(wndWarnXMLSize, FileDetailsAreNeverCutOff)
{
    // One short name and one name far too long for a single line. The long one checks that the
    // labels wrap and push the controls below them down.
    const QString names[] = { QStringLiteral("a.qvb"),
        QStringLiteral("Quarterly newsletter for every subscriber of the northern and southern regions, final "
                       "version with all corrections (copy 3).qvb") };
    for (const QString& name : names) {
        wndWarnXMLSize w;
        w.SetFileDetails(name, QStringLiteral("61.2 MB"));
        const QString text = w.lblWarning()->text();
        EXPECT_TRUE(text.contains(name) && text.contains(QStringLiteral("(61.2 MB)"))) << text.toStdString();
        for (QLabel* l : { w.lblWarning(), w.lblSmallInfo() })
            EXPECT_GE(l->height(), l->heightForWidth(l->width())) << name.size();
        // The three checks below keep the vertical order warning, small info, then buttons, with
        // no overlap and nothing past the bottom of the central widget.
        EXPECT_LE(w.lblWarning()->geometry().bottom(), w.lblSmallInfo()->y());
        EXPECT_LE(w.lblSmallInfo()->geometry().bottom(), w.btnNo()->y());
        EXPECT_LE(w.btnNo()->geometry().bottom(), w.centralWidget()->height());
        // Both buttons stay on one row, even when the text above them grows.
        EXPECT_EQ(w.btnNo()->y(), w.btnYes()->y());
    }
}

TEST(wndWarnXMLSize, AnswersFollowTheControls)
{
    // Each case gives the user's steps and the StillLoad and RememberDecision values expected once
    // the window closes.
    struct Case {
        const char* what;
        std::function<void(wndWarnXMLSize*)> act;
        bool stillLoad;
        bool remember;
    } cases[] = {
        { "Return", [](wndWarnXMLSize* w) { PressKey(w, Qt::Key_Return); }, false, false },
        { "tick, Escape",
            [](wndWarnXMLSize* w) {
                // Escape declines like No, but a ticked box is still kept as RememberDecision.
                w->chkRemember()->click();
                PressKey(w, Qt::Key_Escape);
            },
            false, true },
        { "tick, untick, Yes",
            [](wndWarnXMLSize* w) {
                w->chkRemember()->click();
                // Ticking twice leaves the box clear, so only the last state counts.
                w->chkRemember()->click();
                w->btnYes()->click();
            },
            true, false },
        { "tick, close command",
            [](wndWarnXMLSize* w) {
                w->chkRemember()->click();
                // The Close command behaves like No, and the tick is kept.
                CloseCommand(w);
            },
            false, true },
        { "tick, Yes",
            [](wndWarnXMLSize* w) {
                w->chkRemember()->click();
                w->btnYes()->click();
            },
            true, true },
    };
    for (const Case& c : cases) {
        // A new window for each case keeps one case's answer from carrying into the next.
        wndWarnXMLSize w;
        WhenShown(c.act);
        // ShowModal blocks until the step armed by WhenShown closes the window.
        w.ShowModal();
        EXPECT_FALSE(w.isVisible()) << c.what;
        EXPECT_EQ(w.StillLoad, c.stillLoad) << c.what;
        EXPECT_EQ(w.RememberDecision, c.remember) << c.what;
    }
}

TEST(wndWarnXMLSize, ReadXMLFileAsksThroughTheWindow)
{
    // TempHome gives the test its own home folder, so the remembered decision does not leak into
    // other tests.
    TempHome home;
    // From here on, ReadXMLFile asks about large files through wndWarnXMLSize.
    InstallLargeXMLWindowPrompt();
    const QString path = home.File(QStringLiteral("huge.xml"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Wrapping the large body in a tag keeps the file well-formed XML. The body alone sets the
        // size the prompt reports.
        f.write("<a>");
        f.write(QByteArray(52428800, 'x'));
        f.write("</a>");
    }
    QString shownText;
    // Answering No with Remember ticked both refuses this load and stores the refusal.
    WhenShown([&](wndWarnXMLSize* w) {
        shownText = w->lblWarning()->text();
        w->chkRemember()->click();
        w->btnNo()->click();
    });
    // The refused file reads as a folder item that does not exist.
    EXPECT_FALSE(ReadXMLFile(FolderItem(path), true).Exists());
    EXPECT_EQ(shownText,
        QStringLiteral("The XML file \"huge.xml\" is over 50 MB in size (50.0 MB). Are you sure you "
                       "wish to load it?"));
    // Remembered: the next read neither asks nor loads.
    EXPECT_FALSE(ReadXMLFile(FolderItem(path), true).Exists());
    // The ticked refusal shows up as the stored large-file skip decision.
    EXPECT_TRUE(SkipLargeFile());
    // Clearing the prompt undoes InstallLargeXMLWindowPrompt for any later tests.
    SetLargeXMLPrompt({});
}
