#pragma once

#include "compose/ComposeSheet.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace qv
{

// The "Include Image" sheet: a picture from a URL or from one of the
// document's attachments, with a description, put at the saved selection of
// the raw HTML editor (modType 2: an "img" element after the selected text)
// or of the styled editor (modType 1: a "[REMOTEIMAGE ...]" or
// "[LOCALIMAGE ...]" tag in place of the selection).
class wndIncludeImage : public ComposeSheet
{
    Q_OBJECT
public:
    explicit wndIncludeImage(wndMain* parent);

    int modType = 1;
    int SavedSelStart = 0;
    int SavedSelLength = 0;
    QRadioButton* RDOURL = nullptr;
    QLineEdit* txtURL = nullptr;
    QRadioButton* rdoAttachment = nullptr;
    QComboBox* popAttachments = nullptr;
    QLabel* lblSmallInfo = nullptr;
    QLineEdit* txtText = nullptr;
    QPushButton* PushButton1 = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnSet = nullptr;

    // Lists the document's attachments by file name.
    void setupControls();
    void btnSet_Action();

private:
    // Insert is enabled by the chosen option: a URL typed, or an attachment
    // listed.
    void updateInsert();
};

} // namespace qv
