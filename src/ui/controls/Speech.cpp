/*
 * Sends speech either to a test hook or to one QTextToSpeech engine, created on first use and
 * parented to the application. Speak, Stop and SetHook share both through function-local statics.
 */
#include "ui/controls/Speech.h"

#include <QCoreApplication>
#include <QTextToSpeech>

namespace qv::Speech
{

namespace
{
Hook& hook()
{
    static Hook h;
    return h;
}

QTextToSpeech* engine()
{
    static QTextToSpeech* tts = nullptr;
    // Before a QCoreApplication exists, no engine is made and null is returned; a later call tries
    // again.
    if (!tts && QCoreApplication::instance())
        tts = new QTextToSpeech(QCoreApplication::instance());
    return tts;
}
} // namespace

void Speak(const QString& text)
{
    if (hook()) {
        hook()(text);
        return;
    }
    if (QTextToSpeech* tts = engine()) {
        tts->stop();
        tts->say(text);
    }
}

void Stop()
{
    if (hook()) {
        hook()(QString());
        return;
    }
    if (QTextToSpeech* tts = engine())
        tts->stop();
}

Hook SetHook(Hook h)
{
    Hook old = std::move(hook());
    hook() = std::move(h);
    return old;
}

} // namespace qv::Speech
