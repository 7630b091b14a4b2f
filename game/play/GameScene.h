#pragma once
// The play scene: one stage of one category. It lays out the header, the countdown, the selection
// display, the 5 x 5 board of letter keys and the word list; loads the level onto the board; turns
// drags across neighbouring keys into found words; runs the countdown, the extra-time offers and the
// time-out; records a solved stage; shows the one-time hint demonstration; and answers its buttons,
// the back key and the game's custom events. Everything runs on the engine's main thread.
#include "game/content/BoardModel.h"
#include "game/play/BoardCursor.h"
#include "game/play/PuzzleModel.h"
#include "game/ui/MenuBars.h"
#include "game/ui/TopBar.h"

#include "engine/base/RefPtr.h"
#include "engine/base/Vec2.h"
#include "engine/scene/ColorLayer.h"

#include <array>
#include <string>
#include <vector>

namespace engine {
class EventListenerTouchOneByOne;
class Label;
class Layer;
class NineSliceSprite;
class Ref;
class Scene;
class Sprite;
class Touch;
} // namespace engine

namespace game {

class FocusRing;
class VLabel;

class GameScene : public engine::ColorLayer {
public:
    // Seconds allowed for stage 1; each later stage has STAGE_TIME_STEP less.
    static constexpr int FIRST_STAGE_TIME = PuzzleModel::FIRST_STAGE_TIME;
    static constexpr int STAGE_TIME_STEP = PuzzleModel::STAGE_TIME_STEP;
    static constexpr int STAGE_COUNT = PuzzleModel::STAGE_COUNT;
    static constexpr std::size_t MAX_WORDS = PuzzleModel::MAX_WORDS;
    // The countdown's rules live in the puzzle model (EXTRA_TIME, MAX_TIME_LEFT, addedTime).
    static constexpr int EXTRA_TIME = PuzzleModel::EXTRA_TIME;
    static constexpr int MAX_TIME_LEFT = PuzzleModel::MAX_TIME_LEFT;
    // Node names, for tests, scripts and the scene dump.
    static constexpr const char* BACK_BUTTON_NAME = TopBar::BACK_BUTTON_NAME;
    static constexpr const char* MENU_BUTTON_NAME = TopBar::MENU_BUTTON_NAME;
    static constexpr const char* BOARD_LAYER_NAME = "boardLayer";
    static constexpr const char* WORDS_LAYER_NAME = "wordsLayer";
    static constexpr const char* DIM_LAYER_NAME = "dimLayer";
    static constexpr const char* COUNTDOWN_NAME = "countdownLabel";
    static constexpr const char* SELECTION_NAME = "selectionLabel";
    static constexpr const char* HAND_NAME = "hand";
    // With high contrast, the line struck through a found word.
    static constexpr const char* FOUND_STRIKE_NAME = "foundStrike";
    // With high contrast, the frame inside each key of the trace in progress.
    static constexpr const char* TRACE_MARK_NAME = "traceMark";

    // A new engine scene holding the play scene of `categoryName`, stage `stage` (1-based), already
    // loaded and with its start reported to analytics.
    static engine::Scene* createScene(const std::string& categoryName, int stage);

    // --- board model --------------------------------------------------------------------------------
    static void cyclic_roll(std::string& a, std::string& b, std::string& c, std::string& d) {
        BoardModel::cyclic_roll(a, b, c, d);
    }
    static void rotate90(LetterMatrix& matrix) { BoardModel::rotate90(matrix); }

    // --- loading ------------------------------------------------------------------------------------
    // Reads data/<category>/level<stage>.json onto the board (called once, by the creation step).
    void populateGame();
    // A stage whose file gives no board or no word on its board: one log line, the stage counts as
    // passed (so the next one opens), nothing is reported as started, and on entering the screen the
    // scene says so in a dialog that leads back to the stage selection, instead of a board that can never
    // be finished.
    void passUnplayableStage(const char* reason);

    // --- tracing ------------------------------------------------------------------------------------
    // 1 extend, -1 step back, 0 ignore, for the finger over `key`; the trace must not be empty.
    int getIndexStatus(int key) const;
    // One connector piece from key `from` to the bonded key `to`; null when they are at the same place.
    engine::Sprite* addConnector(engine::Node* from, engine::Node* to);
    void clearConnectors();
    void nextColor();
    void resetKeys();
    void clearCurrentSelection();
    void updateWordSelectionLabel();
    void highlightWord(int wordIndex, int colorSlot);
    void animateKeyHighlighting(const std::vector<int>& keys, int colorSlot);
    void playGuessCorrectSound();

    // --- countdown ----------------------------------------------------------------------------------
    void updateCountDown(int secs);
    void startTimer();
    void stopTimer();
    void scheduleTimerUpdate(float elapsed);
    void showExtraTimeDialog();

    // --- completion and hint ------------------------------------------------------------------------
    void checkGameComplete();
    void beginHelp();

    // --- events and navigation ----------------------------------------------------------------------
    void addEvents();
    void animateSinglePlayerEnter();
    void handleClick(engine::Ref* sender);

