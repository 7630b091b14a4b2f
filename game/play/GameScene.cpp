/*
 * Plays one word-tracing stage: it loads the letters and words, builds the nodes, and turns
 * touches, keys, timers and named events into changes of one shared puzzle model and of what is
 * drawn from it. Building happens once in init; entering the scene adds the listeners and plays
 * the entry, after which the first-time hint or the extra-time offer leads on to the countdown.
 * Finger and keyboard traces go through the same begin, extend and judge steps, so one set of
 * rules and one look serve both. Finding the last word stops the countdown and, half a second
 * later, records progress and opens the completion dialog.
 */
#include "game/play/GameScene.h"

#include "game/content/GameUtils.h"
#include "game/content/LevelFile.h"
#include "game/core/AccessModes.h"
#include "game/core/Announcement.h"
#include "game/core/CustomEvents.h"
#include "game/core/Navigator.h"
#include "game/core/SettingsKeys.h"
#include "game/core/VGame.h"
#include "game/dialogs/ExitPuzzleDialog.h"
#include "game/dialogs/ExtraTimeDialog.h"
#include "game/dialogs/SharedEvents.h"
#include "game/dialogs/StageCompletedDialog.h"
#include "game/dialogs/TimesUpDialog.h"
#include "game/dialogs/UnplayableStageDialog.h"
#include "game/platform/PC.h"
#include "game/platform/PuzzlePayload.h"
#include "game/ui/FocusRing.h"
#include "game/ui/SceneOverlays.h"
#include "game/ui/TopBar.h"
#include "game/ui/VDialog.h"
#include "game/ui/VLabel.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/TintTo.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/events/EventCustom.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

namespace game {

namespace {

const char* const TAG = "GameScene";

// Tags of the two header buttons.
constexpr int BACK_BUTTON_TAG = 0;
constexpr int MENU_BUTTON_TAG = 1;

// Board geometry (design points inside the 800 x 800 board layer).
constexpr float BOARD_SIZE = 800.0f;
// Five keys of 160 points fill the 800-point board exactly. The offset is half a cell, so key 0 is
// centred on (80, 80) and key 24 on (720, 720). The fixed offsets in connectorFor are measured for
// this spacing and have to change with it.
constexpr float KEY_SPACING = 160.0f;
constexpr float KEY_OFFSET = 80.0f;
constexpr int KEYS = BoardModel::KEYS;
constexpr int COLUMNS = BoardModel::SIZE;
// colorIndex runs from 0 to 4 and also indexes VGame::CONNECTOR_COLORS, so that table needs at
// least this many entries.
constexpr int COLOR_SLOTS = 5;
// Larger text for the word list: its scale, the widest a word may grow to (a column is 275 points) and
// the step between its rows (design points inside the words layer).
constexpr float LARGE_TEXT_SCALE = 1.6f;
constexpr float LARGE_COLUMN_WIDTH = 255.0f;
constexpr float LARGE_ROW_STEP = 88.0f;
// The sound files are numbered from 1, so playGuessCorrectSound runs from 1 to 9 and not from 0.
constexpr int CORRECT_SOUNDS = 9;

// Local z-orders.
constexpr int CONNECTOR_Z = 15;
// These orders apply inside the board layer. The entry animation gives the keys orders 10 down to
// 6, so connectors lie over the keys, the focus ring over the connectors and the hint's hand over
// both.
constexpr int FOCUS_RING_Z = 16;
constexpr int HAND_Z = 20;
constexpr int DIM_LAYER_Z = 200;

// Seconds.
constexpr float TICK_INTERVAL = 1.0f;
constexpr float THREE_MINUTES = 180.0f;
constexpr float COMPLETION_DELAY = 0.5f;
constexpr float ENTRY_DURATION = 0.9f;
constexpr float HAND_GROW = 0.4f;
// Has to stay longer than both HAND_GROW and HAND_MOVE. The first step comes at 1.1 s, when the
// hand has been full size since 0.4 s; its move ends at 1.9 s, before the second step at 2.2 s.
// With a shorter step two moves would pull at the hand at once.
constexpr float HAND_STEP = 1.1f;
constexpr float HAND_MOVE = 0.8f;
constexpr float TRACE_TINT = 0.05f;
constexpr float EXTEND_TINT = 0.1f;

// Timer keys.
const char* const TIMER_KEY = "scheduleTimerUpdate";
const char* const THREE_MINUTES_KEY = "solve-in-3-mins";
const char* const COMPLETE_KEY = "checkGameComplete";
const char* const ENTRY_DONE_KEY = "disable-animate-flag";
const char* const SIDE_MENU_KEY = "show-side-menu";

// Sounds.
const char* const SOUND_NEW_GUESS = "sounds/NewGuess.mp3";
const char* const SOUND_TICK = "sounds/GuessTick.mp3";
const char* const SOUND_WRONG = "sounds/Guess_Wrong.mp3";
const char* const SOUND_COMPLETE = "sounds/PuzzleComplete.mp3";

// Placements of the rewarded videos.
const char* const MORE_TIME_BEFORE = "MORE_TIME_BEFORE";
const char* const MORE_TIME_AFTER = "MORE_TIME_AFTER";

const engine::Color3B NEUTRAL_KEY = engine::Color3B::WHITE;
const engine::Color3B NEUTRAL_LETTER = engine::Color3B::BLACK;

// One row serves both kinds of layout, and selectionFactor picks the fields that count. Above
// zero, the selection sits at that share of the visible height and the board and the words hang
// below it by the two distances; at zero only the fixed positions are read. For type 0 and a
// visible height of 1600 this gives 0.82 * 1600 = 1312, then 1312 - 480 = 832, then 832 - 520 =
// 312. boardScale is used either way.
struct ProfileLayout {
    float selectionFactor; // of the visible height, or 0 for a fixed layout
    float boardBelowSelection;
    float wordsBelowBoard;
    float fixedSelectionY, fixedBoardY, fixedWordsY;
    float boardScale;
};

// Screen types 0 to 4: the tall shapes follow the visible height, the squarer ones are fixed.
constexpr ProfileLayout PROFILE_LAYOUTS[] = {
    {0.82f, 480, 520, 0, 0, 0, 1.0f},  {0.855f, 450, 490, 0, 0, 0, 1.0f}, {0.85f, 430, 460, 0, 0, 0, 0.95f},
    {0, 0, 0, 1040, 650, 210, 0.875f}, {0, 0, 0, 915, 555, 165, 0.8f},
};

// Connector pieces: direction number and the piece centre relative to the first key's centre.
struct ConnectorPlacement {
    // Becomes the number in the connector's frame name, so the values must stay in step with the
    // names of the pictures.
    int direction;
    float dx, dy;
};

// Picks one of eight pictures from where b lies as seen from a: same row first, then same column,
// and what is left is a diagonal. The offsets fit neighbouring keys only. From key 0 at (80, 80)
// to key 6 at (240, 240) the answer is direction 7, and the piece is centred on (156, 146). Two
// equal points would come out as direction 2, which is why addConnector turns them away first.
ConnectorPlacement connectorFor(const engine::Vec2& a, const engine::Vec2& b) {
    constexpr float EPS = 0.5f;
    const bool sameX = std::fabs(a.x - b.x) < EPS;
    const bool sameY = std::fabs(a.y - b.y) < EPS;
    if (sameY) return b.x > a.x ? ConnectorPlacement{1, 80, -12} : ConnectorPlacement{2, -80, -12};
    if (sameX) return b.y > a.y ? ConnectorPlacement{3, 0, 70} : ConnectorPlacement{4, 0, -90};
    if (b.x < a.x) return b.y > a.y ? ConnectorPlacement{5, -74, 67} : ConnectorPlacement{6, -76, -86};
    return b.y > a.y ? ConnectorPlacement{7, 76, 66} : ConnectorPlacement{8, 76, -86};
}

// Works on bytes, which is sound for UTF-8 text: the byte of a space never occurs inside a longer
// character. Other white space stays in.
std::string withoutSpaces(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text)
        if (ch != ' ') out.push_back(ch);
    return out;
}

// The settings of the engine that runs the node.
engine::SettingsStore* settingsStore(const engine::Node* node) {
    // The pointer is borrowed from the engine, and it is null when the node has no engine. Callers
    // check it and then go on with a default.
    engine::Engine* engine = engine::Engine::of(node);
    return engine ? &engine->settings() : nullptr;
}

void playSound(const char* path) {
    if (VGame* game = VGame::getInstance()) game->playSound(path);
}

} // namespace

