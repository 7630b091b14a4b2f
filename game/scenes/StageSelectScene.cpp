/*
 * Builds a category's stage grid and leads from it to a stage or back to the board. init() lays
 * everything out in its resting place, with keys hidden and numbers scaled to nothing; onEnter()
 * then attaches the listeners and plays the entrance. The `busy` flag ties the phases together: it
 * is raised when the entrance starts, lowered in finishEnter(), and raised for good once a stage
 * is chosen, and clicks, touches and the back key are ignored meanwhile. `progress`, the number of
 * stages solved, decides which keys light up and which may be opened. Key taps and header buttons
 * both end in handleClick().
 */
#include "game/scenes/StageSelectScene.h"

#include "game/core/AccessModes.h"
#include "game/core/CustomEvents.h"
#include "game/core/Navigator.h"
#include "game/core/SettingsKeys.h"
#include "game/core/VGame.h"
#include "game/dialogs/SharedEvents.h"
#include "game/platform/PC.h"
#include "game/ui/SceneOverlays.h"
#include "game/ui/TapTarget.h"
#include "game/ui/TopBar.h"
#include "game/ui/VDialog.h"
#include "game/ui/VLabel.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/TintTo.h"
#include "engine/base/Log.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

#include <algorithm>
#include <new>

namespace game {

namespace {

const char* const CLICK_SOUND = "sounds/Click.mp3";
const char* const KEY_ANIMATION_PREFIX = "key-animation ";
const char* const LIGHT_KEY = "light-stages";

const engine::Color3B SOLVED_COLOR(124, 182, 24);
const engine::Color3B OUT_OF_REACH_COLOR(77, 66, 89);
// The same colour as the scene's background in init(), so a dark number looks cut out of its key.
const engine::Color3B NUMBER_DARK(32, 19, 47);
// With high contrast a locked stage is a dark key with a light number and an open one a light key with
// a dark number: told apart by lightness, not by hue, each number at least 7:1 on its key.
const engine::Color3B OUT_OF_REACH_HIGH_CONTRAST(45, 38, 52);
const engine::Color3B NUMBER_LIGHT(235, 235, 235);
const engine::Color4B RULE_COLOR(77, 66, 89, 255);

constexpr float KEY_SPACING = 160;
constexpr float KEY_OFFSET = 80;
constexpr float TOP_ROW_Y = 720;
constexpr float MENU_BUTTON_X = 690;
constexpr float BACK_BUTTON_X = 70;
constexpr float TITLE_SIZE = 60;
constexpr float NUMBER_SIZE = 86;
constexpr float RULE_THICKNESS = 8;
// The two rules run from 40 to 760, which is 720 units; taking the title and rules as 650 leaves
// 70 for the gaps, 35 on either side of a centred title.
constexpr float TITLE_SPAN = 650; // the title and its two rules share this width
constexpr float LEFT_RULE_MARGIN = 40;
constexpr float RIGHT_RULE_END = 760;

// Draw order from back to front: keys, numbers, the tutorial's shade, the one key and number
// lifted above that shade, then the dim layer over everything. A new child needs a z that keeps
// this order.
constexpr int KEY_Z = 100;
constexpr int NUMBER_Z = 101;
constexpr int TUTORIAL_Z = 199;
constexpr int TUTORIAL_KEY_Z = 201;
constexpr int TUTORIAL_NUMBER_Z = 202;
constexpr int DIM_LAYER_Z = 400;
// Base values to which the column's turn is added while the columns move. Both stay below
// NUMBER_Z, so a moving key does not cover the numbers.
constexpr int ENTER_KEY_Z = 50;
constexpr int EXIT_KEY_Z = 60;

// Seconds, already multiplied by the animation factor.
constexpr float COLUMN_STEP = 0.144f;
// Must leave time for the columns to settle, because nothing waits for them: column k has its keys
// in place at k * 0.144 + 0.18 s and its numbers at k * 0.144 + 0.42 s. Check this value when
// COLUMN_STEP or the number of columns changes.
constexpr float LIGHT_START = 0.96f;
constexpr float LIGHT_STEP = 0.048f;

// The engine that runs the node.
engine::Engine* runningEngine(const engine::Node* node) {
    return engine::Engine::of(node);
}

// The title with one space after every character (UTF-8 sequences are kept whole).
std::string spacedTitle(const std::string& title) {
    std::string spaced;
    for (std::size_t i = 0; i < title.size(); ++i) {
        spaced += title[i];
        // A byte of the form 10xxxxxx continues the current character. For "é" (C3 A9) no space
        // follows C3, since A9 continues it, and one follows A9. The last character gets a space
        // too, so "AB" becomes "A B ".
        const bool nextContinues =
            i + 1 < title.size() && (static_cast<unsigned char>(title[i + 1]) & 0xC0) == 0x80;
        if (!nextContinues) spaced += ' ';
    }
    return spaced;
}

} // namespace

StageSelectScene::StageSelectScene() {
    if (engine::Engine* running = runningEngine(this)) {
        visibleWidth = running->getVisibleSize().width;
        visibleHeight = running->getVisibleSize().height;
    }
    game = VGame::getInstance();
    if (game) screenType = game->getScreenType();
    // The title height and grid offset go together: the top row sits at TOP_ROW_Y + gridOffset.
    // Types 0 and 1 put it 160 below the title (titleY - 880 + 720), type 2 140 below, type 3 132
    // below (1018 - 886) and the rest 105 below (920 - 815). Changing one value alone alters that
    // gap.
    switch (screenType) {
    case 0:
        titleY = visibleHeight * 0.82f;
        gridOffset = titleY - 880;
        break;
    case 1:
        titleY = visibleHeight * 0.83f;
        gridOffset = titleY - 880;
        break;
    case 2:
        titleY = visibleHeight * 0.84f;
        gridOffset = titleY - 860;
        break;
    case 3:
        titleY = 1018;
        gridOffset = 166;
        break;
    default:
        titleY = 920;
        gridOffset = 95;
        titleScale = 0.89f;
        break;
    }
}

StageSelectScene::~StageSelectScene() = default;

engine::Scene* StageSelectScene::createScene(const std::string& categoryName) {
    return engine::Scene::createWithRoot(
        engine::createAutoreleasedWith<StageSelectScene>(&StageSelectScene::initWithCategory, categoryName));
}

bool StageSelectScene::initWithCategory(const std::string& category) {
    // Has to be stored before init(), which looks up both the progress and the title by it.
    categoryName = category;
    return init();
}

bool StageSelectScene::init() {
    if (!initWithColor(engine::Color4B(32, 19, 47, 255))) return false;
    // A damaged settings file may hold a negative progress: read it as nothing solved yet.
    progress = std::max(0, game ? game->getPosition(categoryName) : 0);
    buildHeader();
    buildTitle();
    buildStageKeys();

    dimLayer = addDimLayer(this, engine::Size(visibleWidth, visibleHeight), DIM_LAYER_Z, DIM_LAYER_NAME);
    return true;
}

void StageSelectScene::buildHeader() {
    const TopBar topBar = TopBar::forScreen(screenType, engine::Size(visibleWidth, visibleHeight));
    topBar.addTo(this, "top_bar");
    const float buttonY = topBar.buttonY;
    // A sender that is not a node becomes null in the cast, and handleClick() ignores null.
    auto onClick = [this](engine::Ref* sender) { handleClick(dynamic_cast<engine::Node*>(sender)); };
    topBar.addButton(this, "back.png", BACK_BUTTON_X, BACK_BUTTON_NAME, engine::Node::INVALID_TAG, onClick);
    if (engine::Sprite* logo = engine::Sprite::createWithSpriteFrameName("logo.png")) {
        logo->setPosition(visibleWidth / 2, buttonY);
        addChild(logo);
    }
    topBar.addButton(this, "menu.png", MENU_BUTTON_X, MENU_BUTTON_NAME, engine::Node::INVALID_TAG, onClick);
    menuBars.create(this, engine::Vec2(MENU_BUTTON_X, buttonY));
}

void StageSelectScene::buildTitle() {
    std::string title = game ? game->getCategoryName(categoryName) : std::string();
    // A board entry that is not a listed category has no title of its own: show its namespace.
    if (title.empty()) title = categoryName;
    titleLabel = VLabel::create(spacedTitle(title), TITLE_SIZE * titleScale);
    float titleWidth = 0;
    if (titleLabel) {
        titleLabel->setName(TITLE_NAME);
        titleLabel->setPosition(visibleWidth / 2, titleY);
        addChild(titleLabel.get());
        titleWidth = titleLabel->getContentSize().width * titleLabel->getScaleX();
    }
    // A title wider than the span leaves no room for the rules (never a negative width).
    const float ruleLength = std::max(0.0f, (TITLE_SPAN - titleWidth) / 2);
    leftRule = engine::ColorLayer::create(RULE_COLOR, ruleLength, RULE_THICKNESS);
    rightRule = engine::ColorLayer::create(RULE_COLOR, ruleLength, RULE_THICKNESS);
    for (const auto& rule : {leftRule, rightRule}) {
        if (!rule) continue;
        // Makes the position below mean the rule's right end, at half its thickness. With a length
        // of 120 the left rule at x = 160 covers 40 to 160 and the right one at 760 covers 640 to
        // 760, so the outer edges stay put whatever the title's width.
        rule->setIgnoreAnchorPointForPosition(false);
        rule->setAnchorPoint(engine::Vec2(1.0f, 0.5f));
        addChild(rule.get());
    }
    if (leftRule) leftRule->setPosition(ruleLength + LEFT_RULE_MARGIN, titleY);
    if (rightRule) rightRule->setPosition(RIGHT_RULE_END, titleY);
}

void StageSelectScene::buildStageKeys() {
    for (int n = 1; n <= STAGE_COUNT; ++n) {
        // Stages count from 1, while rows, columns and array slots count from 0. Stage COLUMNS + 1
        // gives row 1, column 0, so its centre is at x = 80 and y = 720 - 160 + gridOffset.
        const int row = (n - 1) / COLUMNS;
        const int column = (n - 1) % COLUMNS;
        const engine::Vec2 at(static_cast<float>(column) * KEY_SPACING + KEY_OFFSET,
                              TOP_ROW_Y - static_cast<float>(row) * KEY_SPACING + gridOffset);
        engine::Sprite* key = engine::Sprite::createWithSpriteFrameName("key-white.png");
        if (key) {
            key->setColor(highContrast() ? OUT_OF_REACH_HIGH_CONTRAST : OUT_OF_REACH_COLOR);
            // Key and number are placed at home but kept out of sight, because the entrance reads
            // their home position from the node when their column's turn comes.
            key->setVisible(false);
            key->setPosition(at);
            key->setName(STAGE_KEY_NAME);
            // handleClick() reads the stage number back from this tag, so it must stay the 1-based
            // number.
            key->setTag(n);
            TapTarget::mark(key, "Stage " + std::to_string(n));
            addChild(key, KEY_Z);
        }
        VLabel* number = VLabel::create(std::to_string(n), NUMBER_SIZE);
        if (number) {
            number->setColor(highContrast() ? NUMBER_LIGHT : NUMBER_DARK);
            number->setScale(0);
            number->setPosition(at);
            addChild(number, NUMBER_Z);
        }
        // A sprite or label that could not be made is stored as null; code that uses these arrays
        // has to check each entry.
        stageKeys[n - 1] = key;
        stageLabels[n - 1] = number;
    }
}

engine::Sprite* StageSelectScene::getStageKey(int stage) const {
    // Takes the 1-based stage number; anything outside 1 to STAGE_COUNT gives null instead of
    // reading past the array.
    return stage >= 1 && stage <= STAGE_COUNT ? stageKeys[stage - 1].get() : nullptr;
}

VLabel* StageSelectScene::getStageLabel(int stage) const {
    return stage >= 1 && stage <= STAGE_COUNT ? stageLabels[stage - 1].get() : nullptr;
}

// --- enter animation -----------------------------------------------------------------------------------

void StageSelectScene::onEnter() {
    ColorLayer::onEnter();
    // Listeners are attached on every entry and taken off in onExit(), so a scene that has left no
    // longer answers touches or events.
    addEvents();
    showWaitingMessage(dimLayer.get());
    animateSceneEnter();
}

void StageSelectScene::onExit() {
    ColorLayer::onExit();
    removeSceneListeners(this, touchListener);
}

void StageSelectScene::animateSceneEnter() {
    // Locks input until finishEnter(), which the last lit key calls at the end of its tint.
    busy = true;

    // The rules and the title come in from the left with a small overshoot.
    struct Slide {
        engine::Node* node;
        // `wait`, `in` and `settle` are seconds; `overshoot` is how far past its home the node
        // runs before it settles back. The right rule is home after 0.336 s, the title after 0.468
        // s and the left rule after 0.516 s.
        float wait, overshoot, in, settle;
    };
    const Slide slides[] = {
        {rightRule.get(), 0.0f, 120, 0.264f, 0.072f},
        {titleLabel.get(), 0.168f, 90, 0.24f, 0.06f},
        {leftRule.get(), 0.18f, 130, 0.264f, 0.072f},
    };
    for (const Slide& slide : slides) {
        if (!slide.node) continue;
        // Read before the node is moved off to the left, as both moves are worked out from it.
        const engine::Vec2 home = slide.node->getPosition();
        slide.node->setPositionX(-400);
        std::vector<engine::FiniteTimeAction*> steps;
        if (slide.wait > 0) steps.push_back(engine::DelayTime::create(slide.wait));
        steps.push_back(engine::MoveTo::create(slide.in, engine::Vec2(home.x + slide.overshoot, home.y)));
        steps.push_back(engine::MoveTo::create(slide.settle, home));
        slide.node->runAction(engine::Sequence::create(steps));
    }

    // The key columns come in from the left, the right column first.
    for (int k = 0; k < COLUMNS; ++k) {
        scheduleOnce(
            [this, k](float) {
                // Rows also run to COLUMNS, so the grid is taken to be square: the arrays must
                // hold COLUMNS * COLUMNS entries. For k = 0 the index picks the rightmost column,
                // for k = COLUMNS - 1 the leftmost.
                for (int row = 0; row < COLUMNS; ++row) {
                    const int index = row * COLUMNS + (COLUMNS - 1 - k);
                    if (engine::Sprite* key = stageKeys[index].get()) {
                        const engine::Vec2 home = key->getPosition();
                        // A later column lies above the earlier ones, so its overshoot of 100
                        // passes over its right-hand neighbour.
                        key->setLocalZOrder(ENTER_KEY_Z + k);
                        key->setVisible(true);
                        key->setPositionX(home.x - 800);
                        key->runAction(engine::Sequence::create({
                            engine::DelayTime::create(0.012f),
                            engine::MoveTo::create(0.12f, engine::Vec2(home.x + 100, home.y)),
                            engine::MoveTo::create(0.048f, home),
                        }));
                    }
                    // The number is not a child of its key and does not travel with it. It waits
                    // 0.132 s, the key's 0.012 + 0.12, and so starts to grow as the key reaches
                    // its furthest point.
                    if (VLabel* number = stageLabels[index].get()) {
                        number->runAction(engine::Sequence::create({
                            engine::DelayTime::create(0.132f),
                            engine::ScaleTo::create(0.168f, 1.5f),
                            engine::ScaleTo::create(0.12f, 1.0f),
                        }));
                    }
                }
            },
            static_cast<float>(k) * COLUMN_STEP, KEY_ANIMATION_PREFIX + std::to_string(k));
    }

    scheduleOnce([this](float) { lightReachableStages(); }, LIGHT_START, LIGHT_KEY);
}

void StageSelectScene::lightReachableStages() {
    // Lights the solved stages and the next one, as slots count from 0. With a progress of 3 slots
    // 0 to 3 light up, which are stages 1 to 4. Once all are solved there is no next stage, and
    // the limit keeps the index inside the array.
    const int last = std::min(progress, STAGE_COUNT - 1);
    for (int i = 0; i <= last; ++i) {
        const float wait = static_cast<float>(i) * LIGHT_STEP;
        if (engine::Sprite* key = stageKeys[i].get()) {
            std::vector<engine::FiniteTimeAction*> steps = {
                engine::DelayTime::create(wait),
                engine::TintTo::create(0.024f, engine::Color3B::WHITE),
                engine::TintTo::create(0.096f, SOLVED_COLOR),
            };
            // Only the last key ends the entrance. With a progress of 3 that is 3 * 0.048 + 0.024
            // + 0.096 = 0.264 s after the lighting starts.
            if (i == last) steps.push_back(engine::CallFunc::create([this] { finishEnter(); }));
            key->runAction(engine::Sequence::create(steps));
        } else if (i == last) {
            // Without a key there is no action to carry the call; finishing at once keeps `busy`
            // from staying set and the scene from ignoring input for good.
            finishEnter();
        }
        if (VLabel* number = stageLabels[i].get()) {
            number->runAction(engine::Sequence::create({
                engine::DelayTime::create(wait),
                engine::TintTo::create(0.12f, highContrast() ? NUMBER_DARK : engine::Color3B::WHITE),
            }));
        }
    }
}

void StageSelectScene::finishEnter() {
    // Slot `progress` is the first unsolved stage; there is none when every stage is solved.
    if (progress <= STAGE_COUNT - 1) {
        if (engine::Sprite* current = stageKeys[progress].get()) {
            // White removes the tint left by the lighting, so the green picture shows in its own
            // colours.
            current->setColor(engine::Color3B::WHITE);
            current->setSpriteFrame("key-green.png");
        }
    }
    showTutorial();
    busy = false;
}

// --- tutorial ------------------------------------------------------------------------------------------

void StageSelectScene::showTutorial() {
    engine::Engine* running = runningEngine(this);
    // The tutorial comes up on each visit until hideTutorial() has stored this flag, which happens
    // when stage 1 is chosen, not when the tutorial is shown.
    if (!running || keys::read(running->settings(), keys::TUT2_SHOWN)) return;
    tutorialShowing = true;
    engine::ColorLayer* overlay =
        engine::ColorLayer::create(engine::Color4B(0, 0, 0, 100), 800, visibleHeight);
    if (!overlay) return;
    overlay->setName(TUTORIAL_NAME);
    addChild(overlay, TUTORIAL_Z);
    engine::Sprite* first = stageKeys[0].get();
    // Lifts stage 1 above the shade, leaving it as the one bright key. The shade itself blocks
    // nothing here; handleClick() refuses the other keys and the header buttons by
    // `tutorialShowing`.
    if (first) first->setLocalZOrder(TUTORIAL_KEY_Z);
    if (stageLabels[0]) stageLabels[0]->setLocalZOrder(TUTORIAL_NUMBER_Z);

    const float firstY = first ? first->getPositionY() : 0.0f;
    const float arrowY = firstY - 140;
    if (engine::Sprite* arrow = engine::Sprite::createWithSpriteFrameName("tut_arrow.png")) {
        arrow->setPosition(225, arrowY);
        overlay->addChild(arrow);
        // The two moves cancel out, so the arrow swings once a second without drifting away.
        arrow->runAction(engine::RepeatForever::create(engine::Sequence::create({
            engine::MoveBy::create(0.5f, engine::Vec2(-20, 20)),
            engine::MoveBy::create(0.5f, engine::Vec2(20, -20)),
        })));
    }
    if (engine::Sprite* hint = engine::Sprite::create("tut2.png")) {
        hint->setPosition(400, arrowY - 270);
        overlay->addChild(hint);
    }
}

void StageSelectScene::hideTutorial() {
    tutorialShowing = false;
    removeChildByName(TUTORIAL_NAME, true);
    if (engine::Engine* running = runningEngine(this)) {
        keys::write(running->settings(), keys::TUT2_SHOWN, true);
        // Written out at once, so the tutorial does not return if the game is closed during the
        // stage that follows.
        running->settings().flush();
    }
    PCTrackEventDDNA("tutorialComplete", "");
}

// --- choosing ------------------------------------------------------------------------------------------

void StageSelectScene::handleClick(engine::Node* node) {
    if (busy || !node) return;
    const std::string& name = node->getName();
    if (name == STAGE_KEY_NAME) {
        const int stage = node->getTag();
        // With a progress of 3, stages 1 to 4 open and a tap on stage 5 does nothing, not even a
        // sound. While the tutorial shows, only stage 1 answers.
        if ((stage == 1 || !tutorialShowing) && stage <= progress + 1) {
            if (tutorialShowing) hideTutorial();
            if (game) game->playSound(CLICK_SOUND);
            animateSceneToGame(stage);
        }
    } else if (name == BACK_BUTTON_NAME) {
        if (tutorialShowing) return;
        if (game) game->playSound(CLICK_SOUND);
        goHome();
    } else if (name == MENU_BUTTON_NAME) {
        if (tutorialShowing) return;
        // When the bars do not slide out, no side menu is queued either. Otherwise it opens after
        // the delay that leaves the bars time to move.
        if (!menuBars.slideOut()) return;
        runAction(engine::Sequence::create({
            engine::DelayTime::create(MenuBars::SIDE_MENU_DELAY),
            engine::CallFunc::create([this] { openSideMenu(dimLayer.get(), menuBars); }),
        }));
    }
}

void StageSelectScene::animateSceneToGame(int stage) {
    // Not lowered again: the scene is about to be replaced, and a second tap during the exit must
    // not choose another stage.
    busy = true;
    chosenStage = stage;

    for (int k = 0; k < COLUMNS; ++k) {
        scheduleOnce(
            [this, k](float) {
                for (int row = 0; row < COLUMNS; ++row) {
                    const int index = row * COLUMNS + (COLUMNS - 1 - k);
                    // The number stays in place while its key leaves, so it shrinks first: it
                    // needs 0.168 s and the key sets off after 0.144 s.
                    if (VLabel* number = stageLabels[index].get())
                        number->runAction(engine::ScaleTo::create(0.168f, 0.0f));
                    if (engine::Sprite* key = stageKeys[index].get()) {
                        key->setLocalZOrder(EXIT_KEY_Z + k);
                        key->runAction(engine::Sequence::create({
                            engine::DelayTime::create(0.144f),
                            engine::MoveBy::create(0.144f, engine::Vec2(880, 0)),
                        }));
                    }
                }
            },
            static_cast<float>(k) * COLUMN_STEP, KEY_ANIMATION_PREFIX + std::to_string(k));
    }

    if (rightRule) {
        rightRule->runAction(engine::Sequence::create({
            engine::DelayTime::create(0.168f),
            engine::MoveBy::create(0.072f, engine::Vec2(-150, 0)),
            engine::MoveBy::create(0.096f, engine::Vec2(500, 0)),
        }));
    }
    if (titleLabel) {
        titleLabel->runAction(engine::Sequence::create({
            engine::DelayTime::create(0.36f),
            engine::MoveBy::create(0.072f, engine::Vec2(-150, 0)),
            engine::MoveBy::create(0.168f, engine::Vec2(800, 0)),
        }));
    }
    // Runs at the end of the exit, 0.564 + 0.06 + 0.192 = 0.816 s after the tap, and reads the
    // stage from the member set above. A longer column or title animation needs this time raised,
    // or it is cut off.
    auto startGame = [this] { navigator().playStage(categoryName, chosenStage, SceneChange::replace()); };
    // The left rule leaves last; the play scene follows at the end of its move.
    std::vector<engine::FiniteTimeAction*> steps = {
        engine::DelayTime::create(0.564f),
        engine::MoveBy::create(0.06f, engine::Vec2(-100, 0)),
        engine::MoveBy::create(0.192f, engine::Vec2(900, 0)),
        engine::CallFunc::create(startGame),
    };
    if (leftRule)
        leftRule->runAction(engine::Sequence::create(steps));
    else
        runAction(engine::Sequence::create(steps));
}

// --- input ---------------------------------------------------------------------------------------------

void StageSelectScene::addEvents() {
    engine::Engine* running = runningEngine(this);
    if (!running) return;
    engine::EventDispatcher& dispatcher = running->eventDispatcher();

    // A listener left from an earlier entry goes first; with two registered, one tap could be
    // handled twice.
    if (touchListener && touchListener->isRegistered()) dispatcher.removeEventListener(touchListener.get());
    touchListener = engine::EventListenerTouchOneByOne::create();
    if (touchListener) {
        touchListener->setSwallowTouches(true);
        touchListener->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
            return onTouchBegan(touch);
        };
        touchListener->onTouchEnded = [this](engine::Touch* touch, engine::Event*) { onTouchEnded(touch); };
        dispatcher.addEventListenerWithFixedPriority(touchListener.get(), 15);
    }

