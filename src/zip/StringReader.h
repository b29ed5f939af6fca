#pragma once

#include "zip/FileReader.h"

namespace qv
{

// Reads bytes held in memory. Open from construction; after Close it cannot
// be opened again (Open then raises NilObjectException). Its `bs` can also
// be handed to ZipArchive::Open to read an archive held in memory.
class StringReader : public FileReader
{
public:
    explicit StringReader(const QByteArray& data);
};

} // namespace qv
