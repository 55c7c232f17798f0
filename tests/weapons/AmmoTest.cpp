// The live bullet counts against the real SQLite store, and the HUD's ammunition display.
#include "WeaponsTestSupport.hpp"

#include "core/base/UIObjectsContainer.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"

namespace {

using AmmoTest = WeaponsTest;

TEST_F(AmmoTest, AFirstRunHoldsTheDefaultCounts) {
    LoadRange();
    // Listed in the numeric order of BulletType; the tests below meet the first three again as
    // _5p56mm (100), _7p62mm (80) and _9mm (150).
    const int expected[] = {100, 80, 150, 60, 10, 600, 10, 10};
    for (int i = 0; i < kBulletTypeCount; ++i) EXPECT_EQ(Counts()->GetBulletsByType(static_cast<BulletType>(i)), expected[i]);
    // Eight counts are listed, so 8 is the first value past them; -1 cannot be mistaken for an
    // empty count.
    EXPECT_EQ(Counts()->GetBulletsByType(static_cast<BulletType>(8)), -1);
}

TEST_F(AmmoTest, ShotsReachTheStoreWhenTheCountsAreDisabledAndNotBefore) {
    LoadRange();
    BulletCountController* counts = Counts();
    for (int i = 0; i < 30; ++i) counts->SetCurrentBullets(counts->currentBullets() - 1);
    EXPECT_EQ(PlayerPrefsHandler::GetBackUpBullets(BulletType::_5p56mm), 100) << "only memory changes while enabled";
    counts->SetEnabled(false);
    Frames(1);
    EXPECT_EQ(PlayerPrefsHandler::GetBackUpBullets(BulletType::_5p56mm), 70);
    // Off and on again without shots: nothing moves.
    counts->SetEnabled(true);
    // A write-back that took the same thirty shots off again would leave 40 here instead of 70.
    counts->SetEnabled(false);
    counts->SetEnabled(true);
    EXPECT_EQ(counts->GetBulletsByType(BulletType::_5p56mm), 70);
    EXPECT_EQ(counts->GetBulletsByType(BulletType::_9mm), 150);
    // In the file, as the next run reads it.
    engine::PrefStore::Global().Flush();
    // A second store opened on the same file reads what was flushed, not the memory of the global
    // one; the -1 default would reveal a missing key.
    engine::PrefStore file;
    ASSERT_TRUE(file.Open((dir_ / "prefs.sqlite").string()));
    EXPECT_EQ(file.GetInt("_5p56mm", -1), 70);
}

TEST_F(AmmoTest, AGrantAddsExactlyItsAmountAfterShots) {
    LoadRange();
    BulletCountController* counts = Counts();
    for (int i = 0; i < 5; ++i) counts->SetCurrentBullets(counts->currentBullets() - 1);
    // A pickup of ten while five shots are not yet written back.
    PlayerPrefsHandler::IncreaseBackUpBullets(BulletType::_5p56mm, 10);
    // 100 - 5 + 10 = 105; starting again from the stored 100 would give 110.
    EXPECT_EQ(counts->GetBulletsByType(BulletType::_5p56mm), 105) << "the fired bullets are not refunded";
    counts->PickAmmo(BulletType::_RPG, 5);
    EXPECT_EQ(counts->GetBulletsByType(BulletType::_RPG), 15);
    counts->SetEnabled(false);
    // The write-back must keep the grant as well: the memory's count without it would be 95.
    EXPECT_EQ(PlayerPrefsHandler::GetBackUpBullets(BulletType::_5p56mm), 105);
    EXPECT_EQ(PlayerPrefsHandler::GetBackUpBullets(BulletType::_RPG), 15);
}

TEST_F(AmmoTest, TheCurrentCountFollowsTheGunLastEnabled) {
    SaveUnlocked();
    LoadRange();
    Gun(1)->gameObject()->SetActive(true);  // the rifle: 7.62 mm
    EXPECT_EQ(Shooter()->currentWeaponBulletTypes, BulletType::_7p62mm);
    EXPECT_EQ(Counts()->currentBullets(), 80);
    EXPECT_EQ(Gun(1)->totalAmmosInDB(), 80);
    // 80 counted bullets make two clips of 30 with 20 left over.
    EXPECT_EQ(Gun(1)->clips(), 2);
    EXPECT_EQ(Gun(1)->ammoRemainderWithClipSize(), 20);
}

TEST_F(AmmoTest, TheHudShowsThePartialClipAndTheFullClips) {
    // The text is the remainder, then the full clips: 47 in clips of 20 gives 7 and 2, and the bar
    // 7 / 20 = 0.35. A clip size of 0 cannot divide, so the whole count follows the slash and the
    // bar stays empty.
    struct Case {
        int count, clip;
        const char* text;
        float bar;
    } cases[] = {{47, 20, "7/2", 0.35f}, {100, 20, "0/5", 0.f}, {0, 30, "0/0", 0.f}, {29, 30, "29/0", 29.f / 30.f},
                 {5, 0, "0/5", 0.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(WeaponSelector::AmmoText(c.count, c.clip), c.text);
        EXPECT_NEAR(WeaponSelector::AmmoBarFill(c.count, c.clip), c.bar, 1e-6f);
    }
    // On the range's HUD: every change of the count refreshes the text and the bar.
    LoadRange();
    UIObjectsContainer* ui = UIObjectsContainer::Instance();
    // Written straight into the array, so that the setter's step from 48 to 47 is a real change,
    // like one shot.
    Counts()->bulletsArrays[0] = 48;
    Counts()->SetCurrentBullets(47);
    EXPECT_EQ(ui->ammoText[0]->text, "7/2");
    EXPECT_NEAR(ui->ammoFillerBar->fillAmount, 0.35f, 1e-6f);
}

}  // namespace
