#pragma once

#include "framework/SpellChecker.h"

#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

class QLineEdit;
class QMenu;

namespace qv
{

// Automatic spell checking of a QLineEdit: misspelt words are underlined
// (as text formats of the field's layout, which change neither its text nor
// its undo). After a change or a caret move the field is checked again once
// the event loop is free; a very long text is checked only around the caret,
// where the field shows it. Password and read-only fields are not checked.
// The word the caret stands at the end of is left alone while the field has
// the focus (it is still being typed). Without a dictionary nothing is
// checked.
class TextFieldSpelling : public QObject
{
    Q_OBJECT
public:
    // Owned by field.
    explicit TextFieldSpelling(QLineEdit* field);

    void SetEnabled(bool on);
    bool Enabled() const { return enabled_; }
    SpellChecker* Checker() const { return checker_.get(); }
    const std::vector<SpellRange>& Underlined() const { return underlined_; }
    void CheckNow();
    std::optional<SpellRange> MisspeltWordAt(int pos);
    void AddSuggestions(QMenu* menu, int pos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void schedule();
    void apply(const std::vector<SpellRange>& ranges);

    QLineEdit* field_;
    std::shared_ptr<SpellChecker> checker_;
    QTimer timer_;
    std::vector<SpellRange> underlined_;
    bool enabled_ = false;
};

} // namespace qv
