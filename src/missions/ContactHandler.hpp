#pragma once
// One row of the phone's contact list.
#include "engine/Reflect.hpp"
#include "missions/PhoneData.hpp"

namespace engine {
class Image;
class Text;
}  // namespace engine

class ContactHandler : public engine::Component {
    SKY_COMPONENT(ContactHandler, engine::Component)
public:
    engine::AssetRef<Contact> contact;
    engine::Ref<engine::Image> profilePicture;
    engine::Ref<engine::Text> contactName, contactNumber;

    void Awake() override;
};
