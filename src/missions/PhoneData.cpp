/*
 * Registers the fields of both phone records by name; a field added to either struct needs its own
 * line here to be reflected.
 */
#include "missions/PhoneData.hpp"

SKY_DEFINE_RECORD(Contact) {
    r.Field("profilePicture", &Contact::profilePicture);
    r.Field("contactName", &Contact::contactName);
    r.Field("contactNumber", &Contact::contactNumber);
}

SKY_DEFINE_RECORD(TextMessage) {
    r.Field("profilePicture", &TextMessage::profilePicture);
    r.Field("messageId", &TextMessage::messageId);
    r.Field("messageName", &TextMessage::messageName);
    r.Field("messageContent", &TextMessage::messageContent);
}
