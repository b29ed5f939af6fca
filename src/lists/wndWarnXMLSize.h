#pragma once

#include "ui/base/WindowVRX.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace qv
{

// The modal question asked before an XML file of more than 50 MB is loaded.
// Its creator fills the file's name and size into lblWarning's text
// ("[FILENAME]", "[FILESIZE]"), shows it modally (ShowModal) and then reads
// StillLoad (the user chose Yes) and RememberDecision (the check box as it
// stood when the window closed). "No" is the default button (Return); Escape
// and the close command (Ctrl+W) answer No too, as does any way of closing
// other than Yes. Unlike other windows it is not deleted when it closes: its
// creator owns it and reads the answer afterwards.
class wndWarnXMLSize : public WindowVRX
{
    Q_OBJECT
public:
    explicit wndWarnXMLSize(QWidget* parent = nullptr);

    bool StillLoad = false;
    bool RememberDecision = false;

    QLabel* cvsAppIcon() const { return cvsAppIcon_; }
    QLabel* lblWarning() const { return lblWarning_; }
    QLabel* lblSmallInfo() const { return lblSmallInfo_; }
    QCheckBox* chkRemember() const { return chkRemember_; }
    QPushButton* btnYes() const { return btnYes_; }
    QPushButton* btnNo() const { return btnNo_; }

    // Puts the file's name and size into the warning and grows the window
    // downwards where the texts need more lines, so none is cut off.
    void SetFileDetails(const QString& displayName, const QString& sizeText);

    void chkRemember_Action();
    void btnYes_Action();
    void btnNo_Action();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CreateControls();
    void FitTexts();

    QLabel* cvsAppIcon_ = nullptr;
    QLabel* lblWarning_ = nullptr;
    QLabel* lblSmallInfo_ = nullptr;
    QCheckBox* chkRemember_ = nullptr;
    QPushButton* btnYes_ = nullptr;
    QPushButton* btnNo_ = nullptr;
};

} // namespace qv
