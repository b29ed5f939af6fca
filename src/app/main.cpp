#include "app/GuiMessageBox.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillvane"));
    QApplication::setOrganizationDomain(QStringLiteral("orvintasoft.com"));
    qv::InstallGuiMessageBox();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("untitled"));
    window.resize(800, 600);
    window.show();
    return app.exec();
}
