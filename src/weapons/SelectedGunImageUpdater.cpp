/*
 * Keeps one image in step with the selected gun: it listens for gun changes while enabled and
 * takes the sprite from the weapon price list.
 */
#include "weapons/SelectedGunImageUpdater.hpp"

#include "core/base/GameObjectsContainer.hpp"
#include "core/base/UIObjectsContainer.hpp"
#include "core/save/PlayerPrefsHandler.hpp"
#include "engine/GameObject.hpp"
#include "engine/ui/Image.hpp"
#include "weapons/WeaponPricesContainer_SO.hpp"

SKY_DEFINE_COMPONENT(SelectedGunImageUpdater) {
    r.Field("imageToUpdate", &SelectedGunImageUpdater::imageToUpdate);
    r.Method("UpdateImage", &SelectedGunImageUpdater::UpdateImage);
}

void SelectedGunImageUpdater::OnEnable() {
    if (!imageToUpdate) imageToUpdate = GetComponent<engine::Image>();
    listener_ = PlayerPrefsHandler::OnCurrentGunChangedCallBack.AddListener([this] { UpdateImage(); }, this);
    listening_ = true;
    // The gun may have changed while nothing was listening, so the first icon is set without
    // waiting for an event.
    UpdateImage();
}

void SelectedGunImageUpdater::OnDisable() {
    if (listening_) PlayerPrefsHandler::OnCurrentGunChangedCallBack.RemoveListener(listener_);
    listening_ = false;
}

void SelectedGunImageUpdater::UpdateImage() {
    engine::Image* image = imageToUpdate.get();
    if (!image) return;
    const int id = PlayerPrefsHandler::CurrentSelectedGun();
    if (id < 0) {
        if (UIObjectsContainer* ui = UIObjectsContainer::Instance()) image->sprite = ui->punchSprite;
        return;
    }
    GameObjectsContainer* scene = GameObjectsContainer::Instance();
    const WeaponPricesContainer_SO* list = scene ? scene->weaponPricesContainer_SO.get() : nullptr;
    // The id is the index into the price list. An id past its end, such as 3 in a list of 3,
    // leaves the old sprite in place.
    if (list && id < static_cast<int>(list->priceListForWeapons.size())) image->sprite = list->priceListForWeapons[id].weaponIcon;
}