// --- creation ------------------------------------------------------------------------------------------

GameScene::GameScene() {
    // Positions are worked out here, before init runs, because the build methods only read them.
    // Without a game or an engine the members keep the values they are declared with.
    if (VGame* game = VGame::getInstance()) {
        uiScale = game->getScale();
        screenType = game->getScreenType();
    }
    if (engine::Engine* engine = engine::Engine::of(this)) {
        visibleWidth = engine->getVisibleSize().width;
        visibleHeight = engine->getVisibleSize().height;
    }
    // The screen type is used as an array index, so both ends of the range are checked before the
    // table is read.
    if (screenType >= 0 && screenType < static_cast<int>(std::size(PROFILE_LAYOUTS))) {
        const ProfileLayout& layout = PROFILE_LAYOUTS[screenType];
        if (layout.selectionFactor > 0) {
            selectionY = visibleHeight * layout.selectionFactor;
            boardY = selectionY - layout.boardBelowSelection;
            wordsY = boardY - layout.wordsBelowBoard;
        } else {
            selectionY = layout.fixedSelectionY;
            boardY = layout.fixedBoardY;
            wordsY = layout.fixedWordsY;
        }
        boardScale = layout.boardScale;
    } else {
        // An unknown profile keeps the scale of the tallest shape and its positions.
        const ProfileLayout& layout = PROFILE_LAYOUTS[0];
        selectionY = visibleHeight * layout.selectionFactor;
        boardY = selectionY - layout.boardBelowSelection;
        wordsY = boardY - layout.wordsBelowBoard;
    }
}

GameScene::~GameScene() {
    // The touch listener is registered with a fixed priority and without a node, and its callbacks
    // hold this. If it is still registered when the scene dies, it has to be taken out here, or
    // the next touch would call into a destroyed object.
    if (touchListener && touchListener->isRegistered()) {
        if (engine::Engine* engine = engine::Engine::of(this))
            engine->eventDispatcher().removeEventListener(touchListener.get());
    }
}

engine::Scene* GameScene::createScene(const std::string& categoryName, int stage) {
    return engine::Scene::createWithRoot(
        engine::createAutoreleasedWith<GameScene>(&GameScene::initWithStage, categoryName, stage));
}

bool GameScene::initWithStage(const std::string& category, int stageNumber) {
    // Both values must be set before init, which uses them for the time limit, the level path and
    // the reports.
    categoryName = category;
    stage = stageNumber;
    return init();
}

bool GameScene::init() {
    if (!initWithColor(engine::Color4B(32, 19, 47, 255))) return false;
    // The order matters. buildHeader writes timeLeft into the countdown as soon as the label
    // exists, so the limit comes first; populateGame writes into the key and word labels, so the
    // screen must stand before it.
    readTimeLimits();
    buildScreen();
    populateGame();
    // The pictures of the dialogs this puzzle may open decode on worker threads while it is played (the
    // offers only when video offers are on; extra time is offered from stage 5).
    if (engine::Engine* running = engine::Engine::of(this)) {
        const bool videoOffers = keys::read(running->settings(), keys::VIDEO_AD);
        std::vector<std::string> pictures = {"data/" + categoryName + "/watermark.png"};
        if (videoOffers) pictures.emplace_back("times_up.png");
        if (videoOffers && stage > 4) pictures.emplace_back("extra_time.png");
        running->textureCache().addImagesAsync(pictures);
    }
    // A stage that cannot be played never starts, so it reports no start that nothing would end.
    if (!unplayable) {
        PCTrackEventDDNA("puzzleStarted", puzzlePayloadA(categoryName, stage));
        PCEngagementWithDecisionPoint("PuzzleStarted", puzzlePayloadB(categoryName, stage));
    }
    return true;
}

// The settings text is applied to the puzzle before the limit is asked for, so a changed limit
// already counts for this stage. Without a settings store the puzzle's own limits stand.
void GameScene::readTimeLimits() {
    if (engine::SettingsStore* store = settingsStore(this)) {
        // Limits below one second are refused and larger ones cut (each logged once).
        for (const std::string& fault :
             puzzle.applyTimeLimitText(keys::read(*store, keys::PROGRESSION_TIME_CHANGE)))
            GT_LOGW(TAG, "%s", fault.c_str());
    }
    // Stages past the table (never offered by the menus) keep the last stage's limit.
    if (stage > STAGE_COUNT)
        GT_LOGW(TAG, "stage %d has no time limit of its own; using stage %d's", stage, STAGE_COUNT);
    else if (stage < 1)
        GT_LOGW(TAG, "stage %d is not a stage number; using stage 1's time limit", stage);
    timeLeft = puzzle.timeLimitFor(stage);
}

void GameScene::buildScreen() {
    buildHeader(TopBar::forScreen(screenType, engine::Size(visibleWidth, visibleHeight)));

    selectionBackground = engine::NineSliceSprite::createWithSpriteFrameName("selected-word-bg-white.png");
    if (selectionBackground) {
        selectionBackground->setPosition(visibleWidth / 2, selectionY);
        selectionBackground->setScale(boardScale);
        // The bar and its label start hidden and are switched together by
        // updateWordSelectionLabel, which shows them once a trace or the hint has put letters into
        // the selection.
        selectionBackground->setVisible(false);
        addChild(selectionBackground.get());
    }
    selectionLabel = VLabel::create("", 52 * boardScale);
    if (selectionLabel) {
        selectionLabel->setPosition(visibleWidth / 2, selectionY);
        selectionLabel->setColor(engine::Color3B(32, 19, 47));
        selectionLabel->setVisible(false);
        selectionLabel->setName(SELECTION_NAME);
        addChild(selectionLabel.get());
    }

    buildBoard();
    buildWordList();

    // Dialogs and the side menu open on this layer, and onBoardKey asks it whether something is
    // up. Its order of 200 puts it over the board, the word list and the selection, which are
    // added without an order of their own.
    dimLayer = addDimLayer(this, engine::Size(visibleWidth, visibleHeight), DIM_LAYER_Z, DIM_LAYER_NAME);
}

void GameScene::buildHeader(const TopBar& header) {
    const float W = visibleWidth;
    header.addTo(this, "header");
    const float buttonY = header.buttonY;
    // Both header buttons share this callback; handleClick tells them apart by the tag handed over
    // with each button.
    auto onClick = [this](engine::Ref* sender) { handleClick(sender); };
    header.addButton(this, "back.png", 70, BACK_BUTTON_NAME, BACK_BUTTON_TAG, onClick);
    if (auto* icon = engine::Sprite::createWithSpriteFrameName("count_down.png")) {
        icon->setPosition(W * 0.435f, buttonY);
        icon->setScale(uiScale);
        addChild(icon);
    }
    countdownLabel = VLabel::create("", 60 * uiScale);
    if (countdownLabel) {
        countdownLabel->setPosition(W * 0.565f, buttonY - 6);
        countdownLabel->setName(COUNTDOWN_NAME);
        addChild(countdownLabel.get());
        updateCountDown(timeLeft);
    }
    constexpr float MENU_X = 690;
    header.addButton(this, "menu.png", MENU_X, MENU_BUTTON_NAME, MENU_BUTTON_TAG, onClick);
    menuBars.create(this, engine::Vec2(MENU_X, buttonY));
}

