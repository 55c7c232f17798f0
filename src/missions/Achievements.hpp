#pragma once
// Achievements: data assets under assets/data/Achievements, plain ones (unlocked in one go)
// and progress ones (unlocked when the progress reaches the target). Their unlocked, claimed
// and progress states live in the preference store under the achievement's id. The control
// owns the list and tells its observers; the list screen shows one row per achievement with
// its state, reward and claim button; the observer plays the unlock sound and animation.
#include "engine/Reflect.hpp"
#include "engine/Event.hpp"

#include <string>
#include <vector>

namespace engine {
class Animator;
class AudioSource;
class Button;
class GameObject;
class Image;
class Slider;
class Text;
class Transform;
}  // namespace engine

namespace Varnoth {

struct Achievement {
    SKY_RECORD(Achievement)
public:
    virtual ~Achievement() = default;
    int id = 0;
    std::string header;
    std::string icon_lock;
    std::string icon_unlock;
    int targetProgressValue = 1;
    int rewardValue = 0;  // shown, not paid

    int GetID() const { return id; }
    const std::string& GetHeader() const { return header; }
    const std::string& GetLockedIcon() const { return icon_lock; }
    const std::string& GetUnlockedIcon() const { return icon_unlock; }
    bool GetState() const;
    void SetState(bool unlocked) const;
    bool IsClaimed() const;
    virtual void Reset() const;
    virtual bool IsProgress() const { return false; }

    static std::string UnlockedKey(int id) { return "isUnlocked" + std::to_string(id); }
    static std::string ClaimedKey(int id) { return "isAchievementClaimed" + std::to_string(id); }
};

struct ProgressAchievement : Achievement {
    SKY_RECORD(ProgressAchievement)
public:
    using RecordBase = Achievement;
    int GetProgress() const;
    // Adds p (never past the target) and returns the new progress.
    int AddProgress(int p) const;
    // Unlocked once the progress has reached the target.
    bool Check() const;
    void Reset() const override;
    bool IsProgress() const override { return true; }

    static std::string ProgressKey(int id) { return "Progress" + std::to_string(id); }
};

class IAchievementsObserver {
public:
    virtual ~IAchievementsObserver() = default;
    virtual void OnUpdate(engine::GameObject* templateObject, int id) = 0;
    virtual void OnProgressUpdate(engine::GameObject* templateObject, int id) = 0;
};

class AchievementElement;

class AchievementsControl : public engine::Component {
    SKY_COMPONENT(AchievementsControl, engine::Component)
public:
    static AchievementsControl* Instance;

    std::vector<IAchievementsObserver*> observers;
    std::vector<const Achievement*> achievements;
    std::string resourcesFolderPathWithAchievements = "Achievements";
    // Off: unlocks and progress are kept from one launch to the next.
    bool resetAllProgressAchievementsInStart = false;
    engine::TemplateRef prefabAchievement;
    engine::Ref<engine::Transform> achievementsGrid;
    float timeOfDestroying = 5.f;
    engine::Ref<engine::Text> achievement_header;
    engine::Ref<engine::Image> achievement_icon;
    bool useMultipleAchievements = true;

    void Awake() override;
    void OnDestroy() override;

    virtual void AddObserver(IAchievementsObserver* o);
    virtual void RemoveObserver(IAchievementsObserver* o);
    virtual void Notify(engine::GameObject* templateObject, int id, bool forProgress);

