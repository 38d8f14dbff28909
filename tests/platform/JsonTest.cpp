#include "platform/Json.h"

#include <gtest/gtest.h>

TEST(Json, ParsesValuesKeepingIntegersApart) {
    auto value = json::parse(R"({"a": 1, "b": 1.5, "c": [true, null, "x"], "d": -9007199254740993,
                                 "e": 18446744073709551615, "f": 1e2})");
    ASSERT_TRUE(value);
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
    EXPECT_EQ(json::parse("\"text\""), JsonValue("text"));
    EXPECT_EQ(json::parse(" 42 "), JsonValue(42));
    EXPECT_EQ(json::parse("null"), JsonValue(nullptr));
    EXPECT_EQ(json::parse("\xEF\xBB\xBF[]"), JsonValue(JsonArray{}));
    for (const char* bad : {"", "{", "[1,]", "{'a':1}", "01", "\"\xFF\"", "[1] x", "nan"})
        EXPECT_FALSE(json::parse(bad)) << bad;
}

TEST(Json, LaterDuplicateKeyWins) {
    EXPECT_EQ(*json::parse(R"({"a":1,"a":2})")->member("a")->asInteger(), 2);
}

TEST(Json, NestingIsBounded) {
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_TRUE(json::parse(nested(json::maximumDepth)));
    EXPECT_FALSE(json::parse(nested(json::maximumDepth + 1)));
    // Far deeper input is refused without exhausting the stack.
    EXPECT_FALSE(json::parse(nested(100000)));
    EXPECT_FALSE(json::parse(std::string(1000000, '[')));
    std::string objects;
    for (int i = 0; i < 100000; ++i)
        objects += "{\"a\":";
    EXPECT_FALSE(json::parse(objects + "1" + std::string(100000, '}')));
}

TEST(Json, WritesCompactly) {
    JsonObject object;
    object["title"] = "Soup \"du jour\" / caf\xC3\xA9\n";
    object["n"] = 3;
    object["x"] = 0.5;
    object["list"] = JsonArray{JsonValue(true), JsonValue(nullptr)};
    const std::string text = json::write(JsonValue(object));
    EXPECT_EQ(text, "{\"list\":[true,null],\"n\":3,\"title\":\"Soup \\\"du jour\\\" / "
                    "caf\xC3\xA9\\n\",\"x\":0.5}");
    EXPECT_EQ(json::parse(text), JsonValue(object));
    // Ill-formed UTF-8 never makes writing fail.
    EXPECT_EQ(json::write(JsonValue("a\xFF")), "\"a\xEF\xBF\xBD\"");
}
