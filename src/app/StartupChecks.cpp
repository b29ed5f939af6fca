/*
 * Runs the second half of start-up through the AppServices entries, skipping each empty one: theme
 * colours, help book, the shared random generator and the update client, then the two checks that
 * can abort, then program settings and the unsupported-system warning. Only after all of these are
 * the start-up flags changed and the application told that the preferences are loaded.
 */
#include "app/App.h"
#include "app/AppServices.h"
#include "app/SharedGlobals.h"
#include "settings/modGlobals.h"
#include "ui/shell/menuMain.h"
#include "update/VelmorUpdates.h"
#include "util/ErrorTrail.h"
#include "util/ShowMessage.h"

#include <QCoreApplication>

namespace qv::SharedGlobals
{

namespace
{
bool fail(const QString& first, const QString& second)
{
    // Only the first text goes to the error trail; the user sees both texts, separated by an empty
    // line.
    ErrorTrail::LogMessage(first);
    ShowMessage(first + QStringLiteral("\n\n") + second, false);
    return false;
}
} // namespace

bool RunStartupChecks()
{
    const AppServices& s = Services();
    if (s.InitThemeColors)
        s.InitThemeColors();

    bHelpBookRegistered = s.RegisterHelpBook && s.RegisterHelpBook() == 0;
    // A registered help book makes the menu's own help item and its divider unnecessary, so both
    // are hidden.
    if (bHelpBookRegistered) {
        if (MenuItem* help = menuMain::HelpHelp())
            help->setVisible(false);
        if (MenuItem* divider = menuMain::OfficialHelpDivider())
            divider->setVisible(false);
    }

    SharedRandom = std::make_shared<QRandomGenerator>(QRandomGenerator::securelySeeded());

    // The update-feed client lives as long as the application.
    delete SharedUpdateFeedClient.data();
    // The previous client is deleted first, so a repeated call replaces it instead of leaving two
    // clients parented to the application.
    SharedUpdateFeedClient = new VelmorUpdates(QCoreApplication::instance());

    const FolderItem exe = s.ExecutableFile ? s.ExecutableFile() : FolderItem();
    if (exe.IsNil() || !exe.Exists())
        return fail(
            QStringLiteral("This application was unable to find the executable file from where it was launched."),
            QStringLiteral("Please report this error to Orvinta Software along with details about the "
                           "installation of this application."));

    if (s.LoadRequiredImages && !s.LoadRequiredImages())
        return fail(QStringLiteral("Failed to load required images for this application."),
            QStringLiteral("Please redownload this program."));

    if (s.LoadProgramSettings)
        s.LoadProgramSettings();

    if (modGlobals::showUnsupportedWarning && !(s.IsSupportedOS ? s.IsSupportedOS() : IsSupportedOS()))
        if (s.ShowUnsupportedWarning)
            s.ShowUnsupportedWarning();

    // bStartingUp is cleared before EventLoadedPrefs runs, and new documents are accepted only
    // after EventLoadedPrefs returns.
    bStartingUp = false;
    App::Instance()->EventLoadedPrefs();
    bAcceptNewDocuments = true;
    return true;
}

} // namespace qv::SharedGlobals
