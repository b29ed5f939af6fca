#pragma once

#include "../compose/ComposeTestSupport.h"
#include "compose/DocumentWorkers.h"
#include "lists/InstallListEditors.h"
#include "lists/ListEditorWindow.h"
#include "ui/controls/ListBoxStriped.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>

namespace qv::test
{

// Once a question other than besides shows (the one up now), checks its
// text and the start of its explanation and presses its button named
// button (without the "&").
inline void AnswerNextQuestion(
    QMessageBox* besides, const QString& text, const QString& explanationStart, const QString& button)
{
    WhenModalShows<QMessageBox>(
        [=](QMessageBox* box) {
            EXPECT_EQ(box->text(), text);
            EXPECT_TRUE(box->informativeText().startsWith(explanationStart)) << box->informativeText().toStdString();
            for (QAbstractButton* b : box->buttons())
                if (b->text().remove(u'&') == button)
                    QTest::mouseClick(b, Qt::LeftButton);
        },
        [=](QMessageBox* box) { return box != besides; });
}

// A document window with the list editors installed and their questions
// answered by the test.
class ListEditorTest : public ComposeTest
{
protected:
    void SetUp() override
    {
        ComposeTest::SetUp();
        InstallListEditors();
        ListEditorWindow::questions().SaveChanges = [this](ListEditorWindow*) {
            ++editorSaveAsked;
            return editorSaveAnswer;
        };
        ListEditorWindow::questions().ConfirmDelete = [this](ListEditorWindow*, const QString& message) {
            editorConfirmations << message;
            return editorConfirmAnswer;
        };
    }

    void TearDown() override
    {
        editorSaveAnswer = 1;
        ComposeTest::TearDown();
        ListEditorWindow::ResetQuestions();
    }

    // The editor the document opened for its selected local list.
    template <class Editor> Editor* EditSelectedList()
    {
        doc->listsEdit();
        const QList<QWidget*> workers = doc->WorkerWindows();
        auto* editor = workers.isEmpty() ? nullptr : qobject_cast<Editor*>(workers.first());
        if (editor)
            QApplication::setActiveWindow(editor);
        return editor;
    }

    // Types text into a cell as the in-place editor stores it.
    static void Type(ListEditorWindow* e, int row, int column, const QString& text)
    {
        e->lstItems()->SetCell(row, column, text);
        emit e->lstItems()->CellAction(row, column);
    }

    wndMain* doc = nullptr;
    int editorSaveAsked = 0;
    int editorSaveAnswer = 1;
    QStringList editorConfirmations;
    bool editorConfirmAnswer = true;
};

} // namespace qv::test
