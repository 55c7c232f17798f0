/*
 * Moves the player between the guns of a rack, the Weapons list, and updates the ammo, health-kit
 * and grenade texts of the HUD. Awake turns the saved gun id into a rack index and works out which
 * guns are owned; Update then maps input to SelectNext or SelectPrevious, and SelectWeapon_Func
 * picks by index. A switch changes previousWeapon and currentWeapon at once and leaves the visible
 * swap to SelectRoutine after a delay. Rack indices are used inside; saved data and unlocks use
 * gun ids, which are the index plus weaponStartingIndexAsZero.
 */
#include "weapons/WeaponSelector.hpp"

#include "core/audio/GlobalAudioPlayer.hpp"
#include "core/base/GameObjectsContainer.hpp"
#include "core/base/ModalPanel.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/base/UIObjectsContainer.hpp"
#include "core/save/PlayerPrefsHandler.hpp"
#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/Log.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "weapons/BulletCountController.hpp"
#include "weapons/PlayerGunInterface.hpp"
#include "weapons/PlayerGunsBaseInformation.hpp"
#include "weapons/PlayerShootingController.hpp"
#include "weapons/WeaponPricesContainer_SO.hpp"
#include "weapons/WeaponReport.hpp"

#include <cmath>

SKY_DEFINE_COMPONENT(WeaponSelector) {
    using W = WeaponSelector;
    r.Field("weaponStartingIndexAsZero", &W::weaponStartingIndexAsZero);
    r.Field("Weapons", &W::Weapons);
    r.Field("lastGrenade", &W::lastGrenade);
    r.Field("selectInterval", &W::selectInterval);
    r.Field("nextselect", &W::nextselect);
    r.Field("hideweapons", &W::hideweapons);
    r.Field("oldhideweapons", &W::oldhideweapons);
    r.Method("SelectWeapon_Func", &W::SelectWeapon_Func);
    r.Method("RecheckHaveWeaponsList", &W::RecheckHaveWeaponsList);
    r.Method("UpdateAmmoTextAndBar", &W::UpdateAmmoTextAndBar);
    r.Method("UpdateHealthUi", &W::UpdateHealthUi);
    r.Method("UpdateGernadeUi", &W::UpdateGernadeUi);
    r.Method("showAIM", &W::showAIM);
    r.Method("playSwithSound", &W::playSwithSound);
}

namespace {
// Remembers the controller that holds the listener, so OnDisable removes it from that same object
// even if Instance() returns another by then. The static is shared by every WeaponSelector.
engine::Ref<BulletCountController>& CountsSubscribed() {
    static engine::Ref<BulletCountController> counts;
    return counts;
}

void Activate(const engine::Ref<engine::Transform>& gun, bool on) {
    if (engine::Transform* t = gun.get()) t->gameObject()->SetActive(on);
}
}  // namespace

int WeaponSelector::grenade() const { return PlayerPrefsHandler::Grenades(); }
void WeaponSelector::SetGrenade(int value) { PlayerPrefsHandler::SetGrenades(value); }

// Gives null for an index outside the rack, an empty entry or an object without gun data, so
// callers need only one check.
PlayerGunsBaseInformation* WeaponSelector::GunAt(int index) const {
    if (!ValidIndex(index)) return nullptr;
    engine::Transform* t = Weapons[index].get();
    return t ? t->GetComponent<PlayerGunsBaseInformation>() : nullptr;
}

bool WeaponSelector::Owned(int index) const {
    return index >= 0 && index < static_cast<int>(HaveWeapons.size()) && HaveWeapons[index];
}

PlayerGunsBaseInformation* WeaponSelector::GetCurrentWeapon() const { return GunAt(currentWeapon); }

// Saved ids count from weaponStartingIndexAsZero: with an offset of 3, id 5 is rack index 2.
PlayerGunsBaseInformation* WeaponSelector::GetWeaponByTypeForUIPurpose(GunTypeInSelection slot) const {
    return GunAt(PlayerPrefsHandler::GetCurrentSelectedGun(slot) - weaponStartingIndexAsZero);
}

