/*
 * Hands its designer-set line, or its list of lines, to the shared dialogue box, either from
 * OnEnable, after a wait, or when PrintText is called by name or from code. Disabling can close
 * the box again.
 */
#include "missions/TypeWriteTextCaller.hpp"

#include "engine/audio/AudioSource.hpp"
#include "missions/TypeWritterController.hpp"

SKY_DEFINE_COMPONENT(TypeWriteTextCaller) {
    using T = TypeWriteTextCaller;
    r.Field("initialWaitTimeBeforeCalling", &T::initialWaitTimeBeforeCalling);
    r.Field("doPlayOnEnable", &T::doPlayOnEnable);
    r.Field("doStopOnDisable", &T::doStopOnDisable);
    r.Field("doHaveTextArray", &T::doHaveTextArray);
    r.Field("_textToPrint", &T::_textToPrint);
    r.Field("audioClipToPlay", &T::audioClipToPlay);
    r.Field("_textToPrintArray", &T::_textToPrintArray);
    r.Field("audioClipToPlayArray", &T::audioClipToPlayArray);
    r.Field("audioSource", &T::audioSource);
    r.Method("PrintText", &T::PrintText);
}

void TypeWriteTextCaller::Awake() {
    // A source set by the designer is kept; the one on this object is only the fallback.
    if (!audioSource) audioSource = GetComponent<engine::AudioSource>();
}

void TypeWriteTextCaller::OnEnable() {
    if (!doPlayOnEnable) return;
    if (initialWaitTimeBeforeCalling == 0.f)
        PrintText();
    else if (initialWaitTimeBeforeCalling > 0.f)
        StartCoroutine(PrintAfterWait());
}

engine::Routine TypeWriteTextCaller::PrintAfterWait() {
    co_await engine::WaitForSeconds(initialWaitTimeBeforeCalling);
    PrintText();
}

void TypeWriteTextCaller::PrintText() {
    TypeWritterController* box = TypeWritterController::Instance();
    if (!box) return;
    if (doHaveTextArray) {
        // The clips go along with the lines, so the box can start each one as its line begins.
        box->PrintTextArray(_textToPrintArray, audioClipToPlayArray);
        return;
    }
    box->PrintText(_textToPrint);
    // The single line's clip plays from this component's own source and is not passed to the box,
    // which would otherwise play it a second time.
    if (audioClipToPlay)
        if (engine::AudioSource* source = audioSource.get()) source->PlayOneShot(audioClipToPlay);
}

void TypeWriteTextCaller::OnDisable() {
    if (!doStopOnDisable) return;
    if (TypeWritterController* box = TypeWritterController::HasInstance() ? TypeWritterController::Instance() : nullptr)
        box->CloseChatBox();
}
