/*
 * Checks the JSON layer: parsing that keeps integers apart from doubles, fragments and malformed
 * input, and duplicate keys. It also checks a nesting bound that refuses deep input without
 * exhausting the stack, conversion from values the nlohmann engine already holds, and compact
 * writing.
 */
#include "cuvo/platform/Json.h"

#include "JsonEngine.h"

#include <gtest/gtest.h>
#include <string>

using namespace cuvo;

TEST(Json, ParsesValuesKeepingIntegersApart) {
    auto value =
        platform::Json::parse(R"({"a": 1, "b": 1.5, "c": [true, null, "x"], "d": -9007199254740993,
                                 "e": 18446744073709551615, "f": 1e2})");
    ASSERT_TRUE(value);
    // -9007199254740993 has no exact double, so it must stay an integer; 18446744073709551615 lies
    // past the signed 64-bit range and comes back as a double, as does 1e2.
    EXPECT_EQ(*value->member("a")->asInteger(), 1);
    EXPECT_EQ(*value->member("b")->asDouble(), 1.5);
    const auto& array = *value->member("c")->asArray();
    ASSERT_EQ(array.size(), 3u);
    EXPECT_TRUE(*array[0].asBool());
    EXPECT_TRUE(array[1].isNull());
    EXPECT_EQ(*array[2].asString(), "x");
    EXPECT_EQ(*value->member("d")->asInteger(), -9007199254740993);
    EXPECT_EQ(*value->member("e")->asDouble(), 18446744073709551615.0);
    EXPECT_EQ(*value->member("f")->asDouble(), 100.0);
    EXPECT_EQ(value->member("missing"), nullptr);
    EXPECT_EQ(array[0].member("a"), nullptr);
}

TEST(Json, FragmentsAndErrors) {
    EXPECT_EQ(platform::Json::parse("\"text\""), platform::JsonValue("text"));
    EXPECT_EQ(platform::Json::parse(" 42 "), platform::JsonValue(42));
    EXPECT_EQ(platform::Json::parse("null"), platform::JsonValue(nullptr));
    EXPECT_EQ(platform::Json::parse("\xEF\xBB\xBF[]"), platform::JsonValue(platform::JsonArray{}));
    // Rejected: empty input, an unclosed object, a trailing comma, single quotes, a leading zero,
    // an invalid byte in a string, trailing text and nan.
    for (const char* bad : {"", "{", "[1,]", "{'a':1}", "01", "\"\xFF\"", "[1] x", "nan"})
        EXPECT_FALSE(platform::Json::parse(bad)) << bad;
}

TEST(Json, LaterDuplicateKeyWins) {
    EXPECT_EQ(*platform::Json::parse(R"({"a":1,"a":2})")->member("a")->asInteger(), 2);
}

TEST(Json, NestingIsBounded) {
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_TRUE(platform::Json::parse(nested(platform::Json::maximumDepth)));
    EXPECT_FALSE(platform::Json::parse(nested(platform::Json::maximumDepth + 1)));
    // Far deeper input is refused without exhausting the stack.
    EXPECT_FALSE(platform::Json::parse(nested(100000)));
    // A million unclosed brackets and 100000 nested objects must fail as well.
    EXPECT_FALSE(platform::Json::parse(std::string(1000000, '[')));
    std::string objects;
    for (int i = 0; i < 100000; ++i)
        objects += "{\"a\":";
    EXPECT_FALSE(platform::Json::parse(objects + "1" + std::string(100000, '}')));
}

TEST(Json, ValuesTheEngineAlreadyHoldsReadAsTheirText) {
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    const std::string texts[] = {
        "null",
        "true",
        "-9007199254740993",
        "18446744073709551615",
        "1e2",
        "\"caf\u00e9\"",
        R"({"b": [1, 1.5, {"c": null}], "a": {"": false}})",
        nested(platform::Json::maximumDepth),
        nested(platform::Json::maximumDepth + 1),
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text.substr(0, 60));
        // fromEngine must agree with parse on each text, including refusing the one nested past
        // maximumDepth and reading the large numbers the same way.
        EXPECT_EQ(platform::Json::fromEngine(nlohmann::json::parse(text)),
                  platform::Json::parse(text));
    }
}

TEST(Json, WritesCompactly) {
    platform::JsonObject object;
    object["title"] = "Soup \"du jour\" / caf\xC3\xA9\n";
    object["n"] = 3;
    object["x"] = 0.5;
    object["list"] = platform::JsonArray{platform::JsonValue(true), platform::JsonValue(nullptr)};
    const std::string text = platform::Json::write(platform::JsonValue(object));
    // Keys come out sorted, not in insertion order; quotes and the newline are escaped, the slash
    // and non-ASCII bytes are not, and no spaces are added.
    EXPECT_EQ(text, "{\"list\":[true,null],\"n\":3,\"title\":\"Soup \\\"du jour\\\" / "
                    "caf\xC3\xA9\\n\",\"x\":0.5}");
    EXPECT_EQ(platform::Json::parse(text), platform::JsonValue(object));
    // Ill-formed UTF-8 never makes writing fail.
    EXPECT_EQ(platform::Json::write(platform::JsonValue("a\xFF")), "\"a\xEF\xBF\xBD\"");
}