    if (auto* keyListener = engine::EventListenerKeyboard::create()) {
        keyListener->onKeyReleased = [this](engine::KeyCode key, engine::Event*) {
            if (key == engine::KeyCode::BACK) onBackKey();
        };
        dispatcher.addEventListenerWithSceneGraphPriority(keyListener, this);
    }
    events::addCustomEventListener(this, [this](const std::string& name) { onCustomEvent(name); });
}

bool StageSelectScene::onTouchBegan(engine::Touch* touch) {
    // Forgets an earlier press first, so a touch that misses the keys cannot leave an old key
    // waiting for a release.
    pressedKey = nullptr;
    if (busy || !touch) return false;
    // Bounding boxes are in the coordinates of the keys' parent, this layer, so the touch is
    // converted to them. Locked keys count as hits too; handleClick() turns them down.
    const engine::Vec2 point = convertToNodeSpace(touch->getLocation());
    for (const auto& key : stageKeys) {
        if (key && key->getBoundingBox().containsPoint(point)) {
            pressedKey = key;
            return true;
        }
    }
    return false;
}

void StageSelectScene::onTouchEnded(engine::Touch* touch) {
    // The local reference holds the key while the member is cleared ahead of the click. A tap
    // counts only when it ends on the key where it began; sliding off cancels it.
    engine::RefPtr<engine::Sprite> key = pressedKey;
    pressedKey = nullptr;
    if (!key || !touch) return;
    if (key->getBoundingBox().containsPoint(convertToNodeSpace(touch->getLocation()))) handleClick(key.get());
}

void StageSelectScene::onBackKey() {
    if (busy || !dimLayer) return;
    // An overlay on the dim layer takes the key; on a bare board the scene does its own back action.
    if (routeBackKeyToOverlay(dimLayer.get())) return;
    if (game) game->playSound(CLICK_SOUND);
    goHome();
}

void StageSelectScene::onCustomEvent(const std::string& name) {
    if (!dimLayer) return;
    // The message popup is shown even while an animation runs; every other event waits for none.
    if (busy && name != events::EVENT_SHOW_MESSAGE_POPUP) return;
    // Shared events are tried first; only a name they do not answer is compared with the scene's
    // own.
    if (answerSharedEvent(name, dimLayer.get(), menuBars)) return;
    if (name == events::EVENT_GO_HOME) goHome();
}

void StageSelectScene::goHome() {
    navigator().showHome(SceneChange::replace());
}

} // namespace game
