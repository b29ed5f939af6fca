#pragma once

#include <QValidator>

namespace qv
{

// The validator of every port field (the SMTP port of the preferences and of
// a document's send settings, the mailbox port): the field takes what
// PortNumber::CheckFieldText takes, so a text one field accepts, every other
// field accepts and reads as the same port. Install it with
// field->setValidator(new PortValidator(field)); the field owns it.
class PortValidator : public QValidator
{
public:
    explicit PortValidator(QObject* parent = nullptr);
    State validate(QString& input, int& position) const override;
};

} // namespace qv
