/*
 * Fills an inbox row or the viewer from one message and records that the message was opened.
 * Enabling the object copies the message's picture, name and content to whichever widgets are set;
 * a tap saves the read flag and hands the message to the phone controller. Both take it from
 * Message(), so a message given at run time wins over the designer's asset, and it must be given
 * before the object is enabled to be shown.
 */
#include "missions/TextMessageHandler.hpp"

#include "core/save/PlayerPrefsHandler.hpp"
#include "engine/GameObject.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "missions/MobilePhoneInterfaceController.hpp"

SKY_DEFINE_COMPONENT(TextMessageHandler) {
    using T = TextMessageHandler;
    r.Field("textMessage", &T::textMessage);
    r.Field("profilePicture", &T::profilePicture);
    r.Field("unreadMessageIndicator", &T::unreadMessageIndicator);
    r.Field("messageNameText", &T::messageNameText);
    r.Field("messageContentText", &T::messageContentText);
    r.Method("ShowIndividualTextMessage", &T::ShowIndividualTextMessage);
}

SKY_DEFINE_COMPONENT(TextMessagesListHandler) {}

void TextMessageHandler::Awake() {
    onClickTextMessageEvent = GetComponent<engine::Button>();
    // Its own listener, tied to this component: other listeners on the button are not its to remove.
    if (engine::Button* button = onClickTextMessageEvent.get())
        button->onClick.AddListener([this] { ShowIndividualTextMessage(); }, this);
}

bool TextMessageHandler::isOpened() const {
    const TextMessage* m = Message();
    return m && PlayerPrefsHandler::GetMessageReadStatus(m->messageId);
}

void TextMessageHandler::OnEnable() {
    const TextMessage* m = Message();
    if (!m) return;
    if (engine::Image* picture = profilePicture.get()) picture->sprite = m->profilePicture;
    if (engine::Text* name = messageNameText.get()) name->SetText(m->messageName);
    if (engine::Text* content = messageContentText.get()) content->SetText(m->messageContent);
    // The mark is brought up to date only here, so a row that stays enabled keeps its old mark
    // until it is next enabled.
    if (engine::Image* mark = unreadMessageIndicator.get()) mark->gameObject()->SetActive(!isOpened());
}

void TextMessageHandler::ShowIndividualTextMessage() {
    const TextMessage* m = Message();
    if (!m) return;
    // Saved before the phone is called, so whatever that call enables already reads this message
    // as opened.
    PlayerPrefsHandler::SetMesssageReadStatus(m->messageId, true);
    if (MobilePhoneInterfaceController* phone = MobilePhoneInterfaceController::Instance()) phone->ShowIndividualTextMessage(m);
}
