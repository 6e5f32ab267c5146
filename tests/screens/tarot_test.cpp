/*
 * Checks the tarot screen: how it shuffles its cards, which of them the mouse can choose, and when
 * a choice is taken. Apart from the shuffle, each test writes a small game, starts a play, deals
 * cards into the play's choices and has the play open the screen. The cards lie in shuffled order,
 * so a test looks up a card's place before it points at it. The dialog's answer is shared by the
 * whole game, which is why the screen must tell its own yes from one given to another question.
 */
#include "screens/tarot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "engine/task_manager.h"
#include "platform/messages.h"
#include "platform/random.h"
#include "scene/game_main.h"
#include "screens/yes_no_dialog.h"
#include "tests/screens/dialog_answer.h"
#include "tests/screens/screen_game.h"

namespace {

using game_testing::GameFolder;
using screens_testing::RunScreenGame;
using screens_testing::RunUntil;

TEST(Tarot, EveryShuffleLaysEachCardOnExactlyOnePlace) {
    platform::Random random;
    std::set<std::array<int, CTarot::kPlaces>> orders;
    // Seeding with fixed numbers makes the orders the same on each run. Six cards have 720 orders,
    // so 200 seeds will repeat a few, and the test asks for more than 100 different ones.
    for (uint32_t seed = 0; seed < 200; ++seed) {
        random.Seed(seed);
        const std::array<int, CTarot::kPlaces> order = CTarot::Shuffle(random);
        // Sorting a valid order must give 0 to 5 exactly; a card laid twice would push another one
        // out and show up here.
        std::array<int, CTarot::kPlaces> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::array<int, CTarot::kPlaces>{0, 1, 2, 3, 4, 5})) << "seed " << seed;
        orders.insert(order);
    }
    EXPECT_GT(orders.size(), 100u) << "the openings do not all look alike";
}

// Where the player points at the card on `place`: inside its 100 x 150 face.
std::pair<int, int> PointAt(int place) {
    const auto [x, y] = CTarot::PlacePosition(place);
    return {x + 10, y + 10};
}

// Cards 0, 2 and 4 have values 1 to 3 and lead to labels of main.txt; 1, 3 and 5 have none.
void AddCards(GameFolder& folder) {
    // The labels match the names DealCards gives to the valued cards, so that a chosen card has a
    // place in the script to lead to.
    folder.archives["msg.arc"]["main.txt"] = game_testing::ToBytes(
        game_testing::Sjis("[start]\r\nはじめ。<KW>\r\n[card0]\r\n一枚目。<KW>\r\n"
                           "[card2]\r\n二枚目。<KW>\r\n[card4]\r\n三枚目。<KW>\r\n"));
    for (const char* name : {"tarot_r01.bmp", "tarot_r02.bmp", "tarot_r03.bmp", "tarot_r99.bmp"})
        folder.archives["gra.arc"][name] = game_testing::Picture(100, 150, 90, 60, 30, 255);
    for (const char* name : {"tarot_s01.bmp", "tarot_s02.bmp", "tarot_s03.bmp", "tarot_s99.bmp"})
        folder.archives["gra.arc"][name] = game_testing::SolidBmp(180, 300, 250, 250, 240);
}

void DealCards(CGameApp& game, bool anyValue = true) {
    // The choices belong to the play, so a play must have been started before cards are dealt.
    CSceneChoices& choices = game.GetScene().Play().choices;
    for (int card = 0; card < CTarot::kPlaces; ++card) {
        // Card 0 gets the value 1, card 2 gets 2 and card 4 gets 3; odd cards get 0. With
        // `anyValue` false each card gets 0 and there is nothing to choose.
        const bool valued = anyValue && card % 2 == 0;
        choices.AddTarotCard(card, "card" + std::to_string(card), {}, "big.bmp",
                             valued ? card / 2 + 1 : 0);
    }
}

int PlaceOf(const CTarot& tarot, int card) {
    // m_order maps a place to its card, so finding the place of a card takes a search. If card 4
    // lies at m_order[1], the result is 1; a card that is not laid out gives -1.
    for (int place = 0; place < CTarot::kPlaces; ++place)
        if (tarot.m_order[static_cast<size_t>(place)] == card)
            return place;
    return -1;
}

void MoveTo(CGameApp& game, platform::headless::HeadlessBackend& backend, int place) {
    const auto [x, y] = PointAt(place);
    // The move is only queued here. Two frames are run so that the screen has received it and
    // worked on it before the caller reads the result.
    backend.window().PushMouseMove(x, y);
    game.StepFrame();
    game.StepFrame();
}

