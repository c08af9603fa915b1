#pragma once
// The end-of-match summary: kills, deaths, score, kill/death ratio, time played, headshots,
// win bonus, total and coins; credits the coins and leaves the room after a minute.
#include "match/kx_TovoHelper.h"
#include "platform/core/Event.h"
#include "platform/core/Handle.h"
#include "platform/core/Sequence.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

#include <string>

namespace skirmish {

class kx_GameFinish : public kx_TovoHelper {
public:
    static constexpr float kAutoLeaveSeconds = 60.0f;

    template <typename T>
    using Ref = platform::Handle<T>;
    Ref<platform::Text> PlayerNameText;
    Ref<platform::Text> KillsText;
    Ref<platform::Text> DeathsText;
    Ref<platform::Text> ScoreText;
    Ref<platform::Text> KDRText;
    Ref<platform::Text> TimePlayedText;
    Ref<platform::Text> WinScoreText;
    Ref<platform::Text> HeadshotsText;
    Ref<platform::Text> TotalScoreText;
    Ref<platform::Text> CoinsText;
    Ref<platform::SceneObject> Content;
    // The summary's own way back, so nobody has to sit out the minute.
    Ref<platform::Button> LobbyButton;

    // The figures of the last CollectData, for the summary line and tests.
    struct Summary {
        int kills = 0;
        int deaths = 0;
        int score = 0;
        int kdr = 0;
        int timePlayed = 0;
        int winBonus = 0;
        int timeBonus = 0;
        int total = 0;
        int coins = 0;
    };
    Summary Last;

    // Kill/death ratio as shown: whole-number division when both are at least 1, otherwise
    // kills minus deaths.
    static int KillDeathRatio(int kills, int deaths);
    // Coins for a total: whole multiples of the coin value, none unless the total exceeds it.
    static int CoinsFor(int total, int coinScoreValue);

    void CollectData();
    void Show();
    void GoToLobby();
    bool Shown() const;

    void Start() override;
    void ReadFields(platform::FieldReader& fields) override;

private:
    bool m_shown = false;
    platform::Subscription<> m_lobbyButton;
};

}  // namespace skirmish
