#include "platform/UTType.h"

#include <gtest/gtest.h>

TEST(UTType, ConformanceFollowsTheTable) {
    for (const UTType* type : {&UTType::jpeg, &UTType::png, &UTType::heic, &UTType::gif,
                               &UTType::tiff, &UTType::webP, &UTType::bmp}) {
        EXPECT_TRUE(type->conforms(UTType::image)) << type->identifier();
        EXPECT_TRUE(type->conforms(UTType::data));
        EXPECT_FALSE(type->conforms(UTType::pdf));
    }
    EXPECT_TRUE(UTType::pdf.conforms(UTType::data));
    EXPECT_FALSE(UTType::pdf.conforms(UTType::image));
    EXPECT_FALSE(UTType::image.conforms(UTType::jpeg));
    EXPECT_TRUE(UTType::url.conforms(UTType::url));
    EXPECT_FALSE(UTType::data.conforms(UTType::image));
    EXPECT_EQ(UTType::withIdentifier("com.adobe.pdf"), UTType::pdf);
    EXPECT_EQ(UTType::withIdentifier("com.apple.property-list"), UTType::propertyList);
    EXPECT_FALSE(UTType::withIdentifier("public.movie"));
}

TEST(UTType, FileTypeFromBytesWithNameAsHint) {
    struct Case {
        std::string bytes;
        const char* name;
        const UTType& expected;
    };
    const std::string riffWebP = std::string("RIFF\x10\0\0\0WEBPVP8 ", 16);
    const Case cases[] = {
        {"%PDF-1.7\n", "", UTType::pdf},
        {"\r\n%PDF-1.4", "x.bin", UTType::pdf},
        {"\xFF\xD8\xFF\xE0", "photo.png", UTType::jpeg}, // bytes win over the name
        {"\x89PNG\r\n\x1A\n....", "", UTType::png},
        {"GIF89a...", "", UTType::gif},
        {std::string("II*\0", 4), "", UTType::tiff},
        {std::string("MM\0*", 4), "", UTType::tiff},
        {riffWebP, "", UTType::webP},
        {std::string("BM\x36\0\0\0\0\0\0\0\x36\0\0\0", 14), "", UTType::bmp},
        {std::string("\0\0\0\x18"
                     "ftypheic\0\0\0\0",
                     16),
         "", UTType::heic},
        {"bplist00", "", UTType::propertyList},
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE plist PUBLIC>", "", UTType::propertyList},
        {"BMW and other text", "notes", UTType::data},
        {"unknown", "Scan.JPG", UTType::jpeg},
        {"unknown", "dir.pdf/file", UTType::data},
        {"", "", UTType::data},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UTType::ofFile(c.bytes, c.name).identifier(), c.expected.identifier())
            << c.bytes << " " << c.name;
}