// ---------------------------------------------------------------- start-up

void WeaponSelector::Awake() {
    // Every gun starts switched off. Awake only settles the index; the object is turned on later
    // by SelectRoutine or ShowRoutine.
    for (auto& gun : Weapons) Activate(gun, false);
    const int saved = PlayerPrefsHandler::GetCurrentSelectedGun(GunTypeInSelection::TwoHanded);
    currentWeapon = saved - weaponStartingIndexAsZero;
    if (!ValidIndex(currentWeapon)) {
        // A saved gun the rack does not hold: start with the first gun instead of indexing past the rack.
        if (!Weapons.empty())
            engine::Log::Warning(this, "gun rack: saved gun " + std::to_string(saved) + " is not in the rack of " +
                                       std::to_string(Weapons.size()) + "; the first gun is used");
        currentWeapon = 0;
    }
    previousWeapon = currentWeapon;
    canswitch = true;
    HaveWeapons.assign(Weapons.size(), false);
    // The first gun counts as owned whatever the save says, which gives cycling a gun to fall back
    // on.
    if (!HaveWeapons.empty()) HaveWeapons[0] = true;
    if (!PlayerPrefsHandler::IsGunsWithZeroPriceAlreadyPurchased()) {
        GameObjectsContainer* scene = GameObjectsContainer::Instance();
        const WeaponPricesContainer_SO* prices = scene ? scene->weaponPricesContainer_SO.get() : nullptr;
        if (prices) {
            // Row indices are gun ids already, so no rack offset is applied. The flag below is set
            // only once a list was found, so a start without one tries again next time.
            for (size_t id = 0; id < prices->priceListForWeapons.size(); ++id)
                if (prices->priceListForWeapons[id].price == 0.f) PlayerPrefsHandler::UnlockGunWithID(static_cast<int>(id));
            PlayerPrefsHandler::SetIsGunsWithZeroPriceAlreadyPurchased(true);
        } else if (!Weapons.empty()) {
            // The store brings the list; until then the rack owns its first gun and the bought ones.
            engine::Log::Info(this, "gun rack: no weapon price list; the free guns are unlocked once there is one");
        }
    }
    // Has to follow the unlocks above, or the guns just made free would not count as owned until
    // the next check.
    RecheckHaveWeaponsList();
}

void WeaponSelector::Start() {
    UpdateHealthUi();
    UpdateGernadeUi();
}

void WeaponSelector::OnEnable() {
    if (BulletCountController* counts = BulletCountController::Instance()) {
        countsListener_ = counts->onCurrentBulletsValueChange.AddListener([this] { UpdateAmmoTextAndBar(); }, this);
        listening_ = true;
        CountsSubscribed() = counts;
    }
    RecheckHaveWeaponsList();
}

void WeaponSelector::OnDisable() {
    if (!listening_) return;
    listening_ = false;
    if (BulletCountController* counts = CountsSubscribed().get()) counts->onCurrentBulletsValueChange.RemoveListener(countsListener_);
}

// Only adds ownership and never takes it away, so the first gun set in Awake stays owned. The
// resize covers a rack that has grown since; new entries start as not owned.
void WeaponSelector::RecheckHaveWeaponsList() {
    HaveWeapons.resize(Weapons.size(), false);
    for (size_t i = 0; i < HaveWeapons.size(); ++i)
        if (PlayerPrefsHandler::IsGunUnlocked(static_cast<int>(i) + weaponStartingIndexAsZero)) HaveWeapons[i] = true;
}

// ---------------------------------------------------------------- HUD

std::string WeaponSelector::AmmoText(int count, int clipSize) {
    // The text is the remainder, then the number of full clips: 37 bullets with a clip of 10 read
    // 7/3, and 30 read 0/3. A clip size of 0 or less counts as 1, which avoids a division by zero.
    const int c = clipSize > 0 ? clipSize : 1;
    return std::to_string(count % c) + "/" + std::to_string(count / c);
}