void GameScene::buildBoard() {
    boardLayer = engine::Layer::create();
    if (!boardLayer) return;
    boardLayer->setContentSize(engine::Size(BOARD_SIZE, BOARD_SIZE));
    // With the anchor respected, the position below is the centre of the board, and the layer also
    // scales about its centre. Touches are converted into this layer's own space, so the hit tests
    // work in unscaled board points whatever boardScale is.
    boardLayer->setIgnoreAnchorPointForPosition(false);
    boardLayer->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    boardLayer->setPosition(visibleWidth / 2, boardY);
    boardLayer->setScale(boardScale);
    boardLayer->setName(BOARD_LAYER_NAME);
    addChild(boardLayer.get());

    keySprites.reserve(KEYS);
    keyLabels.reserve(KEYS);
    for (int k = 0; k < KEYS; ++k) {
        // Keys are numbered along the rows from the bottom left. Key 12 is row 2, column 2, so it
        // lands on 2 * 160 + 80 = 400 in both directions, the middle of the board.
        const int row = k / COLUMNS;
        const int column = k % COLUMNS;
        engine::Sprite* key = engine::Sprite::createWithSpriteFrameName("key-white.png");
        if (!key) key = engine::Sprite::create();
        VLabel* letter = VLabel::create("", 86);
        if (!key || !letter) {
            // An empty entry keeps the position in the vector equal to the key number. Leaving it
            // out would shift the keys behind it, and the loops over the keys test for null
            // because of these entries.
            keySprites.emplace_back(nullptr);
            keyLabels.emplace_back(nullptr);
            continue;
        }
        key->setPosition(column * KEY_SPACING + KEY_OFFSET, row * KEY_SPACING + KEY_OFFSET);
        // The tag repeats the key number; beginTrace hands it to the puzzle as the first key of
        // the trace.
        key->setTag(k);
        key->setName("key" + std::to_string(k));
        key->setVisible(false);
        boardLayer->addChild(key);

        const engine::Size keySize = key->getContentSize();
        letter->setPosition(keySize.width / 2, keySize.height / 2);
        letter->setColor(NEUTRAL_LETTER);
        // The key is hidden and its letter has no size until animateSinglePlayerEnter slides the
        // one in and grows the other.
        letter->setScale(0);
        letter->setName("letter");
        key->addChild(letter);

        keySprites.emplace_back(key);
        keyLabels.emplace_back(letter);
    }
}

void GameScene::buildWordList() {
    wordsLayer = engine::Layer::create();
    if (!wordsLayer) return;
    wordsLayer->setContentSize(engine::Size(BOARD_SIZE, 200));
    wordsLayer->setIgnoreAnchorPointForPosition(false);
    wordsLayer->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    wordsLayer->setPosition(visibleWidth / 2, wordsY);
    wordsLayer->setScale(boardScale);
    wordsLayer->setName(WORDS_LAYER_NAME);
    addChild(wordsLayer.get());

    VGame* game = VGame::getInstance();
    const std::string font = game && game->isHD() ? "bmfonts/font-56.fnt" : "bmfonts/font-28.fnt";
    constexpr float SLOT_X[3] = {125, 400, 675};
    constexpr float SLOT_Y[3] = {155, 100, 45};
    // Larger text: the rows spread into the empty space below the list (the first row stays put).
    constexpr float LARGE_SLOT_Y[3] = {155, 155 - LARGE_ROW_STEP, 155 - 2 * LARGE_ROW_STEP};
    engine::SettingsStore* store = settingsStore(this);
    // Read once while the list is built. Both the row positions here and the text scale in
    // populateGame depend on it, so the two agree for the life of the scene.
    largeText = store && keys::read(*store, keys::LARGE_TEXT);
    for (std::size_t n = 0; n < MAX_WORDS; ++n) {
        engine::Label* slot = engine::Label::createWithBMFont(font, "");
        if (!slot) slot = engine::Label::create();
        if (!slot) {
            // As with the keys, an empty entry keeps the slot number equal to the word number.
            wordLabels.emplace_back(nullptr);
            continue;
        }
        // Slots fill row by row, three to a row. Slot 5 is column 2, row 1, so it sits at (675,
        // 100), or with larger text at (675, 155 - 88 = 67). The tables hold three rows, so
        // MAX_WORDS must not go beyond nine.
        slot->setPosition(SLOT_X[n % 3], (largeText ? LARGE_SLOT_Y : SLOT_Y)[n / 3]);
        slot->setAnchorPoint(engine::Vec2(0.5f, 0.55f));
        slot->setVisible(false);
        wordsLayer->addChild(slot);
        wordLabels.emplace_back(slot);
    }
}

void GameScene::populateGame() {
    const std::string levelPath = LevelFile::pathFor(categoryName, stage);
    std::string levelText;
    if (engine::Engine* engine = engine::Engine::of(this))
        levelText = engine->fileUtils().getStringFromFile(levelPath);

    // The three minutes are armed while the stage is being built and not when the countdown
    // starts, so the entry animation and the hint use up part of them. completePuzzle reads the
    // flag to decide on the achievement.
    scheduleOnce([this](float) { withinThreeMinutes = false; }, THREE_MINUTES, THREE_MINUTES_KEY);

    // The level reader refuses a damaged matrix (not exactly 25 strings) and leaves out non-string
    // words and words past the nine slots; each refusal is logged here once. A missing file was
    // already reported by the file lookup and simply loads nothing.
    const LevelFile level = LevelFile::parse(levelText);
    if (!levelText.empty())
        for (const std::string& fault : level.faults)
            GT_LOGW(TAG, "%s: %s", levelPath.c_str(), fault.c_str());
    if (!level.hasMatrix()) {
        passUnplayableStage("no usable board");
        return;
    }

    LetterMatrix matrix = BoardModel::fromCells(level.matrix);
    // The board is turned by 0 to 3 quarter turns, so one level can appear in four positions. A
    // turn keeps neighbouring keys neighbours, and so the word check further down may search the
    // unturned level.matrix: only whether a path exists counts there, and its key numbers, which
    // would be wrong for the turned board, are thrown away.
    const int turns = engine::randomInt(0, 3);
    for (int i = 0; i < turns; ++i)
        rotate90(matrix);
    puzzle.setLetters(matrix);
    for (int k = 0; k < KEYS; ++k)
        if (keyLabels[k]) keyLabels[k]->setString(puzzle.letterAt(k));

    std::vector<std::string> words;
    for (const std::string& word : level.words) {
        // A word of nothing but spaces could never be traced, so the stage could never be solved.
        if (withoutSpaces(word).empty()) {
            GT_LOGW(TAG, "%s: an empty word is left out", levelPath.c_str());
            continue;
        }
        // A word the board does not hold could never be found, so the stage could never be solved:
        // it is left out and the others are played.
        const std::vector<int> path = GameUtils::findKeyIndexesFromMatrix(withoutSpaces(word), level.matrix);
        // An empty path and a negative first index are both taken as "not found". The empty test
        // has to come first, because front() needs an element.
        if (path.empty() || path.front() < 0) {
            GT_LOGW(TAG, "category %s stage %d: \"%s\" is not on the board; it is left out",
                    categoryName.c_str(), stage, word.c_str());
            continue;
        }
        words.push_back(word);
    }
    if (words.empty()) {
        passUnplayableStage("no word to find");
        return;
    }
    // Reported once the stage is known to be playable (nothing else is reported in between).
    engine::ValueMap levelStart;
    levelStart["CATEGORY"] = engine::Value(categoryName);
    PCTrackEvent("Level Start", GameUtils::valueMapToJSONString(levelStart));

    // Cut before the shuffle, so the first words of the list are the ones that stay and the
    // shuffle decides only which slot each gets. The loop below indexes wordLabels, which has
    // MAX_WORDS entries, and relies on this limit.
    if (words.size() > MAX_WORDS) words.resize(MAX_WORDS);
    GameUtils::shuffle(words);
    for (std::size_t n = 0; n < words.size(); ++n) {
        // Words are added in slot order, so the puzzle's number for a word is also its slot
        // number; judgeTrace and finishHelp pass that number straight to highlightWord. The slot
        // shows the word as written and keeps the form returned by addWord as its name, to be
        // shown once the word is found.
        const std::string compact = puzzle.addWord(words[n]);
        if (engine::Label* slot = wordLabels[n].get()) {
            slot->setString(words[n]);
            slot->setName(compact);
            // Larger text, as large as its column lets a long word be.
            const float width = slot->getContentSize().width;
            // The width is measured before scaling. A word 120 points wide could grow by 255 / 120
            // = 2.125 and is held at 1.6; one of 200 points gets 1.275; one of 300 is shrunk to
            // 0.85. An empty label has no width and is left alone, which also avoids dividing by
            // zero.
            if (largeText && width > 0)
                slot->setScale(std::min(LARGE_TEXT_SCALE, LARGE_COLUMN_WIDTH / width));
        }
    }
}

