#pragma once
// The phone's data assets: a contact of the contact list and a text message of the inbox.
#include "engine/Reflect.hpp"

#include <string>

struct Contact {
    SKY_RECORD(Contact)
public:
    // A sprite name.
    std::string profilePicture;
    std::string contactName;
    std::string contactNumber;
};

struct TextMessage {
    SKY_RECORD(TextMessage)
public:
    std::string profilePicture;
    int messageId = 0;
    std::string messageName;
    std::string messageContent;
};