// The tarot command of the play opens the screen; waits until it runs after its fade.
bool RunTarot(CGameApp& game) {
    if (!e2e::StartPlayAfterFade(game, "main.txt"))
        return false;
    DealCards(game);
    game.GetScene().Play().RunTarot();
    CTarot& tarot = game.GetTarot();
    // Being open is not enough: the screen takes cards in state 1, so a caller that went on
    // earlier would point at a screen still fading in.
    return RunUntil(game, [&] { return tarot.IsOpen() && tarot.m_state == 1; });
}

TEST(Tarot, OnlyCardsWithAValueCanBeHovered) {
    auto& backend = platform::headless::InstallHeadless();
    GameFolder folder;
    AddCards(folder);
    RunScreenGame(folder, [&] {
        // The game object is made inside RunScreenGame, so the body reaches it through the global
        // pointer.
        CGameApp& game = *g_pGameApp;
        ASSERT_TRUE(RunTarot(game));
        CTarot& tarot = game.GetTarot();
        for (int card = 0; card < CTarot::kPlaces; ++card) {
            const int place = PlaceOf(tarot, card);
            ASSERT_GE(place, 0);
            MoveTo(game, backend, place);
            // Valued and valueless cards alternate, so each odd card also shows that the hover of
            // the card before it is cleared to -1.
            EXPECT_EQ(tarot.m_hovered, card % 2 == 0 ? place : -1) << "card " << card;
            // HitCard counts places from 1 while m_hovered counts them from 0, hence the + 1.
            EXPECT_EQ(tarot.HitCard(place + 1), card % 2 == 0 ? 1 : 0) << "card " << card;
        }
    });
}

TEST(Tarot, AnAnswerToAnotherQuestionTakesNoCardButItsOwnYesDoes) {
    auto& backend = platform::headless::InstallHeadless();
    GameFolder folder;
    AddCards(folder);
    RunScreenGame(folder, [&] {
        CGameApp& game = *g_pGameApp;
        // A yes left over from a question answered before the screen opened.
        game.GetYesNo().m_answer = CYesNoManager::kYes;
        ASSERT_TRUE(RunTarot(game));
        CTarot& tarot = game.GetTarot();
        CSceneChoices& choices = game.GetScene().Play().choices;
        const int place = PlaceOf(tarot, 2);
        MoveTo(game, backend, place);
        EXPECT_EQ(tarot.m_state, 1) << "no card was taken on the stale yes";

        // A yes to a question the screen did not ask, with and without a card hovered.
        game.GetYesNo().m_answer = CYesNoManager::kYes;
        // The mouse still rests on card 2 here, so a screen that looked at nothing but the answer
        // would take that card.
        game.StepFrame();
        EXPECT_EQ(tarot.m_state, 1);
        backend.window().PushMouseMove(5, 5);
        game.StepFrame();
        game.GetYesNo().m_answer = CYesNoManager::kYes;
        game.StepFrame();
        EXPECT_EQ(tarot.m_state, 1);
        // 0 means that no card was taken, as the number recorded for a card is its index plus one.
        EXPECT_EQ(choices.lastTarot, 0);

        // The player clicks the card and says yes to the screen's own question.
        MoveTo(game, backend, place);
        const auto [x, y] = PointAt(place);
        // Press and release are queued together at the card's point, and the frames of the next
        // wait deliver them.
        backend.window().PushMouseButton(platform::WM_LBUTTONDOWN, x, y);
        backend.window().PushMouseButton(platform::WM_LBUTTONUP, x, y);
        ASSERT_TRUE(RunUntil(
            game, [&] { return game.GetYesNo().m_shown != 0; }, 10));
        ASSERT_TRUE(screens_testing::AnswerTheDialog(game, backend, CYesNoManager::kYes));
        ASSERT_TRUE(RunUntil(
            game, [&] { return !tarot.IsOpen(); }, 10));
        // The record is the card's index plus one: card 2 gives 3. Its value is 2, so the two
        // cannot be mistaken for each other.
        EXPECT_EQ(choices.lastTarot, 3) << "record 2 was taken";
        EXPECT_TRUE(RunUntil(game, [&] { return game.GetTaskList().IsLinked(&game.GetScene()); }))
            << "the play goes on after the fade back";
    });
}

TEST(Tarot, WithNoCardToChooseTheScreenDoesNotOpen) {
    platform::headless::InstallHeadless();
    GameFolder folder;
    AddCards(folder);
    RunScreenGame(folder, [&] {
        CGameApp& game = *g_pGameApp;
        ASSERT_TRUE(e2e::StartPlayAfterFade(game, "main.txt"));
        // RunTarot of this file cannot be used here, since it deals valued cards and waits for the
        // screen to open.
        DealCards(game, false);
        game.GetScene().Play().RunTarot();
        game.StepFrame();
        EXPECT_FALSE(game.GetTarot().IsOpen());
        EXPECT_TRUE(game.GetTaskList().IsLinked(&game.GetScene())) << "the play goes on";
    });
}

}  // namespace