void GameScene::passUnplayableStage(const char* reason) {
    GT_LOGW(TAG, "category %s stage %d cannot be played (%s); it counts as passed", categoryName.c_str(),
            stage, reason);
    // Three places act on this flag: init reports no start, onEnter shows the notice in place of
    // the entry animation, and onBoardKey refuses the board keys.
    unplayable = true;
    // Progress is the highest stage passed and stages open in order: counting this one as passed opens
    // the next, and a damaged file can never lock the rest of the category.
    if (VGame* game = VGame::getInstance()) game->setPosition(categoryName, stage);
}

// --- tracing -------------------------------------------------------------------------------------------

int GameScene::keyAt(const engine::Vec2& boardPoint) const {
    // Takes a point in board space and gives the first key whose box holds it, or -1 for a miss.
    // The box follows the key's present scale, so a key in the middle of its flip is narrower to
    // the touch; isInInnerArea works from the unscaled size.
    for (int k = 0; k < static_cast<int>(keySprites.size()); ++k) {
        const engine::Sprite* key = keySprites[k].get();
        if (key && key->getBoundingBox().containsPoint(boardPoint)) return k;
    }
    return -1;
}

// A moving finger has to reach the middle half of a key before the key counts, so that a diagonal
// stroke does not pick up the keys it brushes past. Going from (80, 80) to (240, 240) the finger
// crosses (160, 160), the corner of the cell around (240, 80); with a key 160 points wide the
// inner area there spans only 200 to 280 across. The key must have a sprite, which holds for a
// number that keyAt returned.
bool GameScene::isInInnerArea(int key, const engine::Vec2& boardPoint) const {
    // The key's bounding box as it would be at half scale, without touching the node.
    const engine::Sprite* sprite = keySprites[key].get();
    const engine::Size size = sprite->getContentSize();
    const engine::Vec2 anchor = sprite->getAnchorPoint();
    const float w = size.width * 0.5f;
    const float h = size.height * 0.5f;
    const engine::Vec2 pos = sprite->getPosition();
    const engine::Rect inner(pos.x - anchor.x * w, pos.y - anchor.y * h, w, h);
    return inner.containsPoint(boardPoint);
}

int GameScene::getIndexStatus(int key) const {
    return puzzle.statusOf(key);
}

engine::Sprite* GameScene::addConnector(engine::Node* from, engine::Node* to) {
    if (!from || !to || !boardLayer) return nullptr;
    const engine::Vec2 a = from->getPosition();
    const engine::Vec2 b = to->getPosition();
    // Two nodes in the same place have no direction between them, so no piece is drawn.
    if (std::fabs(a.x - b.x) < 0.5f && std::fabs(a.y - b.y) < 0.5f) return nullptr;
    const ConnectorPlacement placement = connectorFor(a, b);
    char frame[64];
    std::snprintf(frame, sizeof frame, "%s_angle%d.png", VGame::CONNECTOR_COLORS[colorIndex].c_str(),
                  placement.direction);
    engine::Sprite* piece = engine::Sprite::createWithSpriteFrameName(frame);
    if (!piece) return nullptr;
    piece->setPosition(a.x + placement.dx, a.y + placement.dy);
    piece->setScale(0.8f);
    boardLayer->addChild(piece, CONNECTOR_Z);
    // The newest piece goes to the end, where traceOnto takes it off again on a step back.
    connectors.emplace_back(piece);
    if (reducedMotion()) {
        piece->setScale(1.0f); // no pop
        return piece;
    }
    piece->runAction(engine::Sequence::create(
        {engine::ScaleTo::create(0.1f, 1.2f), engine::ScaleTo::create(0.05f, 1.0f)}));
    return piece;
}

void GameScene::clearConnectors() {
    for (auto& piece : connectors)
        if (piece) piece->removeFromParentAndCleanup(true);
    connectors.clear();
}

void GameScene::nextColor() {
    // Runs 0, 1, 2, 3, 4 and back to 0. It is called only after a word has been found or
    // demonstrated, so a wrong guess or a dropped trace keeps its colour for the next try.
    colorIndex = colorIndex >= COLOR_SLOTS - 1 ? 0 : colorIndex + 1;
}

void GameScene::resetKeys() {
    for (int k = 0; k < static_cast<int>(keySprites.size()); ++k) {
        if (engine::Sprite* key = keySprites[k].get()) {
            // Actions are stopped before the values are set, since a running one would overwrite
            // them on the next frame. The scale needs resetting too: a flip cut off half way would
            // leave the key with almost no width.
            key->stopAllActions();
            key->setScale(1.0f);
            key->setColor(NEUTRAL_KEY);
        }
        if (VLabel* letter = keyLabels[k].get()) {
            letter->stopAllActions();
            letter->setScale(1.0f);
            letter->setColor(NEUTRAL_LETTER);
        }
    }
}

void GameScene::clearCurrentSelection() {
    // The model is emptied first, because the marks and the selection bar are redrawn from it. The
    // colours set below do not stop a tint that is still running, so each caller follows up with
    // resetKeys.
    puzzle.clearTrace();
    showTraceMarks();
    updateWordSelectionLabel();
    for (int k = 0; k < static_cast<int>(keySprites.size()); ++k) {
        if (keySprites[k]) keySprites[k]->setColor(NEUTRAL_KEY);
        if (keyLabels[k]) keyLabels[k]->setColor(NEUTRAL_LETTER);
    }
}

void GameScene::updateWordSelectionLabel() {
    if (!selectionLabel || !selectionBackground) return;
    const std::string& selection = puzzle.getSelection();
    if (selection.empty()) {
        selectionBackground->setVisible(false);
        selectionLabel->setVisible(false);
        return;
    }
    std::string spaced;
    // The text is split into characters and not bytes, so a letter of several bytes stays whole.
    // "CAT" is shown as "C A T".
    for (const std::string& ch : utf8Characters(selection)) {
        if (!spaced.empty()) spaced.push_back(' ');
        spaced += ch;
    }
    selectionLabel->setString(spaced);
    // Has to follow setString, since the width is that of the new text: 200 points of text give a
    // bar of 200 * 1.2 + 120 = 360.
    selectionBackground->setPreferredSize(
        engine::Size(selectionLabel->getContentSize().width * 1.2f + 120, 76));
    selectionBackground->setVisible(true);
    selectionLabel->setVisible(true);
}

void GameScene::highlightWord(int wordIndex, int colorSlot) {
    if (wordIndex < 0 || wordIndex >= static_cast<int>(wordLabels.size()) || !wordsLayer) return;
    engine::Label* slot = wordLabels[wordIndex].get();
    if (!slot) return;
    // The name holds the form stored by populateGame, so a found word is shown that way from here
    // on. The text is changed before the background is measured, or the bar would fit the old
    // text.
    slot->setString(slot->getName());
    engine::NineSliceSprite* background =
        engine::NineSliceSprite::createWithSpriteFrameName("word-bg-white.png");
    if (!background) return;
    const float textScale = slot->getScaleX();
    // The label is scaled but its content size is not, so the scale is multiplied in by hand. A
    // word of 100 points at scale 1.6 gets a bar of 100 * 1.6 + 56 = 216 by 83.2.
    background->setPreferredSize(engine::Size(slot->getContentSize().width * textScale + 56, 52 * textScale));
    background->setPosition(slot->getPosition());
    background->setColor(wordColour(colorSlot));
    background->setVisible(true);
    background->setTag(wordIndex);
    wordBackgrounds.emplace_back(background);
    wordsLayer->addChild(background, slot->getLocalZOrder() - 1);
    if (highContrast()) {
        // Found is told by more than colour: dark text and a line struck through the word.
        slot->setColor(onWordColour());
        const engine::Size size = slot->getContentSize();
        if (auto* strike = engine::ColorLayer::create(engine::Color4B(0, 0, 0, 255),
                                                      size.width * slot->getScaleX() + 16, 4)) {
            strike->setName(FOUND_STRIKE_NAME);
            // The strike is placed by its left end, so half its length is taken off the word's
            // centre to run it evenly across the word.
            strike->setPosition(slot->getPositionX() - strike->getContentSize().width / 2,
                                slot->getPositionY() - 2);
            wordsLayer->addChild(strike, slot->getLocalZOrder() + 1);
        }
    }
}

