/*
 * Tracks achievements: the definitions are loaded from asset files, while unlocked, claimed and
 * progress values live in the global preference store under keys made from the id. A request
 * reaches AchievementsControl by id, header or pointer; it writes the new state, tells the
 * registered observers and notes the event in the report. The list answers by refilling the rows
 * with that id, and the other observer by playing a sound and fading the pop-up. A claim goes the
 * other way, from a row's button to Data_Container and then into the store. Observers register in
 * Start with the control that Awake put in Instance, so that control has to be awake first.
 */
#include "missions/Achievements.hpp"

#include "core/save/Data_Container.hpp"
#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/PrefStore.hpp"
#include "engine/Report.hpp"
#include "engine/Runtime.hpp"
#include "engine/Transform.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"

#include <algorithm>

namespace Varnoth {

// ---- The data ----

SKY_DEFINE_RECORD(Achievement) {
    // Definition data only: these fields say nothing of whether the player has unlocked or claimed
    // it, which is read from the preference store.
    r.Field("id", &Achievement::id);
    r.Field("header", &Achievement::header);
    r.Field("icon_lock", &Achievement::icon_lock);
    r.Field("icon_unlock", &Achievement::icon_unlock);
    r.Field("targetProgressValue", &Achievement::targetProgressValue);
    r.Field("rewardValue", &Achievement::rewardValue);
}

// A progress achievement is an achievement: its files load wherever achievements are asked for.
static void SkyReflect_ProgressAchievement(engine::Reflector<ProgressAchievement>&) {}
// The static is initialised once, on the first call, and the base is set inside that initialiser,
// so no caller gets this type before it is linked to Achievement.
engine::TypeInfo& ProgressAchievement::StaticType() {
    static engine::TypeInfo& t = [] () -> engine::TypeInfo& {
        engine::TypeInfo& info = engine::MakeRecordType<ProgressAchievement>("ProgressAchievement", &SkyReflect_ProgressAchievement);
        info.base = &Achievement::StaticType();
        return info;
    }();
    return t;
}
// Constructed during static initialisation, so the type needs no explicit call to become known.
static engine::AutoRegister skyRegister_ProgressAchievement(&ProgressAchievement::StaticType);

namespace {
engine::PrefStore& Store() { return engine::PrefStore::Global(); }
}  // namespace

// A key not yet stored reads as 0, so a new achievement starts locked.
bool Achievement::GetState() const { return Store().GetInt(UnlockedKey(id), 0) == 1; }
// Const because it writes to the store and not to the object; the control hands out const pointers
// to the loaded definitions.
void Achievement::SetState(bool unlocked) const { Store().SetInt(UnlockedKey(id), unlocked ? 1 : 0); }
bool Achievement::IsClaimed() const { return Store().GetInt(ClaimedKey(id), 0) == 1; }
// The claimed key is left alone, so an achievement that was claimed, reset and unlocked again
// still counts as claimed.
void Achievement::Reset() const { SetState(false); }

int ProgressAchievement::GetProgress() const { return Store().GetInt(ProgressKey(id), 0); }

// Returns the new total, held between 0 and the target. With a target of 10 and 8 stored, adding 5
// gives 10; adding -3 counts as 0 and leaves 8. A target below 1 is treated as 1. The unlocked key
// is not touched: that is left to Check.
int ProgressAchievement::AddProgress(int p) const {
    const int target = std::max(1, targetProgressValue);
    const int now = std::clamp(GetProgress() + std::max(0, p), 0, target);
    Store().SetInt(ProgressKey(id), now);
    return now;
}

bool ProgressAchievement::Check() const {
    // Reaching the target unlocks, also by a step that would go past it.
    const bool done = GetProgress() >= std::max(1, targetProgressValue);
    // Written both ways: progress short of the target stores the achievement as locked.
    SetState(done);
    return done;
}

// Both keys have to go: with the progress left at its target, the next Check would unlock it
// again.
void ProgressAchievement::Reset() const {
    Achievement::Reset();
    Store().SetInt(ProgressKey(id), 0);
}

// Accepts # followed by six or eight hex digits, in either case. "#FF8000" gives 1, 128/255 (about
// 0.5) and 0, with alpha 1. On any other input it returns false and leaves out as it was.
bool ParseHtmlColor(const std::string& s, engine::Color& out) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    float c[4] = {1, 1, 1, 1};
    // i steps over pairs of digits and k over the channels; with six digits k stops at 2, and
    // alpha keeps its starting 1.
    for (size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
        int v = 0;
        for (size_t j = i; j < i + 2; ++j) {
            const char h = s[j];
            const int d = h >= '0' && h <= '9' ? h - '0' : h >= 'a' && h <= 'f' ? h - 'a' + 10 : h >= 'A' && h <= 'F' ? h - 'A' + 10 : -1;
            if (d < 0) return false;
            v = v * 16 + d;
        }
        c[k] = v / 255.f;
    }
    // Assigned only once every digit has passed, so a bad digit near the end cannot leave a
    // half-changed colour.
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

// ---- The control ----

AchievementsControl* AchievementsControl::Instance = nullptr;

SKY_DEFINE_COMPONENT(AchievementsControl) {
    using C = AchievementsControl;
    r.Field("resourcesFolderPathWithAchievements", &C::resourcesFolderPathWithAchievements);
    r.Field("resetAllProgressAchievementsInStart", &C::resetAllProgressAchievementsInStart);
    r.Field("prefabAchievement", &C::prefabAchievement);
    r.Field("achievementsGrid", &C::achievementsGrid);
    r.Field("timeOfDestroying", &C::timeOfDestroying);
    r.Field("achievement_header", &C::achievement_header);
    r.Field("achievement_icon", &C::achievement_icon);
    r.Field("useMultipleAchievements", &C::useMultipleAchievements);
    r.Method("GetAchievementByID", &C::GetAchievementByID);
    r.Method("GetAchievementByHeader", &C::GetAchievementByHeader);
    r.Method("GetAchievementInPrefabByID", &C::GetAchievementInPrefabByID);
    r.Method("GetAchievementInPrefabByHeader", &C::GetAchievementInPrefabByHeader);
    r.Method("ResetAllProgress", &C::ResetAllProgress);
}

// The newest control wins, the reverse of AchievementsManager::Awake, where the first one stays.
void AchievementsControl::Awake() {
    if (Instance && Instance != this) {
        // The newer control takes over; the older one's observers register again with it.
        observers = Instance->observers;
        engine::Destroy(Instance->gameObject());
    }
    Instance = this;
    // Only an object without a parent is kept across scene loads; a child shares the fate of its
    // parent.
    if (!gameObject()->transform()->parent()) engine::DontDestroyOnLoad(gameObject());
    LoadAchievements();
    // Must follow the load, because the reset walks the loaded list.
    if (resetAllProgressAchievementsInStart) ResetAllProgress();
}

// A control that has been replaced finds the newer one in Instance and leaves it there.
void AchievementsControl::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

// Replaces the whole list and notes what was found. The control holds plain pointers that it does
// not delete.
void AchievementsControl::LoadAchievements() {
    achievements = engine::Assets::LoadAll<Achievement>(resourcesFolderPathWithAchievements);
    engine::Json list = engine::Json::array();
    for (const Achievement* a : achievements) list.push_back({{"id", a->id}, {"header", a->header}});
    engine::Report::Note("achievements loaded", {{"count", achievements.size()}, {"achievements", list}});
}

// Null and repeated observers are ignored. That matters when a control is replaced: the new one
// copies the old list, and an observer that registers again is still told once.
void AchievementsControl::AddObserver(IAchievementsObserver* o) {
    if (o && std::find(observers.begin(), observers.end(), o) == observers.end()) observers.push_back(o);
}

void AchievementsControl::RemoveObserver(IAchievementsObserver* o) { std::erase(observers, o); }

void AchievementsControl::Notify(engine::GameObject* templateObject, int id, bool forProgress) {
    // A copy: an observer may go away while being told.
    const std::vector<IAchievementsObserver*> now = observers;
    for (IAchievementsObserver* o : now) {
        // An observer removed earlier in this round may already be destroyed, so its pointer is
        // looked up in the live list before it is used. One added during the round is first told
        // in the next.
        if (std::find(observers.begin(), observers.end(), o) == observers.end()) continue;
        if (forProgress)
            o->OnProgressUpdate(templateObject, id);
        else
            o->OnUpdate(templateObject, id);
    }
}

// Notes the unlock for the report; popup tells which of the two routes it came by, and progress
// achievements add their count and target.
void AchievementsControl::Reported(const Achievement* a, bool popup) {
    engine::Json d = {{"id", a->id}, {"header", a->header}, {"popup", popup}};
    if (const auto* p = dynamic_cast<const ProgressAchievement*>(a)) {
        d["progress"] = p->GetProgress();
        d["target"] = p->targetProgressValue;
    }
    engine::Report::Note("achievement unlocked", d);
}

void AchievementsControl::AddProgressAchievement(const ProgressAchievement* a, int count) {
    // Null is what a failed lookup or cast passes in. Stopping at one already unlocked means that
    // further progress neither notifies nor reports it again.
    if (!a || a->GetState()) return;
    a->AddProgress(count);
    // Check reads the stored progress, so it has to follow AddProgress. With a target of 5 and 4
    // stored, a count of 3 stores 5 and done is true.
    const bool done = a->Check();
    engine::Report::Note("achievement progress",
                         {{"id", a->id}, {"header", a->header}, {"progress", a->GetProgress()}, {"target", a->targetProgressValue}});
    // Observers hear of the progress first, also on the step that completes it; the unlock follows
    // as a separate call.
    Notify(nullptr, a->id, true);
    if (done) {
        Notify(nullptr, a->id, false);
        Output(achievement_header.get(), achievement_icon.get(), a);
        Reported(a, false);
    }
}

// An ordinary achievement with this header fails the cast and becomes null, which the call then
// ignores.
void AchievementsControl::AddProgressAchievementByHeader(const std::string& header, int count) {
    AddProgressAchievement(dynamic_cast<const ProgressAchievement*>(FindAchievementByHeader(header)), count);
}

void AchievementsControl::AddProgressAchievementByID(int id, int count) {
    AddProgressAchievement(dynamic_cast<const ProgressAchievement*>(FindAchievementByID(id)), count);
}

// Stores the unlock and fills the given text and icon, either of which may be null. Notifying and
// reporting are left to the caller, which has to test GetState before calling: afterwards the
// achievement reads as unlocked either way.
void AchievementsControl::UnlockAchievement(const Achievement* a, engine::Text* headerText, engine::Image* icon) {
    if (!a || a->GetState()) return;
    // A progress achievement unlocked outright shows its bar full.
    if (const auto* p = dynamic_cast<const ProgressAchievement*>(a)) p->AddProgress(p->targetProgressValue);
    a->SetState(true);
    Output(headerText, icon, a);
}

// Unlocks through the control's own fixed text and icon. The state is tested here too, since
// otherwise an achievement already unlocked would be announced again.
void AchievementsControl::GetAchievement(const Achievement* a) {
    if (!a || a->GetState()) return;
    UnlockAchievement(a, achievement_header.get(), achievement_icon.get());
    Notify(nullptr, a->id, false);
    Reported(a, false);
}

void AchievementsControl::GetAchievementByHeader(const std::string& header) { GetAchievement(FindAchievementByHeader(header)); }
void AchievementsControl::GetAchievementByID(int id) { GetAchievement(FindAchievementByID(id)); }

// Unlocks through a pop-up made for the occasion. Without a prefab, a grid or an
// AchievementElement on the copy, the unlock is still stored, announced and reported, only with
// nothing filled in.
void AchievementsControl::GetAchievementInPrefab(const Achievement* a) {
    if (!a || a->GetState()) return;
    engine::GameObject* popup = nullptr;
    // No pop-up where there is no place for it (a scene without the grid).
    if (prefabAchievement.IsSet() && achievementsGrid.get())
        popup = engine::Assets::Instantiate(prefabAchievement.name, achievementsGrid.get());
    AchievementElement* element = popup ? popup->GetComponent<AchievementElement>() : nullptr;
    if (element) {
        element->SetAnimationState(true);
        element->SetAchievementID(a->id);
    }
    UnlockAchievement(a, element ? element->header.get() : nullptr, element ? element->icon.get() : nullptr);
    // Observers receive the pop-up itself, so AchievementsObserver can fade it; that is why this
    // comes before the Destroy below.
    Notify(popup, a->id, false);
    // The delay leaves the pop-up on screen for timeOfDestroying before it goes.
    if (popup) engine::Destroy(popup, timeOfDestroying);
    Reported(a, popup != nullptr);
}

void AchievementsControl::GetAchievementInPrefabByHeader(const std::string& header) { GetAchievementInPrefab(FindAchievementByHeader(header)); }
void AchievementsControl::GetAchievementInPrefabByID(int id) { GetAchievementInPrefab(FindAchievementByID(id)); }

// Returns the first match in load order, so of two achievements sharing a header only the earlier
// is found. Null means none, which the callers pass on as nothing to do.
const Achievement* AchievementsControl::FindAchievementByHeader(const std::string& header) const {
    for (const Achievement* a : achievements)
        if (a->header == header) return a;
    return nullptr;
}

const Achievement* AchievementsControl::FindAchievementByID(int id) const {
    for (const Achievement* a : achievements)
        if (a->id == id) return a;
    return nullptr;
}

void AchievementsControl::Output(engine::Text* headerText, engine::Image* icon, const Achievement* a) {
    if (!a) return;
    if (headerText) headerText->SetText(a->header);
    // Without an unlocked icon the image keeps the sprite it has.
    if (icon && !a->icon_unlock.empty()) icon->sprite = a->icon_unlock;
}

// Adds the progress bar, as a fraction: 3 of 12 sets 0.25. The cast comes before the division,
// which would otherwise drop the fraction, and a target below 1 divides by 1.
void AchievementsControl::Output(engine::Text* headerText, engine::Image* icon, const ProgressAchievement* a, engine::Slider* slider) {
    Output(headerText, icon, a);
    if (a && slider) slider->SetValueWithoutNotify(static_cast<float>(a->GetProgress()) / std::max(1, a->targetProgressValue));
}

// Changes the store only. Observers are not told, so rows already on screen show the old state
// until they are next filled.
void AchievementsControl::ResetAllProgress() {
    for (const Achievement* a : achievements) a->Reset();
}

// ---- A row and the pop-up ----

SKY_DEFINE_COMPONENT(AchievementElement) {
    using E = AchievementElement;
    r.Field("animatorTriggerFadeAnimationName", &E::animatorTriggerFadeAnimationName);
    r.Field("playAnimationInStart", &E::playAnimationInStart);
    r.Field("animator", &E::animator);
    r.Field("achievementID", &E::achievementID);
    r.Field("header", &E::header);
    r.Field("state", &E::state);
    r.Field("rewardText", &E::rewardText);
    r.Field("icon", &E::icon);
    r.Field("progressBar", &E::progressBar);
    r.Field("claimButton", &E::claimButton);
    r.Method("OnAchivementClaimed", &E::OnAchivementClaimed);
    r.Method("Fade", &E::Fade);
}

// The claim handler is attached in code, so a row needs only a claimButton object with a Button on
// it.
void AchievementElement::Start() {
    if (playAnimationInStart) Fade();
    if (engine::GameObject* b = claimButton.get())
        if (engine::Button* button = b->GetComponent<engine::Button>())
            button->onClick.AddListener([this] { OnAchivementClaimed(); }, this);
}

// The stored state may have changed while the row was inactive, so the button is worked out again
// when it comes back.
void AchievementElement::OnEnable() { RefreshClaimButton(); }

// Shows the button exactly when the store says unlocked and not yet claimed. It needs only the
// row's id, not the achievement, so the id has to be set before the answer means anything.
void AchievementElement::RefreshClaimButton() {
    engine::GameObject* b = claimButton.get();
    if (!b) return;
    engine::PrefStore& s = Store();
    b->SetActive(s.GetInt(Achievement::UnlockedKey(achievementID), 0) == 1 && s.GetInt(Achievement::ClaimedKey(achievementID), 0) == 0);
}

void AchievementElement::Fade() {
    // An empty trigger name means that this row has no fade.
    if (animatorTriggerFadeAnimationName.empty()) return;
    // The assigned animator goes first; without one, an Animator on the row's own object is used.
    engine::Animator* a = animator.get() ? animator.get() : GetComponent<engine::Animator>();
    if (a) a->SetTrigger(animatorTriggerFadeAnimationName);
}

// Decides by the store at the moment of the click rather than by the button being visible, so a
// second click finds the claimed key set and only refreshes the button.
void AchievementElement::OnAchivementClaimed() {
    engine::PrefStore& s = Store();
    // Only an unlocked row can be claimed, and only once.
    if (s.GetInt(Achievement::UnlockedKey(achievementID), 0) != 1 || s.GetInt(Achievement::ClaimedKey(achievementID), 0) == 1) {
        RefreshClaimButton();
        return;
    }
    // The callback runs before the claimed key is set, so code reached from it still sees the
    // achievement as unclaimed.
    Data_Container::OnAchievementCallBack(achievementID);
    s.SetInt(Achievement::ClaimedKey(achievementID), 1);
    // Flushed at once, so the claim does not wait for some later flush.
    s.Flush();
    engine::Report::Note("achievement claimed", {{"id", achievementID}, {"header", header.get() ? header.get()->text : ""}});
    if (engine::GameObject* b = claimButton.get()) b->SetActive(false);
}

// ---- The list ----

SKY_DEFINE_COMPONENT(AchievementsList) {
    using L = AchievementsList;
    r.Field("LOCK_STATE", &L::LOCK_STATE);
    r.Field("UNLOCK_STATE", &L::UNLOCK_STATE);
    r.Field("lockColor", &L::lockColor);
    r.Field("unlockColor", &L::unlockColor);
    r.Field("prefabAchievementElement", &L::prefabAchievementElement);
    r.Field("rowHeight", &L::rowHeight);
    r.Field("canvas", &L::canvas);
    r.Method("OpenList", &L::OpenList);
    r.Method("CloseList", &L::CloseList);
}

// Registers before building, but either may find its partner absent; OpenList calls Build again,
// so the rows can still appear later.
void AchievementsList::Start() {
    if (AchievementsControl* c = AchievementsControl::Instance) c->AddObserver(this);
    Build();
}

// The control can outlive this list across scene loads and holds a plain pointer to it, which
// would dangle if it stayed registered.
void AchievementsList::OnDestroy() {
    if (AchievementsControl* c = AchievementsControl::Instance) c->RemoveObserver(this);
}

// Makes one row per achievement, once. built_ is set only after the control, the manager and the
// prefab are all there, so an earlier call does nothing and a later one can succeed.
void AchievementsList::Build() {
    AchievementsControl* c = AchievementsControl::Instance;
    AchievementsManager* m = AchievementsManager::Get();
    if (built_ || !c || !m || !prefabAchievementElement.IsSet()) return;
    built_ = true;
    const auto& list = c->GetAchievements();
    // Sized up front so that row j belongs to list entry j. A row that could not be made stays an
    // empty reference, which the loops over the rows skip.
    achievementInstances.assign(list.size(), {});
    for (size_t j = 0; j < list.size(); ++j) {
        engine::GameObject* row = engine::Assets::Instantiate(prefabAchievementElement.name, m->achievementsGrid.get());
        AchievementElement* e = row ? row->GetComponent<AchievementElement>() : nullptr;
        if (!e) continue;
        // Rows run downwards from the top: with a rowHeight of 100, the fourth row (j = 3) sits at
        // -300.
        if (auto* rt = row->GetComponent<engine::RectTransform>()) rt->anchoredPosition.y = -rowHeight * static_cast<float>(j);
        // Rows are keyed by the achievement's id, so a refresh and a claim find the same one
        // whatever order the folder gave.
        e->SetAchievementID(list[j]->id);
        Fill(e, list[j]);
        achievementInstances[j] = e;
    }
}

// Brings a row in line with the stored state, and can be repeated at will. Parts the prefab lacks
// are skipped, and a null achievement leaves the row as it was.
void AchievementsList::Fill(AchievementElement* row, const Achievement* a) {
    if (!row || !a) return;
    if (engine::Text* t = row->header.get()) t->SetText(a->header);
    if (engine::Text* t = row->rewardText.get()) t->SetText(std::to_string(a->rewardValue));
    const bool unlocked = a->GetState();
    if (engine::Image* i = row->icon.get()) {
        const std::string& sprite = unlocked ? a->icon_unlock : a->icon_lock;
        if (!sprite.empty()) i->sprite = sprite;
    }
    ParseHtmlColor(unlocked ? unlockColor : lockColor, colorState_);  // a bad one keeps the last colour
    std::string word = unlocked ? UNLOCK_STATE : LOCK_STATE;
    if (const auto* p = dynamic_cast<const ProgressAchievement*>(a)) {
        // The bar divides by at least 1, while the text shows the target as written. With 3 of 10
        // done the bar stands at 0.3 and the text is the state word followed by " 3/10".
        const int target = std::max(1, p->targetProgressValue);
        if (engine::Slider* s = row->progressBar.get()) s->SetValueWithoutNotify(static_cast<float>(p->GetProgress()) / target);
        word += " " + std::to_string(p->GetProgress()) + "/" + std::to_string(p->targetProgressValue);
    }
    if (engine::Text* t = row->state.get()) {
        t->SetText(word);
        t->color = colorState_;
    }
    row->RefreshClaimButton();
}

// The pop-up is ignored, since the list has its own rows. An id that is not loaded gives a null
// achievement, and Fill then changes nothing.
void AchievementsList::OnUpdate(engine::GameObject*, int id) {
    AchievementsControl* c = AchievementsControl::Instance;
    if (!c) return;
    const Achievement* a = c->FindAchievementByID(id);
    for (const auto& ref : achievementInstances)
        if (AchievementElement* e = ref.get(); e && e->GetAchievementID() == id) Fill(e, a);
}

// Progress alters the bar, the text and perhaps the state, so the row is simply filled again in
// full.
void AchievementsList::OnProgressUpdate(engine::GameObject* t, int id) { OnUpdate(t, id); }

// Fills the rows again before showing them, since a reset changes the store without telling the
// list. The canvas is switched on last, so it appears with current contents.
void AchievementsList::OpenList() {
    Build();
    AchievementsControl* c = AchievementsControl::Instance;
    engine::Json rows = engine::Json::array();
    if (c)
        for (const auto& ref : achievementInstances) {
            AchievementElement* e = ref.get();
            if (!e) continue;
            Fill(e, c->FindAchievementByID(e->GetAchievementID()));
            engine::GameObject* b = e->claimButton.get();
            // Read back from the widgets after Fill, so the report holds what the player will see.
            // The button is judged by activeSelf, its own switch, because the canvas above it may
            // still be off here.
            rows.push_back({{"id", e->GetAchievementID()},
                            {"header", e->header.get() ? e->header.get()->text : ""},
                            {"state", e->state.get() ? e->state.get()->text : ""},
                            {"reward", e->rewardText.get() ? e->rewardText.get()->text : ""},
                            {"claimable", b && b->activeSelf()}});
        }
    if (engine::GameObject* o = canvas.get()) o->SetActive(true);
    engine::Report::Note("achievements shown", {{"rows", rows}});
}

void AchievementsList::CloseList() {
    if (engine::GameObject* o = canvas.get()) o->SetActive(false);
}

// ---- The observer ----

SKY_DEFINE_COMPONENT(AchievementsObserver) {
    r.Field("achievementUnlockSound", &AchievementsObserver::achievementUnlockSound);
}

// Registers for unlocks and queues two reactions, the sound and then the fade. Both look up their
// target when they run, so a missing sound source or pop-up is passed over.
void AchievementsObserver::Start() {
    if (AchievementsControl* c = AchievementsControl::Instance) c->AddObserver(this);
    UnlockAchievementEvent.push_back([this] {
        if (engine::AudioSource* s = achievementUnlockSound.get()) s->Play();
    });
    UnlockAchievementEvent.push_back([this] {
        if (engine::GameObject* o = achievement.get())
            if (AchievementElement* e = o->GetComponent<AchievementElement>()) e->Fade();
    });
}

// Taken off the list for the same reason as AchievementsList: the control may live on and would
// call a destroyed object.
void AchievementsObserver::OnDestroy() {
    if (AchievementsControl* c = AchievementsControl::Instance) c->RemoveObserver(this);
}

void AchievementsObserver::OnUpdate(engine::GameObject* templateObject, int) {
    // Stored before the handlers run, because the fade handler reads it. An unlock without a
    // pop-up stores null here, so the sound plays and nothing fades.
    achievement = templateObject;
    for (auto& f : UnlockAchievementEvent) f();
}

// ---- Progress from scene events ----

SKY_DEFINE_COMPONENT(ProgressAchievementHandle) {
    using H = ProgressAchievementHandle;
    r.Field("countProgress", &H::countProgress);
    r.Method("AddProgressByHeader", &H::AddProgressByHeader);
    // AddProgressByID has two overloads, so the cast is needed to pick the one that takes just the
    // id.
    r.Method("AddProgressByID", static_cast<void (H::*)(int)>(&H::AddProgressByID));
}

// Adds countProgress steps; without a control the call does nothing.
void ProgressAchievementHandle::AddProgress(const ProgressAchievement* a) {
    if (AchievementsControl* c = AchievementsControl::Instance) c->AddProgressAchievement(a, countProgress);
}

void ProgressAchievementHandle::AddProgressByHeader(const std::string& header) {
    if (AchievementsControl* c = AchievementsControl::Instance) c->AddProgressAchievementByHeader(header, countProgress);
}

// Adds a single step, and leaves countProgress at 1 for later calls by header or pointer as well.
void ProgressAchievementHandle::AddProgressByID(int id) {
    countProgress = 1;
    AddProgressByID(id, 1);
}

// Uses the given count and leaves countProgress alone.
void ProgressAchievementHandle::AddProgressByID(int id, int count) {
    if (AchievementsControl* c = AchievementsControl::Instance) c->AddProgressAchievementByID(id, count);
}

// ---- Where the rows go ----

AchievementsManager* AchievementsManager::instance = nullptr;

SKY_DEFINE_COMPONENT(AchievementsManager) { r.Field("achievementsGrid", &AchievementsManager::achievementsGrid); }

// Searches on first use, so a caller such as AchievementsList::Build need not wait for this
// component's Awake. Finding none leaves the pointer null, and the next call searches again.
AchievementsManager* AchievementsManager::Get() {
    if (!instance) instance = engine::FindObjectOfType<AchievementsManager>(true);
    return instance;
}

// The first manager stays, and a later one removes only its own component, not its object. If Get
// found this one beforehand, instance already equals this and it is kept.
void AchievementsManager::Awake() {
    if (instance && instance != this) {
        engine::Destroy(this);
        return;
    }
    instance = this;
}

// Cleared only by the current holder, so a rejected duplicate does not wipe it; the next Get then
// looks for a new one.
void AchievementsManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

}  // namespace Varnoth
