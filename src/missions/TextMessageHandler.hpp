#pragma once
// One row of the phone's inbox, and the message viewer: shows the message with an unread mark
// until it has been opened once; tapping a row opens it in the viewer.
#include "engine/Reflect.hpp"
#include "missions/PhoneData.hpp"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

class TextMessageHandler : public engine::Component {
    SKY_COMPONENT(TextMessageHandler, engine::Component)
public:
    engine::AssetRef<TextMessage> textMessage;
    // The viewer is given its message at run time.
    const TextMessage* shownMessage = nullptr;
    engine::Ref<engine::Image> profilePicture;
    engine::Ref<engine::Image> unreadMessageIndicator;
    engine::Ref<engine::Text> messageNameText, messageContentText;
    engine::Ref<engine::Button> onClickTextMessageEvent;

    void Awake() override;
    void OnEnable() override;
    void ShowIndividualTextMessage();
    const TextMessage* Message() const { return shownMessage ? shownMessage : textMessage.get(); }
    // The saved read flag ("Message" + id).
    bool isOpened() const;
};

// A marker on the inbox list.
class TextMessagesListHandler : public engine::Component {
    SKY_COMPONENT(TextMessagesListHandler, engine::Component)
};
