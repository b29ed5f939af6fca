/*
 * Copies, reads and writes a VariableList. duplicateMe builds a new list that carries on the same
 * identifier counter, SetupFromXML appends the values of a variable-list element, and WriteToXML
 * writes a variable-list element back through XMLOut, with the name under list-setup and one
 * variable per value.
 */
#include "model/VariableList.h"

#include "model/XMLFiles.h"
#include "model/XMLNodeOut.h"

namespace qv
{

VariableListRef VariableList::duplicateMe() const
{
    auto copy = Create();
    // The counter is copied as well as the variables, so that identifiers the copy hands out later
    // go on from the same number and cannot collide with the copied ones.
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
    // An empty value is a value like any other: the list keeps its length,
    // and a sequential merge its turns.
    const QStringList values = data.GetArray(
        QStringLiteral("variables"), QStringLiteral("variable"), true, false, XMLData::EmptyItems::Keep);
    for (const QString& value : values) {
        auto variable = QVBVariable::Create(value);
        // Each value read gets a fresh identifier from the counter. For example, with the counter
        // at 3, reading two values numbers them 4 and 5 and leaves the counter at 5.
        variable->SetUniqueID(generateNewVariableUID());
        variables_.Append(std::move(variable));
    }
}

void VariableList::WriteToXML(pugi::xml_node parent) const
{
    XMLNodeOut out(parent);
    // This overload only wraps the pugixml parent in an XMLNodeOut, so both overloads produce the
    // same element.
    WriteToXML(out);
}

void VariableList::WriteToXML(XMLOut& out) const
{
    out.Open("variable-list");
    out.Open("list-setup");
    AppendXMLTextElement(out, "mName", Name, true);
    out.Close();
    QStringList values;
    values.reserve(variables_.Count());
    for (const QVBVariableRef& v : variables_)
        values.append(v->Value());
    AppendXMLStringArray(out, "variables", "variable", values, true);
    out.Close();
}

} // namespace qv