void GameScene::animateKeyHighlighting(const std::vector<int>& keys, int colorSlot) {
    const engine::Color3B colour = wordColour(colorSlot);
    const bool still = reducedMotion();
    auto pulseAndFlip = [still](engine::Node* node, const engine::Color3B& first,
                                const engine::Color3B& last) {
        // A tint or pulse left over from tracing is ended first and the size put back, so the new
        // sequence starts from a known state.
        node->stopAllActions();
        node->setScale(1.0f);
        // Both versions last 0.75 s and change colour at the same moment: the pulse takes 0.15 +
        // 0.15 + 0.1 + 0.175 = 0.575 s up to its second tint and another 0.175 s after it, which
        // are the two delays used here.
        if (still) {
            // The colours change when they would with the pulse and the flip, with no movement.
            node->runAction(engine::Sequence::create({
                engine::TintTo::create(0, first),
                engine::DelayTime::create(0.575f),
                engine::TintTo::create(0, last),
                engine::DelayTime::create(0.175f),
            }));
            return;
        }
        // The key swells, then closes to zero width, and only there goes back to its neutral
        // colour, so the change is hidden by the flip. Moving the second tint to another place in
        // the list would make the colour jump in view.
        node->runAction(engine::Sequence::create({
            engine::TintTo::create(0, first),
            engine::ScaleTo::create(0.15f, 1.15f),
            engine::ScaleTo::create(0.15f, 1.0f),
            engine::DelayTime::create(0.1f),
            engine::ScaleTo::create(0.175f, 0.0f, 1.0f),
            engine::TintTo::create(0, last),
            engine::ScaleTo::create(0.175f, 1.0f, 1.0f),
        }));
    };
    for (int key : keys) {
        if (key < 0 || key >= static_cast<int>(keySprites.size())) continue;
        if (keySprites[key]) pulseAndFlip(keySprites[key].get(), colour, NEUTRAL_KEY);
        if (keyLabels[key]) pulseAndFlip(keyLabels[key].get(), onWordColour(), NEUTRAL_LETTER);
    }
}

void GameScene::playGuessCorrectSound() {
    char file[64];
    std::snprintf(file, sizeof file, "sounds/Guess_Correct_%d.mp3", correctSoundIndex);
    playSound(file);
    // After file 9 comes file 1 again. The hint uses the same counter, so a demonstrated word also
    // moves the row on by one.
    correctSoundIndex = correctSoundIndex >= CORRECT_SOUNDS ? 1 : correctSoundIndex + 1;
}

bool GameScene::onTouchBegan(engine::Touch* touch) {
    // Refused while another finger is tracing, so a second finger cannot restart the trace, and
    // during the entry and the hint, which move or colour the keys themselves.
    if (touchActive || entryAnimating || hintActive || !boardLayer) return false;
    const engine::Vec2 point = boardLayer->convertToNodeSpace(touch->getLocation());
    const int key = keyAt(point);
    if (key < 0) return false;
    keyboardTracing = false; // the finger takes over from a keyboard trace
    beginTrace(key);
    touchActive = true;
    return true;
}

void GameScene::beginTrace(int key) {
    // Everything of the previous trace goes before the new one starts: clearCurrentSelection
    // empties the puzzle's trace and resetKeys stops the keys' actions, so run later they would
    // wipe out the new start and its tint. The key must have a sprite; both callers make sure of
    // it.
    clearConnectors();
    clearCurrentSelection();
    resetKeys();

    puzzle.startTrace(keySprites[key]->getTag());
    const engine::Color3B colour = wordColour(colorIndex);
    keySprites[key]->runAction(engine::TintTo::create(TRACE_TINT, colour));
    if (keyLabels[key]) keyLabels[key]->runAction(engine::TintTo::create(TRACE_TINT, onWordColour()));
    updateWordSelectionLabel();
    showTraceMarks();
    playSound(SOUND_NEW_GUESS);
}

// Brings the marks in line with the puzzle's path, so it is called after each change of the path
// and not told what changed. A mark is made the first time its key needs one and afterwards only
// shown or hidden. Without high contrast no key counts as being on the path, so marks left from
// before disappear.
void GameScene::showTraceMarks() {
    const std::vector<int>& path = puzzle.getPath();
    const bool marking = highContrast();
    for (int k = 0; k < static_cast<int>(keySprites.size()); ++k) {
        engine::Sprite* key = keySprites[k].get();
        if (!key) continue;
        auto* mark = dynamic_cast<FocusRing*>(key->getChildByName(TRACE_MARK_NAME));
        const bool onPath = marking && std::find(path.begin(), path.end(), k) != path.end();
        if (!onPath) {
            if (mark) mark->setVisible(false);
            continue;
        }
        if (!mark) {
            // Inside the key's edge: a dark frame that tells the trace by more than its colour.
            mark = FocusRing::create();
            if (!mark) continue;
            mark->setName(TRACE_MARK_NAME);
            const engine::Size size = key->getContentSize();
            constexpr float INSET = 14.0f;
            mark->frame(engine::Rect(INSET, INSET, size.width - 2 * INSET, size.height - 2 * INSET));
            // As a child of the key, the mark moves and scales along with it.
            key->addChild(mark, 1);
        }
        mark->setVisible(true);
    }
}

void GameScene::onTouchMoved(engine::Touch* touch) {
    // traceOnto reads the last key of the path, so an empty path has to be turned away here.
    if (!touchActive || !boardLayer || puzzle.getPath().empty()) return;
    const engine::Vec2 point = boardLayer->convertToNodeSpace(touch->getLocation());
    const int key = keyAt(point);
    if (key < 0 || !isInInnerArea(key, point)) return;
    traceOnto(key);
}

void GameScene::traceOnto(int key) {
    // Read before traceOver changes the path, and used in two ways. With the path 12, 13, moving
    // onto 14 extends it, and previous = 13 is where the connector starts. Moving back onto 13
    // takes a step back, and previous = 14 is the key that has just left and loses its colour.
    // Other results leave the screen as it is. The path must not be empty.
    const int previous = puzzle.getPath().back();
    const int status = puzzle.traceOver(key);
    if (status == PuzzleModel::EXTEND) {
        // A tint still running on the key (from a quick step back) must not outlast this one.
        keySprites[key]->stopAllActions();
        if (keyLabels[key]) keyLabels[key]->stopAllActions();
        keySprites[key]->runAction(engine::TintTo::create(EXTEND_TINT, wordColour(colorIndex)));
        if (keyLabels[key]) keyLabels[key]->runAction(engine::TintTo::create(EXTEND_TINT, onWordColour()));
        updateWordSelectionLabel();
        addConnector(keySprites[previous].get(), keySprites[key].get());
        showTraceMarks();
        playSound(SOUND_TICK);
    } else if (status == PuzzleModel::STEP_BACK) {
        const int last = previous;
        // The key's own extend tint may still be running; it must not finish after this one.
        keySprites[last]->stopAllActions();
        if (keyLabels[last]) keyLabels[last]->stopAllActions();
        keySprites[last]->runAction(engine::TintTo::create(TRACE_TINT, NEUTRAL_KEY));
        if (keyLabels[last]) keyLabels[last]->runAction(engine::TintTo::create(TRACE_TINT, NEUTRAL_LETTER));
        updateWordSelectionLabel();
        // A trace of n keys has n - 1 connectors, and the last one leads to the key that was just
        // dropped.
        if (!connectors.empty()) {
            if (connectors.back()) connectors.back()->removeFromParentAndCleanup(true);
            connectors.pop_back();
        }
        showTraceMarks();
        playSound(SOUND_TICK);
    }
}

void GameScene::onTouchEnded(engine::Touch* /*touch*/) {
    touchActive = false;
    judgeTrace();
}

void GameScene::judgeTrace() {
    // A copy is needed: finishTrace empties the path, and animateKeyHighlighting still needs the
    // keys afterwards.
    const std::vector<int> traced = puzzle.getPath();
    const int match = puzzle.finishTrace(); // marks the word found and clears the path
    showTraceMarks();
    if (match >= 0) {
        const auto& found = puzzle.getFound();
        announce(puzzle.getWords()[static_cast<std::size_t>(match)] + " found, " +
                 std::to_string(std::count(found.begin(), found.end(), true)) + " of " +
                 std::to_string(found.size()));
        highlightWord(match, colorIndex);
        clearConnectors();
        animateKeyHighlighting(traced, colorIndex);
        // The colour moves on only after the word and the keys have been given the present one, so
        // both show the same colour.
        nextColor();
        playGuessCorrectSound();
        checkGameComplete();
    } else {
        playSound(SOUND_WRONG);
        // onBoardKey clears keyboardTracing before it calls this, so for a keyboard guess it is
        // the visible cursor that lets the message through. A finger trace with no cursor shown
        // gets the sound alone.
        if (keyboardTracing || cursor.isShown()) announce("Not a word to find");
        clearConnectors();
        clearCurrentSelection();
        resetKeys();
    }
}

