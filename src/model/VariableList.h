#pragma once

#include "model/QVBVariable.h"
#include "model/RecordArray.h"
#include "model/XMLData.h"
#include "model/XMLOut.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <pugixml.hpp>

namespace qv
{

class VariableList;
using VariableListRef = std::shared_ptr<VariableList>;

// A named list of mail-merge values. Like ContactList, it owns an array of
// shared variable references (MyVariables) with an identifier index, and a
// counter that only grows.
class VariableList
{
public:
    VariableList() = default;
    VariableList(const VariableList&) = delete;
    VariableList& operator=(const VariableList&) = delete;
    static VariableListRef Create() { return std::make_shared<VariableList>(); }

    RecordArray<QVBVariable>& MyVariables() { return variables_; }
    const RecordArray<QVBVariable>& MyVariables() const { return variables_; }

    QString Name;
    int32_t UniqueID = 0;

    int32_t returnVariableArrayPosFromUniqueID(int32_t identifier) const
    {
        return variables_.IndexOfUniqueID(identifier);
    }
    int32_t generateNewVariableUID() { return ++masterItemCount_; }
    VariableListRef duplicateMe() const;

    // Reads a variable-list element: the name is overwritten, the values
    // (empty ones included) are appended and numbered on from the counter.
    void SetupFromXML(const XMLData& data);
    // Appends one variable-list element to parent.
    void WriteToXML(pugi::xml_node parent) const;
    void WriteToXML(XMLOut& out) const;

    int32_t MasterItemCount() const { return masterItemCount_; }

private:
    RecordArray<QVBVariable> variables_;
    int32_t masterItemCount_ = 0;
};

} // namespace qv
