#include "model/VariableList.h"

#include "model/XMLFiles.h"

namespace qv
{

VariableListRef VariableList::duplicateMe() const
{
    auto copy = Create();
    copy->masterItemCount_ = masterItemCount_;
    copy->variables_.Reserve(variables_.Count());
    for (const QVBVariableRef& v : variables_)
        copy->variables_.Append(v->duplicateMe());
    copy->Name = Name;
    copy->UniqueID = UniqueID;
    return copy;
}

void VariableList::SetupFromXML(const XMLData& data)
{
    Name = data.GetXMLData(QStringLiteral("list-setup")).GetURLDecodedString(QStringLiteral("mName"), QString());
    // Empty values are left out, as the stored files have always been read.
    const QStringList values = data.GetArray(QStringLiteral("variables"), QStringLiteral("variable"), true, false);
    for (const QString& value : values) {
        auto variable = QVBVariable::Create(value);
        variable->SetUniqueID(generateNewVariableUID());
        variables_.Append(std::move(variable));
    }
}

void VariableList::WriteToXML(pugi::xml_node parent) const
{
    pugi::xml_node list = parent.append_child("variable-list");
    pugi::xml_node setup = list.append_child("list-setup");
    AppendXMLTextElement(setup, "mName", Name, true);
    if (variables_.isEmpty())
        return;
    QStringList values;
    values.reserve(variables_.Count());
    for (const QVBVariableRef& v : variables_)
        values.append(v->Value());
    AppendXMLStringArray(list, "variables", "variable", values, true);
}

} // namespace qv