    // --- read-only state (tests, autoplay) ----------------------------------------------------------
    const std::string& getCategoryName() const { return categoryName; }
    int getStage() const { return stage; }
    int getTimeLeft() const { return timeLeft; }
    int getColorIndex() const { return colorIndex; }
    int getCorrectSoundIndex() const { return correctSoundIndex; }
    bool isEntryAnimating() const { return entryAnimating; }
    bool isHintActive() const { return hintActive; }
    bool isPuzzleCompleted() const { return puzzleCompleted; }
    // The stage's file gave nothing to play; the scene is leaving for the stage selection.
    bool isUnplayable() const { return unplayable; }
    bool isWithinThreeMinutes() const { return withinThreeMinutes; }
    bool isTimerRunning() const;
    // The puzzle's rules and state: letters, words, found flags, trace, hint path, time limits.
    const PuzzleModel& getPuzzle() const { return puzzle; }
    const std::vector<std::string>& getWordsToFind() const { return puzzle.getWords(); }
    const std::vector<bool>& getWordFound() const { return puzzle.getFound(); }
    engine::Node* getBoardLayer() const { return boardLayer.get(); }
    engine::Node* getWordsLayer() const { return wordsLayer.get(); }
    engine::ColorLayer* getDimLayer() const { return dimLayer.get(); }
    engine::Sprite* getKeySprite(int key) const;
    VLabel* getKeyLabel(int key) const;
    engine::Label* getWordLabel(int slot) const;
    engine::Label* getCountdownLabel() const;
    engine::Label* getSelectionLabel() const;
    std::size_t getConnectorCount() const { return connectors.size(); }
    const std::vector<engine::RefPtr<engine::NineSliceSprite>>& getWordBackgrounds() const {
        return wordBackgrounds;
    }
    engine::Sprite* getHandSprite() const { return handSprite.get(); }
    // The keyboard's focus on the board, and whether a trace made with the keyboard is held.
    const BoardCursor& getCursor() const { return cursor; }
    bool isKeyboardTracing() const { return keyboardTracing; }
    // The ring over the focused key; null until the keyboard is used.
    FocusRing* getFocusRing() const { return focusRing.get(); }

    // --- engine hooks -------------------------------------------------------------------------------
    bool init() override;
    void onEnter() override;
    void onExit() override;

protected:
    GT_CREATE_FRIEND;
    GameScene();
    // Sets the category and stage, then init().
    bool initWithStage(const std::string& categoryName, int stage);
    ~GameScene() override;

private:
    void readTimeLimits();
    void buildScreen();
    void buildHeader(const TopBar& header);
    void buildBoard();
    void buildWordList();
    // The first key, in index order, whose background contains the point (boardLayer space); -1 if none.
    int keyAt(const engine::Vec2& boardPoint) const;
    // The point lies in the central half of the key (half its width and height, around its centre).
    bool isInInnerArea(int key, const engine::Vec2& boardPoint) const;
    bool onTouchBegan(engine::Touch* touch);
    void onTouchMoved(engine::Touch* touch);
    void onTouchEnded(engine::Touch* touch);
    void onTouchCancelled();
    // The trace's steps, for the finger and the keyboard alike.
    void beginTrace(int key);
    void traceOnto(int key);
    void judgeTrace();
    void dropTrace();
    // A key other than BACK: true when the board used it (arrows, Space, Enter, and Backspace and
    // Escape while a keyboard trace is held).
    bool onBoardKey(engine::KeyCode key);
    void showFocus();
    // With high contrast, frames the keys on the trace's path and no others.
    void showTraceMarks();
    void announceFocus() const;
    void announceTrace() const;
    void onBackKey();
    void onCustomEvent(const std::string& name);
    void grantExtraTime();
    void completePuzzle();
    void handStep();
    void finishHelp();
    // The key's background in colour slot `colorSlot` and its letter white, at once.
    void colourKeyNow(int key, int colorSlot);
    bool isInputBlocked() const { return entryAnimating || hintActive; }

    std::string categoryName;
    int stage = 1;
    PuzzleModel puzzle;
    int timeLeft = 0;
    bool touchActive = false;
    bool withinThreeMinutes = true;
    bool entryAnimating = false;
    bool hintActive = false;
    bool puzzleCompleted = false;
    bool unplayable = false;
    float visibleWidth = 0;
    float visibleHeight = 0;
    float uiScale = 1.0f;
    int screenType = 0;
    float boardScale = 1.0f;
    float selectionY = 0;
    float boardY = 0;
    float wordsY = 0;
    int colorIndex = 0;
    int correctSoundIndex = 1;
    std::vector<engine::RefPtr<engine::Sprite>> keySprites;
    std::vector<engine::RefPtr<VLabel>> keyLabels;
    std::vector<engine::RefPtr<engine::Label>> wordLabels;
    std::vector<engine::RefPtr<engine::NineSliceSprite>> wordBackgrounds;
    std::vector<engine::RefPtr<engine::Sprite>> connectors;
    MenuBars menuBars;
    engine::RefPtr<engine::Layer> boardLayer;
    engine::RefPtr<engine::Layer> wordsLayer;
    engine::RefPtr<engine::ColorLayer> dimLayer;
    engine::RefPtr<engine::NineSliceSprite> selectionBackground;
    engine::RefPtr<VLabel> selectionLabel;
    engine::RefPtr<VLabel> countdownLabel;
    engine::RefPtr<engine::Sprite> handSprite;
    engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener;
    BoardCursor cursor;
    bool keyboardTracing = false;
    bool largeText = false; // the word list in larger type (a stored setting)
    engine::RefPtr<FocusRing> focusRing;

    // Hint demonstration (first puzzle ever); its word and path are the puzzle's.
    int hintStep = 0;
};

} // namespace game
