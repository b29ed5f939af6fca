/*
 * Shows a blocking question with Save, Don't Save and Cancel, and maps the clicked button to a
 * SaveChangesAnswer.
 */
#include "ui/base/SaveChangesQuestion.h"

#include <QMessageBox>
#include <QPushButton>

namespace qv
{

SaveChangesAnswer AskSaveChanges(QWidget* parent, const QString& what, const QString& title, QPointer<QWidget>* shown)
{
    QMessageBox box(parent);
    // Window-modal: it blocks only the parent's window, not the whole program.
    box.setWindowModality(Qt::WindowModal);
    box.setIcon(QMessageBox::Warning);
    if (!title.isEmpty())
        box.setWindowTitle(title);
    box.setText(QStringLiteral("Do you want to save changes to %1 before closing?").arg(what));
    box.setInformativeText(QStringLiteral("If you don't save, your changes will be lost. "));
    QPushButton* save = box.addButton(QStringLiteral("&Save"), QMessageBox::AcceptRole);
    QPushButton* dontSave = box.addButton(QStringLiteral("&Don't Save"), QMessageBox::DestructiveRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(save);
    // shown points at the box only while exec runs, and is cleared before the local box is
    // destroyed.
    if (shown)
        *shown = &box;
    box.exec();
    if (shown)
        *shown = nullptr;
    if (box.clickedButton() == save)
        return SaveChangesAnswer::Save;
    // Any other ending, whether the Cancel button, Escape or the box being closed through shown,
    // gives Cancel.
    return box.clickedButton() == dontSave ? SaveChangesAnswer::DontSave : SaveChangesAnswer::Cancel;
}

} // namespace qv