void GameScene::onTouchCancelled() {
    // A touch the system took away is not a guess: the trace is dropped without a verdict.
    if (!touchActive) return;
    touchActive = false;
    dropTrace();
}

void GameScene::dropTrace() {
    clearConnectors();
    clearCurrentSelection();
    resetKeys();
}

// --- keyboard -----------------------------------------------------------------------------------------

bool GameScene::onBoardKey(engine::KeyCode key) {
    // True means the key was the board's and the listener stops it from going further; false lets
    // it pass on. The focus is used as an index into keySprites below, so an incomplete board
    // takes no keys.
    if (!boardLayer || keySprites.size() != static_cast<std::size_t>(KEYS)) return false;
    const auto* dim = dynamic_cast<const DimLayer*>(dimLayer.get());
    const bool overlayUp = dim && !dim->isFree();
    // The board waits while the scene enters, the hint plays, a finger traces or an overlay is up; its
    // keys are then nobody's (Escape and Backspace go on as the back key).
    if (isInputBlocked() || touchActive || overlayUp || puzzleCompleted || unplayable) return false;
    const BoardCursor::Step step = cursor.press(key, puzzle, keyboardTracing);
    // Read after press, which may have moved it. For STEP_BACK the focus is already on the new end
    // of the trace, so handing it to traceOnto takes the old end off, just as a finger sliding
    // back would.
    const int focus = cursor.getFocus();
    switch (step) {
    case BoardCursor::Step::PASS:
        return false;
    case BoardCursor::Step::NONE:
        break;
    case BoardCursor::Step::SHOW:
    case BoardCursor::Step::MOVE:
        showFocus();
        announceFocus();
        break;
    case BoardCursor::Step::START:
        // A key without a sprite cannot start a trace. The key press still counts as used, and
        // keyboardTracing stays false.
        if (!keySprites[focus]) break;
        beginTrace(focus);
        // Set after beginTrace has put the trace in place. From now on press is told that a trace
        // is held, which changes the meaning of Space, Enter, Backspace and Escape.
        keyboardTracing = true;
        announceTrace();
        break;
    case BoardCursor::Step::EXTEND:
    case BoardCursor::Step::STEP_BACK:
        traceOnto(focus);
        showFocus();
        announceTrace();
        break;
    case BoardCursor::Step::FINISH:
        keyboardTracing = false;
        judgeTrace();
        break;
    case BoardCursor::Step::CANCEL:
        keyboardTracing = false;
        dropTrace();
        announce("Trace cancelled");
        break;
    }
    return true;
}

void GameScene::showFocus() {
    engine::Sprite* key = keySprites[cursor.getFocus()].get();
    if (!key || !boardLayer) return;
    // One ring is made at the first need and then moved from key to key. It belongs to the board
    // layer and not to a key, so it is framed in board points.
    if (!focusRing) {
        focusRing = FocusRing::create();
        if (!focusRing) return;
        boardLayer->addChild(focusRing.get(), FOCUS_RING_Z);
    }
    // The key's resting box: a key's pulse must not make the ring jump.
    const engine::Size size = key->getContentSize();
    const engine::Vec2 anchor = key->getAnchorPoint();
    const engine::Vec2 pos = key->getPosition();
    focusRing->frame(
        engine::Rect(pos.x - anchor.x * size.width, pos.y - anchor.y * size.height, size.width, size.height));
    focusRing->setVisible(true);
}

void GameScene::announceFocus() const {
    // Key 12 is announced as row 5 - 2 = 3, column 3; key 0, at the bottom left, as row 5, column
    // 1; key 24, at the top right, as row 1, column 5.
    const int key = cursor.getFocus();
    // Rows counted from the top, as a player reads the board.
    announce(puzzle.letterAt(key) + ", row " + std::to_string(COLUMNS - key / COLUMNS) + ", column " +
             std::to_string(key % COLUMNS + 1));
}

void GameScene::announceTrace() const {
    // The letters are set apart by spaces so that the trace so far is announced as letters and not
    // as a word.
    std::string spelled;
    for (const std::string& ch : utf8Characters(puzzle.getSelection())) {
        if (!spelled.empty()) spelled.push_back(' ');
        spelled += ch;
    }
    announce(spelled);
}

// --- countdown -----------------------------------------------------------------------------------------

void GameScene::updateCountDown(int secs) {
    if (!countdownLabel) return;
    // Held at zero, since a negative value would print a minus sign inside the time. 125 seconds
    // show as 2:05 and 600 as 10:00.
    if (secs < 0) secs = 0;
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d", secs / 60, secs % 60);
    countdownLabel->setString(text);
}

bool GameScene::isTimerRunning() const {
    return isScheduled(TIMER_KEY);
}

void GameScene::startTimer() {
    // With no time left nothing is scheduled: the display shows 0:00 and no tick follows that
    // could report a failed puzzle.
    if (timeLeft < 1) {
        updateCountDown(0);
        return;
    }
    schedule([this](float elapsed) { scheduleTimerUpdate(elapsed); }, TICK_INTERVAL, TIMER_KEY);
}

void GameScene::stopTimer() {
    unschedule(TIMER_KEY);
    if (timeLeft < 0) timeLeft = 0;
    updateCountDown(timeLeft);
}

void GameScene::scheduleTimerUpdate(float /*elapsed*/) {
    // Each call counts as one second, whatever time really passed. Failure comes one tick after
    // zero is reached: starting from 2, the ticks show 0:01 and 0:00, and the third one ends the
    // puzzle. A last word traced while 0:00 is showing still wins, because checkGameComplete stops
    // the timer.
    if (timeLeft >= 1) {
        --timeLeft;
        updateCountDown(timeLeft);
        return;
    }
    // The timer is stopped before the dialog opens, so the failure is reported once. A reward for
    // more time starts it again in grantExtraTime.
    stopTimer();
    if (puzzleCompleted) return;
    announce("Time's up");
    PCTrackEventDDNA("puzzleFailed", puzzlePayloadA(categoryName, stage));
    engine::SettingsStore* store = settingsStore(this);
    const bool videoOffers = store ? keys::read(*store, keys::VIDEO_AD) : keys::VIDEO_AD.defaultValue;
    if (videoOffers) {
        if (TimesUpDialog* dialog = TimesUpDialog::createDialog(dimLayer.get(), categoryName)) dialog->show();
    } else if (VGame* game = VGame::getInstance()) {
        // With no offer to make, the game is left by the same event that onCustomEvent answers by
        // showing the stage list.
        game->sendCustomEvent(events::EVENT_EXIT_GAME);
    }
}

void GameScene::showExtraTimeDialog() {
    engine::SettingsStore* store = settingsStore(this);
    const bool videoOffers = store ? keys::read(*store, keys::VIDEO_AD) : keys::VIDEO_AD.defaultValue;
    // While the offer is open the countdown does not run; it waits for EVENT_START_TIMER to reach
    // onCustomEvent. Early stages, switched-off offers and a dialog that could not be made fall
    // through to startTimer, so the puzzle does not stay without a clock.
    if (stage > 4 && videoOffers) {
        if (ExtraTimeDialog* dialog = ExtraTimeDialog::createDialog(dimLayer.get(), categoryName)) {
            dialog->show();
            return;
        }
    }
    startTimer();
}

void GameScene::grantExtraTime() {
    engine::SettingsStore* store = settingsStore(this);
    // The stored placement tells which offer the video belonged to. Before the puzzle only the
    // time is added, and the start is left to EVENT_START_TIMER. After a failure
    // scheduleTimerUpdate has stopped the clock, so it is scheduled again here, provided there is
    // time to count. Another placement, or no settings store, changes nothing.
    const std::string placement = store ? keys::read(*store, keys::REWARD_PLACEMENT) : std::string();
    if (placement == MORE_TIME_BEFORE) {
        timeLeft = PuzzleModel::addedTime(timeLeft);
        PCTrackEventDDNA("moreTimeBeforePuzzle", puzzlePayloadA(categoryName, stage));
    } else if (placement == MORE_TIME_AFTER) {
        timeLeft = PuzzleModel::addedTime(timeLeft);
        if (timeLeft > 0)
            schedule([this](float elapsed) { scheduleTimerUpdate(elapsed); }, TICK_INTERVAL, TIMER_KEY);
        else
            updateCountDown(0);
        PCTrackEventDDNA("puzzleContinued", puzzlePayloadA(categoryName, stage));
    }
}

