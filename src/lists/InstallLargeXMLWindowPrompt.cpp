/*
 * Installs the large-list prompt: wndWarnXMLSize is shown modally with the file's name and size,
 * and its two choices are returned.
 */
#include "lists/InstallLargeXMLWindowPrompt.h"

#include "lists/wndWarnXMLSize.h"
#include "model/LargeXMLPrompt.h"

namespace qv
{

void InstallLargeXMLWindowPrompt()
{
    SetLargeXMLPrompt([](const QString& displayName, const QString& sizeText) {
        wndWarnXMLSize window;
        window.SetFileDetails(displayName, sizeText);
        window.ShowModal();
        return LargeXMLAnswer { window.StillLoad, window.RememberDecision };
    });
}

} // namespace qv