    void AddProgressAchievement(const ProgressAchievement* a, int count);
    void AddProgressAchievementByHeader(const std::string& header, int count);
    void AddProgressAchievementByID(int id, int count);
    void UnlockAchievement(const Achievement* a, engine::Text* headerText, engine::Image* icon);
    void GetAchievement(const Achievement* a);
    void GetAchievementByHeader(const std::string& header);
    void GetAchievementByID(int id);
    void GetAchievementInPrefab(const Achievement* a);
    void GetAchievementInPrefabByHeader(const std::string& header);
    void GetAchievementInPrefabByID(int id);
    const Achievement* FindAchievementByHeader(const std::string& header) const;
    const Achievement* FindAchievementByID(int id) const;
    const Achievement* GetAchievementAtIndexForAdvanceFeatures(int index) const { return FindAchievementByID(index); }
    const std::vector<const Achievement*>& GetAchievements() const { return achievements; }
    static void Output(engine::Text* headerText, engine::Image* icon, const Achievement* a);
    static void Output(engine::Text* headerText, engine::Image* icon, const ProgressAchievement* a, engine::Slider* slider);
    void ResetAllProgress();
    // Reloads the folder (tests and the first Awake).
    void LoadAchievements();

private:
    void Reported(const Achievement* a, bool popup);
};

// A list row and the unlock pop-up.
class AchievementElement : public engine::Component {
    SKY_COMPONENT(AchievementElement, engine::Component)
public:
    std::string animatorTriggerFadeAnimationName = "Fade";
    bool playAnimationInStart = false;
    engine::Ref<engine::Animator> animator;
    int achievementID = 0;
    engine::Ref<engine::Text> header;
    engine::Ref<engine::Text> state;
    engine::Ref<engine::Text> rewardText;
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::Slider> progressBar;
    engine::Ref<engine::GameObject> claimButton;

    void Start() override;
    void OnEnable() override;

    int GetAchievementID() const { return achievementID; }
    void SetAchievementID(int id) { achievementID = id; }
    void SetAnimationState(bool on) { playAnimationInStart = on; }
    void Fade();
    void OnAchivementClaimed();
    // Shown exactly when the row's achievement is unlocked and not yet claimed.
    void RefreshClaimButton();
};

// The achievements screen.
class AchievementsList : public engine::Component, public IAchievementsObserver {
    SKY_COMPONENT(AchievementsList, engine::Component)
public:
    std::string LOCK_STATE = "locked";
    std::string UNLOCK_STATE = "unlocked";
    std::string lockColor = "#E83838";
    std::string unlockColor = "#1CC046";
    engine::TemplateRef prefabAchievementElement;
    float rowHeight = 110.f;
    engine::Ref<engine::GameObject> canvas;
    std::vector<engine::Ref<AchievementElement>> achievementInstances;

    void Start() override;
    void OnDestroy() override;
    void OnUpdate(engine::GameObject* templateObject, int id) override;
    void OnProgressUpdate(engine::GameObject* templateObject, int id) override;
    // The HUD's achievements button and the screen's close button.
    void OpenList();
    void CloseList();
    void Fill(AchievementElement* row, const Achievement* a);
    engine::Color colorState() const { return colorState_; }

private:
    engine::Color colorState_{1, 1, 1, 1};
    bool built_ = false;
    void Build();
};

// Plays the unlock sound and fades the pop-up in on every unlock.
class AchievementsObserver : public engine::Component, public IAchievementsObserver {
    SKY_COMPONENT(AchievementsObserver, engine::Component)
public:
    engine::Ref<engine::AudioSource> achievementUnlockSound;
    engine::Ref<engine::GameObject> achievement;
    std::vector<std::function<void()>> UnlockAchievementEvent;

    void Start() override;
    void OnDestroy() override;
    void OnUpdate(engine::GameObject* templateObject, int id) override;
    void OnProgressUpdate(engine::GameObject*, int) override {}
};

// Lets scene events add progress.
class ProgressAchievementHandle : public engine::Component {
    SKY_COMPONENT(ProgressAchievementHandle, engine::Component)
public:
    int countProgress = 1;

    void AddProgress(const ProgressAchievement* a);
    void AddProgressByHeader(const std::string& header);
    void AddProgressByID(int id);
    void AddProgressByID(int id, int count);
};

// Where the list rows go.
class AchievementsManager : public engine::Component {
    SKY_COMPONENT(AchievementsManager, engine::Component)
public:
    static AchievementsManager* instance;
    engine::Ref<engine::Transform> achievementsGrid;

    static AchievementsManager* Get();
    void Awake() override;
    void OnDestroy() override;
};

// "#RRGGBB" or "#RRGGBBAA"; false (and `out` untouched) when the text is not such a colour.
bool ParseHtmlColor(const std::string& text, engine::Color& out);

}  // namespace Varnoth
