#pragma once

#include "ui/controls/SpellingUnderliner.h"

class QTextEdit;

namespace qv
{

// Spell checking of a QTextEdit: the misspelt words of the part of the text
// on screen are underlined as extra selections of the area (those others set
// are kept), so a long text costs no more than what is shown.
class TextAreaSpelling : public SpellingUnderliner
{
    Q_OBJECT
public:
    // Owned by area.
    explicit TextAreaSpelling(QTextEdit* area);

protected:
    void Follow(bool on) override;
    bool Editable() const override;
    std::vector<SpellRange> Find(SpellChecker& checker) override;
    QString TextAround(int pos, int* start) const override;
    void Draw(const std::vector<SpellRange>& ranges) override;
    void Replace(const SpellRange& range, const QString& word, const QString& replacement) override;

private:
    QTextEdit* area_;
};

} // namespace qv
