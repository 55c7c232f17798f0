/*
 * Shows the one model whose index in players equals the stored selection, at once or after a delay
 * when enabled.
 */
#include "weapons/PlayersToEnableContainer.hpp"

#include "core/save/PlayerPrefsHandler.hpp"
#include "engine/GameObject.hpp"

SKY_DEFINE_COMPONENT(PlayersToEnableContainer) {
    using P = PlayersToEnableContainer;
    r.Field("players", &P::players);
    r.Field("delay", &P::delay);
    r.Method("EnableCurrentPlayer", &P::EnableCurrentPlayer);
    r.Method("DisableAllPlayers", &P::DisableAllPlayers);
}

void PlayersToEnableContainer::OnEnable() {
    if (delay > 0)
        Invoke("EnableCurrentPlayer", delay);
    else
        EnableCurrentPlayer();
}

void PlayersToEnableContainer::EnableCurrentPlayer() {
    const int current = PlayerPrefsHandler::CurrentSelectedPlayer();
    // With three models and current 1, models 0 and 2 go off and 1 goes on. An index outside the
    // list turns them all off; empty references are skipped.
    for (size_t i = 0; i < players.size(); ++i)
        if (engine::GameObject* p = players[i].get()) p->SetActive(static_cast<int>(i) == current);
}

void PlayersToEnableContainer::DisableAllPlayers() {
    for (auto& ref : players)
        if (engine::GameObject* p = ref.get()) p->SetActive(false);
}