// --- completion ----------------------------------------------------------------------------------------

void GameScene::checkGameComplete() {
    if (!puzzle.allFound()) return;
    // Set before the half-second wait for completePuzzle: during that time onBoardKey takes no
    // more board keys, and a tick that still arrives cannot report the puzzle as failed.
    puzzleCompleted = true;
    stopTimer();
    playSound(SOUND_COMPLETE);
    scheduleOnce([this](float) { completePuzzle(); }, COMPLETION_DELAY, COMPLETE_KEY);
}

void GameScene::completePuzzle() {
    engine::ValueMap levelEnd;
    levelEnd["CATEGORY"] = engine::Value(categoryName);
    PCTrackEvent("Level End", GameUtils::valueMapToJSONString(levelEnd));
    // Progress is stored before the dialog opens, so it does not depend on which way the player
    // leaves the dialog.
    if (VGame* game = VGame::getInstance()) game->setPosition(categoryName, stage);
    announce("Stage " + std::to_string(stage) + " completed");
    if (StageCompletedDialog* dialog =
            StageCompletedDialog::createDialog(dimLayer.get(), categoryName, stage))
        dialog->show();
    // The flag is cleared by the 180-second timer armed in populateGame, so this asks whether that
    // timer has fired yet.
    if (withinThreeMinutes) PCCompleteAchievement(6);
    PCTrackEventDDNA("puzzleCompleted", puzzlePayloadA(categoryName, stage));
    PCEngagementWithDecisionPoint("PuzzleComplete", puzzlePayloadB(categoryName, stage));
}

// --- hint ----------------------------------------------------------------------------------------------

void GameScene::beginHelp() {
    // Keeps fingers off the board during the demonstration. Each way out of the hint has to clear
    // it again and start the countdown, as the two early returns and finishHelp do.
    hintActive = true;
    const std::vector<std::string>& wordsToFind = puzzle.getWords();
    if (wordsToFind.empty() || !boardLayer) {
        GT_LOGW(TAG, "no word to demonstrate; the countdown starts without the hint");
        hintActive = false;
        startTimer();
        return;
    }
    // randomInt includes both ends, hence the - 1. The empty list has been dealt with above.
    const int index = engine::randomInt(0, static_cast<int>(wordsToFind.size()) - 1);
    std::vector<int> found = puzzle.pathOf(wordsToFind[index]);
    // Both halves are needed. The path is used to index keySprites, and the steps that follow take
    // positions from those sprites without a further test.
    const bool onBoard = PuzzleModel::isOnBoard(found) &&
                         std::all_of(found.begin(), found.end(), [this](int key) { return keySprites[key]; });
    if (!onBoard) {
        // Broken content: the word is not on the board. It stays to be found and the hint waits for a
        // later puzzle (helped is not stored).
        GT_LOGW(TAG, "\"%s\" is not on the board; the countdown starts without the hint",
                wordsToFind[index].c_str());
        hintActive = false;
        startTimer();
        return;
    }
    puzzle.beginHint(index, std::move(found));
    // Counts the steps of the hand. The path now lives in the puzzle, so the later steps fetch it
    // from there and not from the local vector, which has been moved from.
    hintStep = 0;
    const std::vector<int>& hintPath = puzzle.getHintPath();

    engine::Sprite* hand = engine::Sprite::createWithSpriteFrameName("hand.png");
    if (!hand) hand = engine::Sprite::create();
    handSprite = hand;
    if (hand) {
        hand->setPosition(keySprites[hintPath[0]]->getPosition());
        // The anchor is the middle of the top edge, so the hand hangs below the key with its top
        // on the key's centre.
        hand->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
        hand->setScale(0);
        hand->setName(HAND_NAME);
        boardLayer->addChild(hand, HAND_Z);
        hand->runAction(engine::Sequence::create({
            engine::ScaleTo::create(HAND_GROW, 1.0f),
            engine::CallFunc::create([this] {
                playSound(SOUND_NEW_GUESS);
                puzzle.showHintStep(0);
                updateWordSelectionLabel();
                colourKeyNow(puzzle.getHintPath()[0], colorIndex);
            }),
        }));
    }
    // One timer for each key of the path: all but the last move the hand on, and the last ends the
    // hint. With three keys the steps come at 1.1, 2.2 and 3.3 s; the hand reaches the second key
    // at 1.9 s and the third at 3.0 s, and the hint ends at 3.3 s. Each timer has a key of its
    // own, so they stand side by side.
    for (std::size_t i = 0; i < hintPath.size(); ++i) {
        scheduleOnce([this](float) { handStep(); }, static_cast<float>(i + 1) * HAND_STEP,
                     "hand-animation " + std::to_string(i + 1));
    }
}

void GameScene::colourKeyNow(int key, int colorSlot) {
    if (keySprites[key]) keySprites[key]->setColor(wordColour(colorSlot));
    if (keyLabels[key]) keyLabels[key]->setColor(onWordColour());
}

void GameScene::handStep() {
    const std::size_t k = static_cast<std::size_t>(hintStep);
    hintStep = static_cast<int>(k + 1);
    const std::vector<int>& hintPath = puzzle.getHintPath();
    if (k + 1 < hintPath.size()) {
        if (!handSprite) return;
        // The callback below runs when the move ends, 0.8 s from now. It is given copies of these
        // numbers and of k, because hintStep has already gone on to the next step.
        const int from = hintPath[k];
        const int to = hintPath[k + 1];
        handSprite->runAction(engine::Sequence::create({
            engine::MoveTo::create(HAND_MOVE, keySprites[to]->getPosition()),
            engine::CallFunc::create([this, from, to, k] {
                playSound(SOUND_TICK);
                puzzle.showHintStep(static_cast<int>(k + 1));
                updateWordSelectionLabel();
                colourKeyNow(to, colorIndex);
                addConnector(keySprites[from].get(), keySprites[to].get());
            }),
        }));
    } else if (handSprite) {
        finishHelp();
    }
}

void GameScene::finishHelp() {
    // Ends the demonstration with the same sound, key animation and word highlight as a word the
    // player finds. The caller has checked that handSprite exists.
    playGuessCorrectSound();
    handSprite->removeFromParentAndCleanup(true);
    handSprite = nullptr;
    clearConnectors();
    hintActive = false;
    animateKeyHighlighting(puzzle.getHintPath(), colorIndex);
    highlightWord(puzzle.getHintWordIndex(), colorIndex);
    // animateSinglePlayerEnter reads this at the next stage and then goes to the extra-time offer
    // in place of the hint.
    if (VGame* game = VGame::getInstance()) game->setHelped(true);
    startTimer();
    // Comes after the word and the keys were coloured, so the player's first trace starts with the
    // next colour.
    nextColor();
}

// --- events and navigation -----------------------------------------------------------------------------

void GameScene::onEnter() {
    ColorLayer::onEnter();
    // Listeners are added on each enter and taken off in onExit. They come before the unplayable
    // check, so the notice's events and the back key are answered on such a stage too.
    addEvents();
    if (unplayable) {
        // No board to reveal and nothing to time: the player is told, and goes on from the stage list.
        if (auto* dialog = UnplayableStageDialog::createDialog(dimLayer.get(), categoryName, stage))
            dialog->show();
        return;
    }
    showWaitingMessage(dimLayer.get());
    animateSinglePlayerEnter();
}

void GameScene::onExit() {
    ColorLayer::onExit();
    removeSceneListeners(this, touchListener);
}

