#pragma once

#include "ui/base/WindowVRX.h"

#include <functional>

namespace qv
{

// The document window. This is the plain window the application opens for
// a new or existing mailing document: it carries the menu bar, its title and
// its document file and modified state. The composer fills it in.
class wndMain : public WindowVRX
{
    Q_OBJECT
public:
    wndMain();

    void ToolbarInitialize();
    void setupControls();
    // Titles a window that has a document file after the file.
    void LoadSettings();

    // What a window with unsaved changes asks before it closes.
    enum class SaveAnswer { Save, DontSave, Cancel };
    using SaveQuestion = std::function<SaveAnswer(wndMain*)>;
    // Replaces the question (tests); returns the one replaced.
    static SaveQuestion SetSaveQuestion(SaveQuestion question);

protected:
    bool Event_CancelClose(bool appQuitting) override;
};

} // namespace qv
