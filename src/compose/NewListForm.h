#pragma once

#include <QStringList>
#include <QWidget>

class QRadioButton;

namespace qv
{

class TextFieldUndo_OLD;

// The controls the two new-list windows share (the New List sheet of a
// document and the New Global List dialog): "Name:" with the name field, and
// "Type:" with "Contact List" (chosen at first) and "Variables List".
class NewListForm : public QWidget
{
    Q_OBJECT
public:
    explicit NewListForm(QWidget* parent = nullptr);

    TextFieldUndo_OLD* txtName = nullptr;
    // 0 "Contact List", 1 "Variables List".
    QRadioButton* radType[2] = { nullptr, nullptr };

    bool IsVariableList() const;
    // Applies the list-name rule to the typed name against the names of the
    // lists of the chosen kind: an empty name beeps and puts the focus in the
    // field, a refused one shows why. True when the name may be used.
    bool NameAccepted(const QStringList& namesOfSameKind);
};

} // namespace qv
