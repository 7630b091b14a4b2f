/*
 * Turns one JSON text into a RemoteParameters value and acts on it. Parsing screens the raw text
 * first, then streams it through a handler that tracks the nesting depth and fills members only
 * from values directly inside the root object; a callback that returns false stops the parser. The
 * change handler then runs the deep link, writes the settings and requests one deferred flush,
 * which refused text also reaches as long as the game and the engine exist.
 */
#include "game/platform/RemoteParameters.h"

#include "engine/base/Log.h"
#include "engine/base/Utf8.h"
#include "engine/runtime/Engine.h"
#include "game/core/AppServices.h"
#include "game/core/CustomEvents.h"
#include "game/core/SettingsKeys.h"
#include "game/core/VGame.h"
#include "game/platform/DeepLinks.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <set>

namespace game {

namespace {

constexpr const char* LOG_TAG = "RemoteParameters";

// Reads the members of the top-level object as they stream by; nothing is built for the rest.
class MemberReader : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, MemberReader> {
public:
    explicit MemberReader(RemoteParameters& out) : out_(out) {}

    bool tooDeep() const { return tooDeep_; }
    bool notAnObject() const { return notAnObject_; }

    bool StartObject() {
        // depth_ still counts the enclosing containers here, so 1 means this object is the value
        // of a root member; it is reported as a non-string before the depth goes up.
        if (depth_ == 1) member(nullptr);
        return enter();
    }
    bool EndObject(rapidjson::SizeType) { return leave(); }
    bool StartArray() {
        if (depth_ == 0) return refuseRoot();
        if (depth_ == 1) member(nullptr);
        return enter();
    }
    bool EndArray(rapidjson::SizeType) { return leave(); }
    bool Key(const char* str, rapidjson::SizeType length, bool) {
        // Deeper keys leave key_ alone: in {"a":{"cmTitleText":"x"}} the inner key arrives at
        // depth 2 and sets nothing.
        if (depth_ == 1) key_.assign(str, length);
        return true;
    }
    bool String(const char* str, rapidjson::SizeType length, bool) {
        if (depth_ == 0) return refuseRoot();
        if (depth_ == 1) {
            const std::string value(str, length);
            member(&value);
        }
        return true;
    }
    // null, booleans and numbers.
    bool Default() {
        if (depth_ == 0) return refuseRoot();
        if (depth_ == 1) member(nullptr);
        return true;
    }

private:
    bool enter() {
        // The root object itself is level 1, so 16 nested levels pass and opening the 17th stops
        // the parse.
        if (++depth_ > RemoteParameters::MAX_DEPTH) {
            tooDeep_ = true;
            return false;
        }
        return true;
    }
    bool leave() {
        --depth_;
        return true;
    }
    bool refuseRoot() {
        notAnObject_ = true;
        return false;
    }

    // The first member of each name counts; a known member that is not a string reads as missing
    // (except "showCustomMessage", whose presence alone counts).
    void member(const std::string* stringValue) {
        // The name is marked as seen before its type is checked, so a first value of the wrong
        // type uses it up: {"cmTitleText":1,"cmTitleText":"x"} leaves cmTitleText unset.
        if (!seen_.insert(key_).second) return;
        if (key_ == "showCustomMessage") {
            out_.showCustomMessage = true;
            return;
        }
        std::optional<std::string>* slot = nullptr;
        if (key_ == "triggerDeepLink")
            slot = &out_.triggerDeepLink;
        else if (key_ == "progressionTimeChange")
            slot = &out_.progressionTimeChange;
        else if (key_ == "cmTitleText")
            slot = &out_.cmTitleText;
        else if (key_ == "cmButtonText")
            slot = &out_.cmButtonText;
        else if (key_ == "cmButtonLink")
            slot = &out_.cmButtonLink;
        else if (key_ == "cmImageLink")
            slot = &out_.cmImageLink;
        else if (key_ == "progressionWordCountChange")
            slot = &out_.progressionWordCountChange;
        if (!slot) return;
        if (stringValue) {
            // An escaped lone surrogate ("\udc00") is valid JSON but no character: rapidjson decodes it
            // to three bytes that are not UTF-8. Such text is kept with U+FFFD in its place.
            if (!engine::isValidUtf8(*stringValue)) {
                GT_LOGW(LOG_TAG, "member \"%s\" holds an escaped lone surrogate; replaced with U+FFFD",
                        key_.c_str());
                *slot = engine::toValidUtf8(*stringValue);
            } else {
                *slot = *stringValue;
            }
        } else {
            GT_LOGW(LOG_TAG, "member \"%s\" is not a string; ignored", key_.c_str());
        }
    }