float WeaponSelector::AmmoBarFill(int count, int clipSize) {
    const float c = static_cast<float>(clipSize > 0 ? clipSize : 1);
    // The same remainder as a fraction: 37 with a clip of 10 fills 0.7, and an exact multiple such
    // as 30 gives an empty bar.
    return std::fmod(static_cast<float>(count), c) / c;
}

void WeaponSelector::UpdateAmmoTextAndBar() {
    PlayerGunsBaseInformation* gun = GetCurrentWeapon();
    BulletCountController* counts = BulletCountController::Instance();
    UIObjectsContainer* ui = UIObjectsContainer::Instance();
    if (!gun || !counts || !ui) return;
    const int n = counts->GetBulletsByType(gun->bulletType);
    const std::string text = AmmoText(n, gun->clipSize);
    for (auto& label : ui->ammoText)
        if (engine::Text* t = label.get()) t->SetText(text);
    if (engine::Image* bar = ui->ammoFillerBar.get()) bar->SetFillAmount(AmmoBarFill(n, gun->clipSize));
}

void WeaponSelector::UpdateHealthUi() {
    if (UIObjectsContainer* ui = UIObjectsContainer::Instance())
        if (engine::Text* t = ui->healthKitText.get()) t->SetText(std::to_string(PlayerPrefsHandler::HealthKits()));
}

void WeaponSelector::UpdateGernadeUi() {
    if (UIObjectsContainer* ui = UIObjectsContainer::Instance())
        if (engine::Text* t = ui->grenadeText.get()) t->SetText(std::to_string(grenade()));
}

void WeaponSelector::showAIM(bool show) {
    // Under a panel that covers the game the reticle stays hidden (the fire controller's rule).
    if (!show || ModalPanel::AnyShown()) return;
    if (UIObjectsContainer* ui = UIObjectsContainer::Instance())
        if (engine::Image* aim = ui->aimImage.get()) aim->gameObject()->SetActive(true);
}

void WeaponSelector::playSwithSound() { GlobalAudioPlayer::PlaySFX("SwitchWeapon"); }

// ---------------------------------------------------------------- selection

void WeaponSelector::Update() {
    const float now = engine::Time::time();
    const bool ready = now > nextselect && canswitch;
    const float cycle = engine::Input::GetAxis("CycleWeapons");
    if (ready && (cycle > 0.f || engine::Input::GetButtonDown("Select Next Weapon") ||
                  (engine::Input::GetButtonDown("CycleWeapons") && !hideweapons))) {
        SelectNext();
    } else if (ready && !hideweapons && (cycle < 0.f || engine::Input::GetButtonDown("Select Previous Weapon"))) {
        SelectPrevious();
    } else if (ready && engine::Input::GetButtonDown("Fire")) {
        BulletCountController* counts = BulletCountController::Instance();
        // Pulling the trigger with no bullets left moves on to the next gun.
        if (counts && counts->currentBullets() <= 0) SelectNext();
    }
    if (hideweapons != oldhideweapons)
        StartCoroutine(hideweapons ? HideRoutine(currentWeapon) : ShowRoutine(currentWeapon));
}

void WeaponSelector::SelectNext() {
    nextselect = engine::Time::time() + selectInterval;
    int next = currentWeapon;
    const int count = static_cast<int>(Weapons.size());
    // Steps forward with wrap-around and stops at the first owned gun or at index 0. With guns 0
    // and 2 owned in a rack of four, going on from 2 tries 3 and ends at 0. An empty rack never
    // enters the loop.
    for (int step = 0; step < count; ++step) {
        next = next + 1 >= count ? 0 : next + 1;
        if (Owned(next) || next == 0) break;
    }
    SwitchTo(next);
    onGunChange.Invoke();
}

void WeaponSelector::SwitchTo(int next) {
    previousWeapon = currentWeapon;
    currentWeapon = next;
    // When no other gun is owned, the search comes back to the same one, and sound and swap are
    // skipped. SelectNext and SelectPrevious still raise onGunChange.
    if (previousWeapon == currentWeapon) return;
    playSwithSound();
    StartSelect(currentWeapon);
}

