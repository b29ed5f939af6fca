/*
 * Builds the user text for a file error code. fullText picks a fixed label and explanation for
 * each known code. Any other code is filled into the unknown-code label, and for codes in the
 * range FolderItem uses for raw errno values the system's description of that errno is added after
 * it. FileErrorText then returns the whole text or cuts it down to the label.
 */
#include "util/FolderItemExtension.h"

#include "framework/FolderItem.h"

#include <QtGlobal>

namespace qv
{

namespace
{

// FolderItem reports an operating-system error without a code of its own as
// kOtherErrorBase minus errno (EIO gives -1005).
constexpr int kOtherErrorBase = FileError::kOtherErrorBase;
// Bounds the errno range accepted when mapping a code back. With a base of -1000, codes from -1001
// down to -5095 qualify.
constexpr int kHighestErrno = 4095;

// Label and explanation are separated by two of these, and FileErrorText cuts at the first one.
const QString kLineEnd = QStringLiteral("\n");

QString labelAndExplanation(const QString& label, const QString& explanation)
{
    return label + kLineEnd + kLineEnd + explanation;
}

QString fullText(int code)
{
    switch (code) {
    case -5000:
        return labelAndExplanation(FolderItemExtension_kAccessDenied5000(),
            FolderItemExtension_kTheCurrentUserDoesNotHaveTheApplicablePermissionsToTheFile());
    case FileError::DirectoryFull:
        return labelAndExplanation(
            FolderItemExtension_kDirectoryIsFullCode33(), FolderItemExtension_kTheDestinationDirectoryWasFull());
    case FileError::DiskFull:
        return labelAndExplanation(
            FolderItemExtension_kNoSpaceLeftOnDiskCode34(), FolderItemExtension_kTheDestinationDiskWasFull());
    case FileError::DestDoesNotExist:
        return labelAndExplanation(FolderItemExtension_kDestdoesnotexisterrorCode100(),
            FolderItemExtension_kDestinationDoesNotExistCopyfiletoOrMovefileto());
    case FileError::FileNotFound:
        return labelAndExplanation(
            FolderItemExtension_kFileNotFoundCode101(), FolderItemExtension_kTheFileWasNotFound());
    case FileError::AccessDenied:
        return labelAndExplanation(FolderItemExtension_kAccessDeniedCode102(),
            FolderItemExtension_kAccessWasDeniedYouDontHavePermissionsToAccessTheSpecifiedLocation());
    case FileError::NotEnoughMemory:
        return labelAndExplanation(
            FolderItemExtension_kNotEnoughMemoryCode103(), FolderItemExtension_kTheSystemHasRunOutOfAvailableMemory());
    case FileError::FileInUse:
        return labelAndExplanation(FolderItemExtension_kFileInUseCode104(), FolderItemExtension_kTheFileIsInUse());
    case FileError::InvalidName:
        return labelAndExplanation(
            FolderItemExtension_kInvalidNameCode105(), FolderItemExtension_kInvalidNameSpecified());
    default:
        break;
    }
    // Only the first "[^0]" is replaced, since its length of 4 is fixed. A translation without the
    // placeholder keeps its label without the code.
    QString unknown = FolderItemExtension_kUnknownFileSystemErrorCode();
    const qsizetype at = unknown.indexOf(QStringLiteral("[^0]"));
    if (at >= 0)
        unknown.replace(at, 4, QString::number(code));
    // -1005 gives errno 5 and that errno's system text. -1000 is excluded, so errno 0 is never
    // described. -5000 lies in the range but the switch has already handled it.
    if (code < kOtherErrorBase && code >= kOtherErrorBase - kHighestErrno)
        return labelAndExplanation(unknown, qt_error_string(kOtherErrorBase - code));
    return unknown;
}

} // namespace

QString FileErrorText(int code, bool labelOnly)
{
    const QString text = fullText(code);
    if (!labelOnly)
        return text;
    const qsizetype end = text.indexOf(kLineEnd);
    // Unknown-code texts without an errno part have no line end and come back whole.
    return end < 0 ? text : text.left(end);
}

} // namespace qv
