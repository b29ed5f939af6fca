#pragma once

#include "framework/addressbook/AddressBookSource.h"

namespace qv
{

// vCard files the user chose: one .vcf file, or every .vcf and .vcard file
// of a folder (by name, not its subfolders), regular files only. Each card
// is a person; its CATEGORIES are the groups, and so is each contact list
// card (Evolution's export), whose members are the cards it names. A card's
// UID identifies it; a card without one is identified by its file and its
// place in the file.
class VCardAddressBook : public AddressBookSource
{
public:
    explicit VCardAddressBook(const QString& fileOrFolder)
        : path_(fileOrFolder)
    {
    }
    QString Location() const override { return path_; }
    void Read(AddressBookContents& contents) const override;

    // Files larger than this are not read.
    static constexpr qint64 kMaximumFileBytes = 64LL * 1024 * 1024;

private:
    QString path_;
};

} // namespace qv