    RemoteParameters& out_;
    int depth_ = 0;
    bool tooDeep_ = false;
    bool notAnObject_ = false;
    std::string key_;
    std::set<std::string> seen_;
};

std::string text(const char* value) {
    return value ? std::string(value) : std::string();
}

} // namespace

bool RemoteParameters::parse(std::string_view text, RemoteParameters& out) {
    // Cleared before the first check, so that every refusal below leaves out without members.
    out = RemoteParameters{};
    if (text.size() > MAX_TEXT_BYTES) {
        GT_LOGE(LOG_TAG, "parameters refused: %zu bytes, more than %zu", text.size(), MAX_TEXT_BYTES);
        return false;
    }
    // StringStream takes a NUL as the end of its input, so whatever followed one would go unread.
    if (text.find('\0') != std::string_view::npos) {
        GT_LOGE(LOG_TAG, "parameters refused: NUL byte in the text");
        return false;
    }
    // Checked here rather than by rapidjson's own validation, which reads past the end of the text when
    // the text ends inside a multi-byte sequence.
    if (!engine::isValidUtf8(text)) {
        GT_LOGE(LOG_TAG, "parameters refused: the text is not UTF-8");
        return false;
    }
    // A string_view need not end in a NUL, which StringStream relies on to stop; the copy supplies
    // it.
    const std::string copy(text);
    // Filled apart from out, since members read before a syntax error must not reach the caller.
    RemoteParameters parsed;
    MemberReader handler(parsed);
    rapidjson::Reader reader;
    rapidjson::StringStream stream(copy.c_str());
    // The iterative parser keeps its state on its own heap stack instead of recursing, so nested
    // input does not use up the call stack.
    const rapidjson::ParseResult result = reader.Parse<rapidjson::kParseIterativeFlag>(stream, handler);
    // The handler's flags come before the general error check: a callback returning false also
    // ends as a parse error, whose message would hide the real reason.
    if (handler.tooDeep()) {
        GT_LOGE(LOG_TAG, "parameters refused: nested deeper than %d", MAX_DEPTH);
        return false;
    }
    if (handler.notAnObject()) {
        GT_LOGE(LOG_TAG, "parameters refused: not a JSON object");
        return false;
    }
    if (result.IsError()) {
        GT_LOGE(LOG_TAG, "parameters refused: %s at byte %zu", rapidjson::GetParseError_En(result.Code()),
                result.Offset());
        return false;
    }
    out = std::move(parsed);
    return true;
}

void handleGameParameterChanged(const char* /*name*/, const char* params) {
    RemoteParameters parameters;
    // The result can be ignored because a refused text leaves no members and each step below then
    // skips itself; null params become "", which is refused as well.
    RemoteParameters::parse(text(params), parameters);

    // Runs ahead of the check below, so the link is handled even when there is no game or engine
    // to store settings in.
    if (parameters.triggerDeepLink) handleDDNADeepLink(parameters.triggerDeepLink->c_str());

    VGame* game = VGame::getInstance();
    engine::Engine* running = appEngine();
    if (!game || !running) return;
    engine::SettingsStore& store = running->settings();

    if (parameters.progressionTimeChange)
        keys::write(store, keys::PROGRESSION_TIME_CHANGE, *parameters.progressionTimeChange);

    if (parameters.showCustomMessage) {
        // A missing text is stored as "", so nothing from an earlier message stays behind.
        keys::write(store, keys::CM_TITLE_TEXT, parameters.cmTitleText.value_or(""));
        keys::write(store, keys::CM_BUTTON_TEXT, parameters.cmButtonText.value_or(""));
        keys::write(store, keys::CM_BUTTON_LINK, parameters.cmButtonLink.value_or(""));
        // CM_IMAGE_LINK stores only whether an image belongs to the message, not its address.
        // Without one the popup event goes out at once; with one only the download starts here. An
        // empty "cmImageLink" string still counts as present.
        if (!parameters.cmImageLink) {
            keys::write(store, keys::CM_IMAGE_LINK, false);
            game->sendCustomEvent(events::EVENT_SHOW_MESSAGE_POPUP);
        } else {
            keys::write(store, keys::CM_IMAGE_LINK, true);
            game->downloadImage(*parameters.cmImageLink);
        }
    }

    if (parameters.progressionWordCountChange)
        keys::write(store, keys::PROGRESSION_WORD_COUNT_CHANGE, *parameters.progressionWordCountChange);

    game->scheduleUserDefaultFlush();
}

} // namespace game