void GameScene::addEvents() {
    engine::Engine* engine = engine::Engine::of(this);
    if (!engine) return;
    engine::EventDispatcher& dispatcher = engine->eventDispatcher();

    if (auto* keyListener = engine::EventListenerKeyboard::create()) {
        // Keys act on release. BACK is always taken as the back key; another key is stopped here
        // only if the board used it, so a Backspace or Escape the board does not want can travel
        // on.
        keyListener->onKeyReleased = [this](engine::KeyCode key, engine::Event* event) {
            if (key == engine::KeyCode::BACK)
                onBackKey();
            else if (onBoardKey(key) && event)
                event->stopPropagation();
        };
        dispatcher.addEventListenerWithSceneGraphPriority(keyListener, this);
    }

    // Entering again replaces the listener. An earlier one that is still registered is removed
    // first, or one touch would be handled twice.
    if (touchListener && touchListener->isRegistered()) dispatcher.removeEventListener(touchListener.get());
    touchListener = engine::EventListenerTouchOneByOne::create();
    if (touchListener) {
        // A touch that onTouchBegan accepts is kept from the listeners behind this one. A touch it
        // refuses is passed on, so only touches that start a trace are held back.
        touchListener->setSwallowTouches(true);
        touchListener->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
            return onTouchBegan(touch);
        };
        touchListener->onTouchMoved = [this](engine::Touch* touch, engine::Event*) { onTouchMoved(touch); };
        touchListener->onTouchEnded = [this](engine::Touch* touch, engine::Event*) { onTouchEnded(touch); };
        touchListener->onTouchCancelled = [this](engine::Touch*, engine::Event*) { onTouchCancelled(); };
        dispatcher.addEventListenerWithFixedPriority(touchListener.get(), 15);
    }

    events::addCustomEventListener(this, [this](const std::string& name) { onCustomEvent(name); });
}

void GameScene::animateSinglePlayerEnter() {
    entryAnimating = true;

    for (int i = 0; i < 3; ++i) {
        scheduleOnce(
            [this, i](float) {
                // The word columns come in from right to left: slots 2, 5, 8 at once, 1, 4, 7
                // after 0.2 s and 0, 3, 6 after 0.4 s. Slots past the number of words are skipped
                // and stay hidden.
                for (int slot : {2 - i, 5 - i, 8 - i}) {
                    if (slot >= static_cast<int>(puzzle.getWords().size())) continue;
                    engine::Label* label = wordLabels[slot].get();
                    if (!label) continue;
                    // The resting place is noted before the label is moved away. It slides in from
                    // the left, runs 130 points too far and settles back on it.
                    const engine::Vec2 home = label->getPosition();
                    label->setPosition(home.x - 900, home.y);
                    label->setLocalZOrder(i + 10);
                    label->setVisible(true);
                    label->runAction(engine::Sequence::create({
                        engine::MoveTo::create(0.16f, engine::Vec2(home.x + 130, home.y)),
                        engine::MoveTo::create(0.04f, home),
                    }));
                }
            },
            i * 0.2f, "words-animation " + std::to_string(i));
    }

    for (int j = 0; j < 5; ++j) {
        scheduleOnce(
            [this, j](float) {
                // Keys also enter by columns from the right: first 4, 9, 14, 19, 24, then 3, 8, 13
                // and so on, 0.12 s apart. A later column has a lower z-order, so when it runs 100
                // points too far it passes behind the column already in place.
                const int column = 4 - j;
                for (int key = column; key < KEYS; key += COLUMNS) {
                    if (engine::Sprite* sprite = keySprites[key].get()) {
                        const engine::Vec2 home = sprite->getPosition();
                        sprite->setLocalZOrder(10 - j);
                        sprite->setPosition(home.x - 1000, home.y);
                        sprite->setVisible(true);
                        sprite->runAction(engine::Sequence::create({
                            engine::DelayTime::create(0.02f),
                            engine::MoveTo::create(0.16f, engine::Vec2(home.x + 100, home.y)),
                            engine::MoveTo::create(0.04f, home),
                        }));
                    }
                    if (VLabel* letter = keyLabels[key].get()) {
                        if (reducedMotion()) {
                            letter->runAction(engine::Sequence::create({
                                engine::DelayTime::create(j * 0.01f + 0.24f),
                                engine::ScaleTo::create(0, 1.0f),
                            }));
                            continue;
                        }
                        // The delay counts from the start of the column. The key needs 0.02 + 0.16
                        // + 0.04 = 0.22 s to settle, and its letter pops up from 0.24 s on, so
                        // letters appear only on keys that have come to rest.
                        letter->runAction(engine::Sequence::create({
                            engine::DelayTime::create(j * 0.01f + 0.24f),
                            engine::ScaleTo::create(0, 0.7f),
                            engine::ScaleTo::create(0.1f, 1.3f),
                            engine::ScaleTo::create(0.05f, 1.0f),
                        }));
                    }
                }
            },
            j * 0.12f, "key-animation " + std::to_string(j));
    }

    scheduleOnce(
        [this](float) {
            // Has to be cleared before the next step, so that the dialog's or the hint's follow-up
            // events are not refused as input during the entry. The countdown has not started yet:
            // both branches start it, directly or once their dialog or hint is over.
            entryAnimating = false;
            VGame* game = VGame::getInstance();
            if (game && game->isHelped())
                showExtraTimeDialog();
            else
                beginHelp();
        },
        ENTRY_DURATION, ENTRY_DONE_KEY);
}

void GameScene::handleClick(engine::Ref* sender) {
    if (isInputBlocked()) return;
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!node) return;
    switch (node->getTag()) {
    case MENU_BUTTON_TAG:
        // When the bars do not slide out, no menu is scheduled. Otherwise it opens after the
        // delay, so the bars are seen moving first.
        if (!menuBars.slideOut()) break;
        scheduleOnce([this](float) { openSideMenu(dimLayer.get(), menuBars); }, MenuBars::SIDE_MENU_DELAY,
                     SIDE_MENU_KEY);
        break;
    case BACK_BUTTON_TAG:
        if (ExitPuzzleDialog* dialog = ExitPuzzleDialog::createDialog(dimLayer.get(), categoryName))
            dialog->show();
        break;
    default:
        break;
    }
}

void GameScene::onBackKey() {
    if (isInputBlocked() || !dimLayer) return;
    // An overlay on the dim layer takes the key; on a bare board it asks whether to leave.
    if (routeBackKeyToOverlay(dimLayer.get())) return;
    if (ExitPuzzleDialog* dialog = ExitPuzzleDialog::createDialog(dimLayer.get(), categoryName))
        dialog->show();
}

void GameScene::onCustomEvent(const std::string& name) {
    // The message popup is shown even during the entry animation and the hint; nothing else is.
    if (isInputBlocked() && name != events::EVENT_SHOW_MESSAGE_POPUP) return;
    // Events common to several scenes are answered first, and a name dealt with there does not
    // reach the tests below.
    if (answerSharedEvent(name, dimLayer.get(), menuBars)) return;
    if (name == events::EVENT_START_TIMER) {
        startTimer();
    } else if (name == events::EVENT_REWARD_VIDEO_SUCCESS) {
        grantExtraTime();
    } else if (name == events::EVENT_GO_HOME) {
        navigator().showHome(SceneChange::slideInFromLeft(0.2f));
    } else if (name == events::EVENT_NEXT_STAGE) {
        navigator().playStage(categoryName, stage + 1, SceneChange::replace());
    } else if (name == events::EVENT_SHOW_STAGES) {
        navigator().showStages(categoryName, SceneChange::replace());
    } else if (name == events::EVENT_EXIT_GAME) {
        navigator().showStages(categoryName, SceneChange::replace());
        PCEngagementWithDecisionPoint("PuzzleExited", puzzlePayloadB(categoryName, stage));
    }
}

// --- accessors -----------------------------------------------------------------------------------------

engine::Sprite* GameScene::getKeySprite(int key) const {
    // Gives null both for a number outside the range and for a key that could not be built, so
    // callers need one test for the two cases.
    return key >= 0 && key < static_cast<int>(keySprites.size()) ? keySprites[key].get() : nullptr;
}

VLabel* GameScene::getKeyLabel(int key) const {
    return key >= 0 && key < static_cast<int>(keyLabels.size()) ? keyLabels[key].get() : nullptr;
}

engine::Label* GameScene::getWordLabel(int slot) const {
    return slot >= 0 && slot < static_cast<int>(wordLabels.size()) ? wordLabels[slot].get() : nullptr;
}

engine::Label* GameScene::getCountdownLabel() const {
    return countdownLabel.get();
}

engine::Label* GameScene::getSelectionLabel() const {
    return selectionLabel.get();
}

} // namespace game
