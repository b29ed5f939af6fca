/*
 * Hands FileReader a memory stream over a copy of the bytes, so the reader starts open.
 */
#include "zip/StringReader.h"

namespace qv
{

StringReader::StringReader(const QByteArray& data) { bs = BinaryStream::FromBytes(data); }

} // namespace qv
