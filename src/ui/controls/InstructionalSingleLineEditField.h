#pragma once

#include <QLineEdit>
#include <cstdint>

namespace qv
{

// A single-line field that shows an instruction ("Enter Data Here...") in a
// light colour while it is empty, and gives its owner the typed text, never
// the instruction: GetText answers "" for a text equal to the instruction
// (letter case ignored). The instruction is shown by the field itself and is
// never part of its text.
class InstructionalSingleLineEditField : public QLineEdit
{
    Q_OBJECT
public:
    explicit InstructionalSingleLineEditField(QWidget* parent = nullptr);

    // Colour of the instruction (&hRRGGBB).
    uint32_t Colinstructions = 0xC0C0C0;
    QString InstructionalText = QStringLiteral("Enter Data Here...");
    bool HasFocus = false;

    QString GetText() const;
    // Applies InstructionalText and Colinstructions after a change.
    void ApplyInstruction();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace qv
