/*
 * Copies a contact's picture, name and number into the row's widgets once, in Awake; an unset
 * widget is skipped, and a row without a contact keeps what its widgets already show.
 */
#include "missions/ContactHandler.hpp"

#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"

SKY_DEFINE_COMPONENT(ContactHandler) {
    r.Field("contact", &ContactHandler::contact);
    r.Field("profilePicture", &ContactHandler::profilePicture);
    r.Field("contactName", &ContactHandler::contactName);
    r.Field("contactNumber", &ContactHandler::contactNumber);
}

void ContactHandler::Awake() {
    const Contact* c = contact.get();
    if (!c) return;
    if (engine::Image* picture = profilePicture.get()) picture->sprite = c->profilePicture;
    if (engine::Text* name = contactName.get()) name->SetText(c->contactName);
    if (engine::Text* number = contactNumber.get()) number->SetText(c->contactNumber);
}
