// The General pane's default SMTP account: the server box's choices from the
// user's mail programs, and the handlers that store every edit at once.
#include "prefs/wndPreferences.h"

#include "compose/SystemMailAccounts.h"
#include "framework/PortNumber.h"
#include "settings/SecretStore.h"
#include "settings/modGlobals.h"
#include "ui/controls/AccountPassword.h"
#include "ui/controls/ComboBoxUndo.h"
#include "ui/controls/TextFieldUndo.h"

namespace qv
{

void wndPreferences::populateSMTPServers()
{
    const bool was = assigningValues;
    assigningValues = true;
    cmbSMTPServer_->clear();
    // Read once per window; rows and the three arrays stay in step.
    for (const SystemMailAccount& a : SystemMailAccounts::Read()) {
        sHosts << a.host;
        sPorts.push_back(a.port);
        sUsernames << a.user;
        cmbSMTPServer_->addItem(a.host);
    }
    // No row is chosen: the box shows the stored server (ConfigureControls).
    cmbSMTPServer_->setCurrentIndex(-1);
    assigningValues = was;
}

void wndPreferences::cmbSMTPServer_Change()
{
    const int k = cmbSMTPServer_->currentIndex();
    if (k < 0 || k >= static_cast<int>(sPorts.size()))
        return;
    QString port = QString::number(sPorts[static_cast<size_t>(k)]);
    if (port.isEmpty() || port == QLatin1String("0"))
        port = QStringLiteral("25");
    if (!assigningValues)
        modGlobals::mSMTPServer = sHosts[k];
    txtSMTPPort_->setText(port);
    txtSMTPUsername_->setText(sUsernames[k]);
    // A chosen account comes with its own password, whatever was typed.
    if (!assigningValues)
        password_->AccountChosen();
}

void wndPreferences::cmbSMTPServer_TextChanged()
{
    if (assigningValues)
        return;
    modGlobals::mSMTPServer = cmbSMTPServer_->currentText();
    password_->AccountEdited();
}

QString wndPreferences::CurrentAccountKey()
{
    if (modGlobals::mSMTPServer.isEmpty() && modGlobals::mSMTPUsername.isEmpty())
        return QString();
    return SecretStore::SMTPKey(modGlobals::mSMTPServer, modGlobals::mSMTPPort, modGlobals::mSMTPUsername);
}

void wndPreferences::txtSMTPPort_TextChange()
{
    if (assigningValues)
        return;
    // Only a real port is stored; an emptied field (on its way to another
    // number) keeps the last one.
    if (const int port = PortNumber::FromText(txtSMTPPort_->text())) {
        modGlobals::mSMTPPort = port;
        password_->AccountEdited();
    }
}

void wndPreferences::txtSMTPUsername_TextChange()
{
    if (assigningValues)
        return;
    modGlobals::mSMTPUsername = txtSMTPUsername_->text();
    password_->AccountEdited();
}

void wndPreferences::txtSMTPPassword_TextChange()
{
    if (assigningValues)
        return;
    modGlobals::mSMTPPassword = txtSMTPPassword_->text();
}

} // namespace qv
