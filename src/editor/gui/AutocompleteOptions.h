#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <memory>

namespace qv
{

// The completions an editor's owner offers for the word at the caret. The
// owner fills Options (in the order to list them) and LongestCommonPrefix
// (the text every option begins with; used only with two or more options);
// the editor fills Prefix (the trimmed word asked about) and
// CurrentPathComponent (the part of Prefix after its last ".").
class AutocompleteOptions
{
public:
    QString Prefix;
    QString LongestCommonPrefix;
    QStringList Options;
    QString CurrentPathComponent;
};

using AutocompleteOptionsPtr = std::shared_ptr<AutocompleteOptions>;

} // namespace qv

Q_DECLARE_METATYPE(qv::AutocompleteOptionsPtr)