void WeaponSelector::SelectPrevious() {
    nextselect = engine::Time::time() + selectInterval;
    // Going back does not wrap round: at the first gun it only selects that gun again.
    if (currentWeapon == 0) {
        playSwithSound();
        StartSelect(currentWeapon);
    } else {
        int next = currentWeapon - 1;
        while (next > 0 && !Owned(next)) --next;
        SwitchTo(next < 0 ? 0 : next);
    }
    onGunChange.Invoke();
}

// Drops the request while the interval runs, switching is locked or guns are hidden. An index that
// is not owned leaves currentWeapon as it was, and that gun is selected again.
void WeaponSelector::SelectWeapon_Func(int index) {
    const float now = engine::Time::time();
    if (!(now > nextselect) || !canswitch || hideweapons) return;
    nextselect = now + selectInterval;
    if (Owned(index)) {
        previousWeapon = currentWeapon;
        currentWeapon = index;
        if (previousWeapon == currentWeapon) {
            onGunChange.Invoke();
            return;
        }
    }
    playSwithSound();
    // While the component is inactive only the index changes and no swap is started.
    if (isActiveAndEnabled()) StartSelect(currentWeapon);
    onGunChange.Invoke();
}

void WeaponSelector::StartSelect(int index) {
    // Checked here because SelectRoutine indexes Weapons directly.
    if (!ValidIndex(index)) {
        engine::Log::Error(this, "gun rack: no gun at rack index " + std::to_string(index));
        return;
    }
    StartCoroutine(SelectRoutine(index));
}

engine::Routine WeaponSelector::SelectRoutine(int index) {
    // The shooting controller gets the new gun before the delay, while the object swap waits until
    // after it.
    if (PlayerCharacterScriptsContainer* p = PlayerCharacterScriptsContainer::Instance())
        if (PlayerShootingController* shooting = p->shootingController.get())
            shooting->playerGunsBaseInformation = GunAt(index);
    co_await engine::WaitForSeconds(kSelectDelay);
    // Off before on: when both indices name the same gun, as can happen in SelectPrevious at the
    // first gun, it must end up active. The index was fixed at the start, while previousWeapon is
    // read only now, after the delay.
    if (ValidIndex(previousWeapon)) Activate(Weapons[previousWeapon], false);
    Activate(Weapons[index], true);
    if (auto* gun = dynamic_cast<PlayerGunInterface*>(GunAt(index))) gun->doNormal();
    onGunChange.Invoke();
    PlayerPrefsHandler::SetCurrentSelectedGun(index + weaponStartingIndexAsZero);
    engine::Json detail = {{"rackIndex", index}, {"gunId", index + weaponStartingIndexAsZero}};
    if (engine::Transform* t = Weapons[index].get()) detail["gun"] = t->gameObject()->name;
    if (UIObjectsContainer* ui = UIObjectsContainer::Instance())
        if (!ui->ammoText.empty())
            if (engine::Text* label = ui->ammoText[0].get()) detail["ammoText"] = label->text;
    WeaponReport::Note("gun switched", detail);
}

// The index is fixed when the routine starts, so a gun change during the delay does not alter
// which gun is hidden.
engine::Routine WeaponSelector::HideRoutine(int index) {
    co_await engine::WaitForSeconds(kShowHideDelay);
    if (ValidIndex(index)) Activate(Weapons[index], false);
    // What was applied, not what is asked now: a mode change inside the wait is seen next frame.
    oldhideweapons = true;
}

engine::Routine WeaponSelector::ShowRoutine(int index) {
    co_await engine::WaitForSeconds(kShowHideDelay);
    if (ValidIndex(index)) {
        Activate(Weapons[index], true);
        if (auto* gun = dynamic_cast<PlayerGunInterface*>(GunAt(index))) gun->doNormal();
    }
    oldhideweapons = false;
}
