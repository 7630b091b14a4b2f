/*
 * Builds the params texts as compact JSON, each call with its own buffer and writer, so the calls
 * share no state and the keys come out in the order they are written.
 */
#include "game/platform/AnalyticsParams.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace game {

namespace {

void writeString(rapidjson::Writer<rapidjson::StringBuffer>& writer, const std::string& text) {
    // The explicit length keeps a NUL inside the text from cutting the value short.
    writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

} // namespace

std::string newPlayerParams(int cohortNumber, const std::string& countryCode) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("cohortNumber");
    writer.Int(cohortNumber);
    writer.Key("userCountry");
    writeString(writer, countryCode);
    writer.EndObject();
    // Copies the bytes out by length before the local buffer is destroyed.
    return {buffer.GetString(), buffer.GetSize()};
}

std::string facebookInviteParams(const std::string& source) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("inviteTriggeredBy");
    writeString(writer, source);
    writer.EndObject();
    return {buffer.GetString(), buffer.GetSize()};
}

} // namespace game
