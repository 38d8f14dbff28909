#include "cuvo/platform/UTType.h"

#include <gtest/gtest.h>

using namespace cuvo;

TEST(UTType, ConformanceFollowsTheTable) {
    for (const platform::UTType* type :
         {&platform::UTType::jpeg, &platform::UTType::png, &platform::UTType::heic,
          &platform::UTType::gif, &platform::UTType::tiff, &platform::UTType::webP,
          &platform::UTType::bmp}) {
        EXPECT_TRUE(type->conforms(platform::UTType::image)) << type->identifier();
        EXPECT_TRUE(type->conforms(platform::UTType::data));
        EXPECT_FALSE(type->conforms(platform::UTType::pdf));
    }
    EXPECT_TRUE(platform::UTType::pdf.conforms(platform::UTType::data));
    EXPECT_FALSE(platform::UTType::pdf.conforms(platform::UTType::image));
    EXPECT_FALSE(platform::UTType::image.conforms(platform::UTType::jpeg));
    EXPECT_TRUE(platform::UTType::url.conforms(platform::UTType::url));
    EXPECT_FALSE(platform::UTType::data.conforms(platform::UTType::image));
    EXPECT_EQ(platform::UTType::withIdentifier("com.adobe.pdf"), platform::UTType::pdf);
    EXPECT_EQ(platform::UTType::withIdentifier("com.apple.property-list"),
              platform::UTType::propertyList);
    EXPECT_FALSE(platform::UTType::withIdentifier("public.movie"));
}

TEST(UTType, FileTypeFromBytesWithNameAsHint) {
    struct Case {
        std::string bytes;
        const char* name;
        const platform::UTType& expected;
    };
    const std::string riffWebP = std::string("RIFF\x10\0\0\0WEBPVP8 ", 16);
    const Case cases[] = {
        {"%PDF-1.7\n", "", platform::UTType::pdf},
        {"\r\n%PDF-1.4", "x.bin", platform::UTType::pdf},
        {"\xFF\xD8\xFF\xE0", "photo.png", platform::UTType::jpeg}, // bytes win over the name
        {"\x89PNG\r\n\x1A\n....", "", platform::UTType::png},
        {"GIF89a...", "", platform::UTType::gif},
        {std::string("II*\0", 4), "", platform::UTType::tiff},
        {std::string("MM\0*", 4), "", platform::UTType::tiff},
        {riffWebP, "", platform::UTType::webP},
        {std::string("BM\x36\0\0\0\0\0\0\0\x36\0\0\0", 14), "", platform::UTType::bmp},
        {std::string("\0\0\0\x18"
                     "ftypheic\0\0\0\0",
                     16),
         "", platform::UTType::heic},
        {"bplist00", "", platform::UTType::propertyList},
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE plist PUBLIC>", "", platform::UTType::propertyList},
        {"BMW and other text", "notes", platform::UTType::data},
        {"unknown", "Scan.JPG", platform::UTType::jpeg},
        {"unknown", "dir.pdf/file", platform::UTType::data},
        {"", "", platform::UTType::data},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::UTType::ofFile(c.bytes, c.name).identifier(), c.expected.identifier())
            << c.bytes << " " << c.name;
}
