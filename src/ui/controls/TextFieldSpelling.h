#pragma once

#include "ui/controls/SpellingUnderliner.h"

class QLineEdit;

namespace qv
{

// Spell checking of a QLineEdit: misspelt words are underlined as text
// formats of the field's layout, which change neither its text nor its undo.
// A very long text is checked only around the caret, where the field shows
// it. Password and read-only fields are not checked.
class TextFieldSpelling : public SpellingUnderliner
{
    Q_OBJECT
public:
    // Owned by field.
    explicit TextFieldSpelling(QLineEdit* field);

protected:
    void Follow(bool on) override;
    bool Checkable() const override;
    bool Editable() const override;
    std::vector<SpellRange> Find(SpellChecker& checker) override;
    QString TextAround(int pos, int* start) const override;
    void Draw(const std::vector<SpellRange>& ranges) override;
    void Replace(const SpellRange& range, const QString& word, const QString& replacement) override;

private:
    QLineEdit* field_;
};

} // namespace qv
